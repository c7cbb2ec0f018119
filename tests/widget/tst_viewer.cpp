// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer page driven as the observer does: opening charts and data files, choosing the trail
// colour, and narrowing the drawn trails with the two date sliders.

#include "support/WidgetSupport.h"

using namespace trailvane;
using namespace trailvane::support;

namespace {

const QString FileCut =
    QStringLiteral("Файл содержит больше 1024 метеоров: загружены первые 1024.");

// Three horizontal trails in the order of a night's notes: 12 August, 3 August, 28 July.
const MeteorRecord Aug12{50, 140, 150, 140, 12, 8, 2003};
const MeteorRecord Aug3{50, 120, 150, 120, 3, 8, 2003};
const MeteorRecord Jul28{50, 100, 150, 100, 28, 7, 2003};
const std::vector<MeteorRecord> Night = {Aug12, Aug3, Jul28};

const QColor Green(0, 200, 0);
const QColor Red(255, 0, 0);

// The viewer page, with what these tests read off it.
struct Viewer : ViewerWindow {
    QStringList Labels() const {
        return {form.Label1->text(), form.Label7->text(), form.Label11->text(),
                form.Label12->text()};
    }

    // Which of the records' trails are drawn in the colour (the rest must show the chart).
    QList<bool> Drawn(const std::vector<MeteorRecord>& records, QColor colour) const {
        QList<bool> drawn;
        for (const MeteorRecord& r : records) {
            const bool inColour = HorizontalTrailIs(form.Image2, r, colour);
            if (!inColour && !HorizontalTrailIs(form.Image2, r, ChartGrey)) {
                return {};  // neither drawn nor clear: no answer matches
            }
            drawn << inColour;
        }
        return drawn;
    }
};

}  // namespace

class ViewerTest : public QObject {
    Q_OBJECT

private slots:
    void chartThenDataFile() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        const SharedState& s = v.form.State();
        QCOMPARE(FromPath(s.Loaded.ChartPath), v.Path("chart.bmp"));
        QCOMPARE(v.form.Image2->Picture(), ChartImage());
        QCOMPARE(v.Labels(), QStringList(4, DesignDate));
        QCOMPARE(v.ui.ColorDialogsShown, 0);

        QVERIFY(v.OpenData(Night, Green));
        QCOMPARE(v.ui.ColorDialogsShown, 1);
        QCOMPARE(v.form.ColorDialog1.Color(), Green);
        QCOMPARE(FromPath(s.Loaded.DataFilePath), v.Path("night.tvd"));
        QCOMPARE(FromPath(s.Loaded.ChartPath), v.Path("chart.bmp"));
        QCOMPARE(s.Loaded.LoadedCount, 3);
        QCOMPARE(s.Loaded.FileRecordCount, 3);
        QCOMPARE(s.Loaded.LoadedTable[0], Aug12);
        QCOMPARE(s.Loaded.LoadedTable[2], Jul28);
        QCOMPARE(v.Labels(), (QStringList{"28.07", "12.08", "28.07", "12.08"}));
        QCOMPARE(v.Drawn(Night, Green), (QList<bool>{true, true, true}));
        // Opening moves no slider and runs no slider handler.
        QCOMPARE(v.form.TrackBar1->Position(), 0);
        QCOMPARE(v.form.TrackBar2->Position(), 366);
        QVERIFY(v.ui.Messages.isEmpty() && v.ui.Errors.isEmpty());
    }

    void dateLabels_data() {
        QTest::addColumn<std::vector<MeteorRecord>>("records");
        QTest::addColumn<QStringList>("labels");  // earliest, latest
        const auto on = [](int day, int month, int year = 2003) {
            return MeteorRecord{1, 1, 2, 2, day, month, year};
        };
        QTest::newRow("header only")
            << std::vector<MeteorRecord>{} << QStringList{"31.12", "01.01"};
        QTest::newRow("one meteor") << std::vector{on(5, 8)} << QStringList{"05.08", "05.08"};
        QTest::newRow("across the new year")
            << std::vector{on(30, 12, 2003), on(2, 1, 2004)} << QStringList{"02.01", "30.12"};
        QTest::newRow("month 13 is latest")
            << std::vector{on(5, 8), on(7, 13)} << QStringList{"05.08", "07.13"};
        QTest::newRow("negative day")
            << std::vector{on(-3, 8), on(5, 8)} << QStringList{"0-3.08", "05.08"};
    }

    void dateLabels() {
        QFETCH(std::vector<MeteorRecord>, records);
        QFETCH(QStringList, labels);
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        QVERIFY(v.OpenData(records));
        QCOMPARE(v.Labels(), labels + labels);
        QCOMPARE(v.form.State().Loaded.FileRecordCount, static_cast<int>(records.size()));
        QVERIFY(v.ui.Messages.isEmpty() && v.ui.Errors.isEmpty());
    }

    void recognisedByFirstLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dataFile");
        QTest::newRow("data file named .bmp") << "sky.bmp" << DataFileBytes(Night) << "" << true;
        QTest::newRow("data file without header")
            << "obs.tvd" << DataFileBytes(Night).mid(16) << OnlyBmp << false;
        QTest::newRow("header in other case")
            << "obs.tvd" << DataFileBytes(Night).replace("Trailvane", "TrailVane") << OnlyBmp
            << false;
    }

    void recognisedByFirstLine() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(bool, dataFile);
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(WriteBytes(v.Path(name), content));
        v.Open(v.Path(name));
        QCOMPARE(v.ui.Messages, message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(v.ui.Errors.isEmpty());
        QCOMPARE(v.form.State().Loaded.DataFilePath.empty(), !dataFile);
        QCOMPARE(v.form.State().Loaded.FileRecordCount, dataFile ? 3 : 0);
        QVERIFY(v.form.State().Loaded.ChartPath.empty());
    }

    // Every confirmed open starts a new reading, whatever the file turns out to be.
    void resetOnEveryConfirmedOpen_data() {
        QTest::addColumn<QString>("name");  // empty: cancelled
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("error");
        QTest::newRow("chart") << "chart.bmp"
                               << "" << false;
        QTest::newRow("refused ending") << "notes.txt" << OnlyBmp << false;
        QTest::newRow("missing file") << "missing.bmp"
                                      << "" << true;
        QTest::newRow("bitmap that is not one") << "broken.bmp"
                                                << "" << true;
        QTest::newRow("cancelled") << ""
                                   << "" << false;
    }

    void resetOnEveryConfirmedOpen() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, error);
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart(Qt::blue));
        QVERIFY(v.OpenData(Night, Green));
        QVERIFY(WriteChart(v.Path("chart.bmp")));
        QVERIFY(WriteBytes(v.Path("notes.txt"), "notes\n"));
        QVERIFY(WriteBytes(v.Path("broken.bmp"), "BM, but no more\n"));
        const QImage before = v.form.Image2->Picture();

        v.Open(name.isEmpty() ? std::nullopt : std::optional(v.Path(name)));
        QCOMPARE(v.ui.Messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(v.ui.Errors.size(), error ? 1 : 0);
        const SharedState& s = v.form.State();
        const bool cancelled = name.isEmpty();
        QCOMPARE(s.Loaded.LoadedCount, cancelled ? 3 : 0);
        QCOMPARE(s.Loaded.EarliestDate, cancelled ? (CalendarDate{28, 7}) : (CalendarDate{31, 12}));
        QCOMPARE(s.Loaded.LatestDate, cancelled ? (CalendarDate{12, 8}) : (CalendarDate{1, 1}));
        // The rest of the data file's reading stays.
        QCOMPARE(s.Loaded.FileRecordCount, 3);
        QCOMPARE(s.Loaded.LoadedTable[0], Aug12);
        QCOMPARE(FromPath(s.Loaded.DataFilePath), v.Path("night.tvd"));
        QCOMPARE(v.Labels(), (QStringList{"28.07", "12.08", "28.07", "12.08"}));
        const bool chartLoaded = name == QLatin1String("chart.bmp");
        QCOMPARE(v.form.Image2->Picture(), chartLoaded ? ChartImage() : before);
        QCOMPARE(FromPath(s.Loaded.ChartPath), v.Path("chart.bmp"));
    }

    void trailColour_data() {
        // Each step opens the chart ("chart") or the data file, answering the colour dialog.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("confirmed") << QStringList{"chart", "red"} << Red;
        QTest::newRow("cancelled on a new chart") << QStringList{"chart", "cancel"} << Black;
        QTest::newRow("cancelled on the same picture keeps the pen")
            << QStringList{"chart", "red", "cancel"} << Red;
        QTest::newRow("a new chart starts with a black pen")
            << QStringList{"chart", "red", "chart", "cancel"} << Black;
        QTest::newRow("second choice wins") << QStringList{"chart", "red", "green"} << Green;
    }

    void trailColour() {
        QFETCH(QStringList, steps);
        QFETCH(QColor, colour);
        Viewer v;
        QVERIFY(v.Start());
        for (const QString& step : steps) {
            if (step == QLatin1String("chart")) {
                QVERIFY(v.OpenChart());
            } else {
                const std::optional<QColor> answer =
                    step == QLatin1String("red")     ? std::optional(Red)
                    : step == QLatin1String("green") ? std::optional(Green)
                                                     : std::nullopt;
                QVERIFY(v.OpenData(Night, answer));
            }
        }
        QCOMPARE(v.Drawn(Night, colour), (QList<bool>{true, true, true}));
    }

    void fiveRecordsAfterEight() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        std::vector<MeteorRecord> eight;
        for (int i = 0; i < 8; ++i) {
            eight.push_back({10, 10 + i, 20, 10 + i, 1 + i, 8, 2003});
        }
        std::vector<MeteorRecord> five;
        for (int i = 0; i < 5; ++i) {
            five.push_back({30, 30 + i, 40, 30 + i, 10 + i, 7, 2004});
        }
        QVERIFY(v.OpenData(eight));
        QVERIFY(v.OpenData(five, std::nullopt, "five.tvd"));
        const SharedState& s = v.form.State();
        QCOMPARE(s.Loaded.LoadedCount, 5);
        QCOMPARE(s.Loaded.FileRecordCount, 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(s.Loaded.LoadedTable[i], five[i]);
        }
        for (int i = 5; i < 8; ++i) {
            QCOMPARE(s.Loaded.LoadedTable[i], eight[i]);
        }
        QCOMPARE(v.Labels(), (QStringList{"10.07", "14.07", "10.07", "14.07"}));
    }

    void chartAfterDataFile() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        QVERIFY(v.OpenData(Night, Green));
        QVERIFY(v.OpenChart());
        QCOMPARE(v.form.Image2->Picture(), ChartImage());
        const SharedState& s = v.form.State();
        QCOMPARE(s.Loaded.LoadedCount, 0);
        QCOMPARE(s.Loaded.EarliestDate, (CalendarDate{31, 12}));
        QCOMPARE(s.Loaded.LatestDate, (CalendarDate{1, 1}));
        QCOMPARE(s.Loaded.FileRecordCount, 3);
        QCOMPARE(s.Loaded.LoadedTable[1], Aug3);
        QCOMPARE(FromPath(s.Loaded.DataFilePath), v.Path("night.tvd"));
        QCOMPARE(v.Labels(), (QStringList{"28.07", "12.08", "28.07", "12.08"}));
    }

    void dataFileBeforeAnyChart() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenData(Night, Green));
        const QImage& picture = v.form.Image2->Picture();
        QCOMPARE(picture.size(), QSize(641, 481));
        QCOMPARE(CountPixels(picture, Green), 3 * 101);
        QCOMPARE(CountPixels(picture, White), 641 * 481 - 3 * 101);
        QVERIFY(v.form.State().Loaded.ChartPath.empty());
        QCOMPARE(v.form.State().Loaded.FileRecordCount, 3);
    }

    void readStopsAtBadValue() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        QVERIFY(v.OpenData(Night, Green));
        QVERIFY(v.OpenChart());
        // The second record's day is not a number: its trail is drawn, its date never counts.
        QByteArray bad = DataFileBytes({{60, 200, 160, 200, 9, 8, 2003}});
        bad += "60\r\n220\r\n160\r\n220\r\n12a\r\n8\r\n2003\r\n";
        bad += DataFileBytes({{60, 240, 160, 240, 1, 1, 2003}}).mid(16);
        QVERIFY(WriteBytes(v.Path("bad.tvd"), bad));
        v.Open(v.Path("bad.tvd"), Red);

        QCOMPARE(v.ui.Errors.size(), 1);
        QVERIFY2(v.ui.Errors.constFirst().contains("bad.tvd"), qPrintable(v.ui.Errors.first()));
        const SharedState& s = v.form.State();
        QCOMPARE(FromPath(s.Loaded.DataFilePath), v.Path("bad.tvd"));
        QCOMPARE(s.Loaded.LoadedCount, 2);
        QCOMPARE(s.Loaded.LoadedTable[0], (MeteorRecord{60, 200, 160, 200, 9, 8, 2003}));
        QCOMPARE(s.Loaded.EarliestDate, (CalendarDate{9, 8}));
        QCOMPARE(s.Loaded.LatestDate, (CalendarDate{9, 8}));
        QCOMPARE(s.Loaded.FileRecordCount, 3);
        QCOMPARE(v.Labels(), (QStringList{"28.07", "12.08", "28.07", "12.08"}));
        QVERIFY(RowIs(v.form.Image2, 60, 160, 200, Red));
        QVERIFY(RowIs(v.form.Image2, 60, 160, 220, Red));
        QVERIFY(RowIs(v.form.Image2, 60, 160, 240, ChartGrey));
    }

    void fileOfMoreThan1024() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        std::vector<MeteorRecord> records;
        for (int i = 0; i < MeteorCapacity + 1; ++i) {
            records.push_back(
                {i % 600, i % 400, i % 600 + 5, i % 400, 1 + i % 28, 1 + i % 12, 2003});
        }
        records.back() = {0, 470, 640, 470, 31, 12, 2003};
        QVERIFY(v.OpenData(records, Red));
        QCOMPARE(v.ui.Messages, QStringList{FileCut});
        QVERIFY(v.ui.Errors.isEmpty());
        const SharedState& s = v.form.State();
        QCOMPARE(s.Loaded.LoadedCount, MeteorCapacity);
        QCOMPARE(s.Loaded.FileRecordCount, MeteorCapacity);
        QCOMPARE(s.Loaded.LoadedTable[MeteorCapacity - 1], records[MeteorCapacity - 1]);
        // The 1025th meteor is neither drawn nor counted in the dates.
        QVERIFY(RowIs(v.form.Image2, 0, 640, 470, ChartGrey));
        QCOMPARE(v.form.Label7->text(), QStringLiteral("28.12"));
    }

    void noChartMessageOnEverySliderChange() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenData(Night));
        const QImage before = v.form.Image2->Picture();
        v.form.TrackBar1->SetPosition(300);
        QCOMPARE(v.ui.Messages, QStringList{NoChart});
        v.form.TrackBar2->SetPosition(100);
        QCOMPARE(v.ui.Messages, QStringList(2, NoChart));
        QTest::keyClick(v.form.TrackBar1, Qt::Key_Down);
        QTest::keyClick(v.form.TrackBar2, Qt::Key_Up);
        QVERIFY(v.ui.Messages.size() >= 4);
        QCOMPARE(v.ui.Messages, QStringList(v.ui.Messages.size(), NoChart));
        // The sliders may pass each other, and nothing else changes.
        QCOMPARE(v.form.TrackBar1->Position(), 301);
        QCOMPARE(v.form.TrackBar2->Position(), 100);
        QCOMPARE(v.form.TrackBar1->SelStart(), 0);
        QCOMPARE(v.form.TrackBar2->SelEnd(), 0);
        QCOMPARE(v.Labels(), (QStringList{"28.07", "12.08", "28.07", "12.08"}));
        QCOMPARE(v.form.Image2->Picture(), before);
        QVERIFY(v.ui.Errors.isEmpty());
    }

    void workedExample() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        QVERIFY(v.OpenData(Night, Green));
        const struct {
            const char* Step;
            TTrackBar* Slider;
            int Position;
            QString Start;
            QString End;
            QList<bool> Drawn;  // 12 August, 3 August, 28 July
        } rows[] = {
            {"start back at the top", v.form.TrackBar1, 0, "28.7", "12.8", {true, true, true}},
            {"start halfway", v.form.TrackBar1, 183, "4.8", "12.8", {true, false, false}},
            {"end halfway too", v.form.TrackBar2, 183, "4.8", "4.8", {false, false, false}},
        };
        for (const auto& row : rows) {
            if (row.Position == 0) {
                // Down and back up with the keyboard, as the observer does.
                QTest::keyClick(row.Slider, Qt::Key_Down);
                QTest::keyClick(row.Slider, Qt::Key_Up);
            } else {
                row.Slider->SetPosition(row.Position);
            }
            QCOMPARE(row.Slider->Position(), row.Position);
            QVERIFY2(v.form.Label11->text() == row.Start, row.Step);
            QVERIFY2(v.form.Label12->text() == row.End, row.Step);
            QVERIFY2(v.Drawn(Night, Green) == row.Drawn, row.Step);
        }
        QCOMPARE(v.form.State().Range.RangeStartDayOfYear, 216.5);
        // The first and last date labels keep what the reading wrote.
        QCOMPARE(v.form.Label1->text(), QStringLiteral("28.07"));
        QCOMPARE(v.form.Label7->text(), QStringLiteral("12.08"));

        // Reading the file again draws every trail and shows the whole range, whatever the
        // sliders say, until the next slider change.
        QVERIFY(v.OpenData(Night, Green));
        QCOMPARE(v.Labels(), (QStringList{"28.07", "12.08", "28.07", "12.08"}));
        QCOMPARE(v.Drawn(Night, Green), (QList<bool>{true, true, true}));
        QVERIFY(v.ui.Messages.isEmpty() && v.ui.Errors.isEmpty());
    }

    void namesWithSpacesAndCyrillicLetters() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(QDir(v.Dir.path()).mkdir("ночь 12 августа"));
        const QString chart = v.Path("ночь 12 августа/карта неба.bmp");
        const QString data = v.Path("ночь 12 августа/метеоры.tvd");
        QVERIFY(WriteChart(chart));
        QVERIFY(WriteBytes(data, DataFileBytes(Night)));
        v.Open(chart);
        v.Open(data, Green);
        QCOMPARE(FromPath(v.form.State().Loaded.ChartPath), chart);
        QCOMPARE(FromPath(v.form.State().Loaded.DataFilePath), data);
        // Every slider change reloads the chart from its path.
        v.form.TrackBar1->SetPosition(183);
        QVERIFY2(v.ui.Errors.isEmpty(), qPrintable(v.ui.Errors.join('\n')));
        QCOMPARE(v.Drawn(Night, Green), (QList<bool>{true, false, false}));
    }

    void slidersKeptInOrder_data() {
        // Moves: slider (1 or 2) and position; a negative position is a Down key press instead.
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QList<int>>("expected");  // positions, then TrackBar1 and TrackBar2 bands
        QTest::addColumn<QString>("startLabel");
        QTest::addColumn<QString>("endLabel");
        QTest::newRow("only the start moved")
            << QList<QPoint>{{1, 40}} << QList<int>{40, 366, 40, 366, 40, 0} << "30.7"
            << "12.8";
        QTest::newRow("only the end moved")
            << QList<QPoint>{{2, 300}} << QList<int>{0, 300, 0, 300, 0, 300} << "28.07"
            << "9.8";
        QTest::newRow("start dragged past the end")
            << QList<QPoint>{{2, 300}, {1, 320}} << QList<int>{300, 300, 300, 300, 300, 300}
            << "9.8"
            << "9.8";
        QTest::newRow("end dragged past the start")
            << QList<QPoint>{{1, 100}, {2, 50}} << QList<int>{100, 100, 100, 100, 100, 100} << "1.8"
            << "1.8";
        QTest::newRow("start pushed past the end by key")
            << QList<QPoint>{{2, 1}, {1, -1}, {1, -1}} << QList<int>{1, 1, 1, 1, 1, 1} << "28.7"
            << "28.7";
    }

    void slidersKeptInOrder() {
        QFETCH(QList<QPoint>, moves);
        QFETCH(QList<int>, expected);
        QFETCH(QString, startLabel);
        QFETCH(QString, endLabel);
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        QVERIFY(v.OpenData(Night, Green));
        for (const QPoint& move : moves) {
            TTrackBar* const slider = move.x() == 1 ? v.form.TrackBar1 : v.form.TrackBar2;
            if (move.y() < 0) {
                QTest::keyClick(slider, Qt::Key_Down);
            } else {
                slider->SetPosition(move.y());
            }
        }
        const TForm1& f = v.form;
        QCOMPARE(
            (QList<int>{f.TrackBar1->Position(), f.TrackBar2->Position(), f.TrackBar1->SelStart(),
                        f.TrackBar1->SelEnd(), f.TrackBar2->SelStart(), f.TrackBar2->SelEnd()}),
            expected);
        QCOMPARE(f.Label11->text(), startLabel);
        QCOMPARE(f.Label12->text(), endLabel);
        QVERIFY(v.ui.Messages.isEmpty() && v.ui.Errors.isEmpty());
    }

    void chartDeletedAfterOpening() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        QVERIFY(v.OpenData(Night, Green));
        const QImage before = v.form.Image2->Picture();
        QVERIFY(QFile::remove(v.Path("chart.bmp")));
        v.form.TrackBar1->SetPosition(183);
        QCOMPARE(v.ui.Errors.size(), 1);
        QVERIFY2(v.ui.Errors.constFirst().contains("chart.bmp"), qPrintable(v.ui.Errors.first()));
        QCOMPARE(v.form.Label11->text(), QStringLiteral("4.8"));
        QCOMPARE(v.form.Label12->text(), QStringLiteral("12.08"));
        QCOMPARE(v.form.Image2->Picture(), before);
    }

    // Fault: a slider pushed past the other runs its handler again to put itself back, and both
    // the nested and the outer run report the chart that cannot be reloaded.
    void chartDeletedWhileASliderIsPutBack() {
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        QVERIFY(v.OpenData(Night, Green));
        v.form.TrackBar2->SetPosition(300);
        const QImage before = v.form.Image2->Picture();
        QVERIFY(QFile::remove(v.Path("chart.bmp")));
        const struct {
            TTrackBar* Slider;
            int Position;
        } moves[] = {{v.form.TrackBar1, 320}, {v.form.TrackBar2, 250}};
        for (const auto& move : moves) {
            v.ui.Errors.clear();
            move.Slider->SetPosition(move.Position);
            QCOMPARE(v.ui.Errors.size(), 1);
            QVERIFY2(v.ui.Errors.constFirst().contains("chart.bmp"),
                     qPrintable(v.ui.Errors.first()));
            // Put back; the nested run showed the date at the corrected position.
            QCOMPARE(v.form.TrackBar1->Position(), 300);
            QCOMPARE(v.form.TrackBar2->Position(), 300);
        }
        QCOMPARE(v.form.Label11->text(), QStringLiteral("9.8"));
        QCOMPARE(v.form.Label12->text(), QStringLiteral("9.8"));
        QCOMPARE(v.form.Image2->Picture(), before);
        QVERIFY(v.ui.Messages.isEmpty());
    }

    void leapDayAtTheStart() {
        const MeteorRecord feb29{50, 100, 150, 100, 29, 2, 2004};
        const MeteorRecord mar10{50, 120, 150, 120, 10, 3, 2004};
        Viewer v;
        QVERIFY(v.Start());
        QVERIFY(v.OpenChart());
        QVERIFY(v.OpenData({feb29, mar10}, Green));
        const auto moveStartToTop = [&] {
            QTest::keyClick(v.form.TrackBar1, Qt::Key_Down);
            QTest::keyClick(v.form.TrackBar1, Qt::Key_Up);
        };
        moveStartToTop();
        QCOMPARE(v.form.Label11->text(), QStringLiteral("1.3"));
        QCOMPARE(v.Drawn({feb29, mar10}, Green), (QList<bool>{false, true}));

        // Ticking the box changes nothing until a slider moves.
        QTest::mouseClick(v.form.CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(v.form.CheckBox1->isChecked());
        QCOMPARE(v.Drawn({feb29, mar10}, Green), (QList<bool>{false, true}));
        moveStartToTop();
        QCOMPARE(v.form.Label11->text(), QStringLiteral("29.2"));
        QCOMPARE(v.Drawn({feb29, mar10}, Green), (QList<bool>{true, true}));
        QVERIFY(v.ui.Messages.isEmpty() && v.ui.Errors.isEmpty());
    }
};

QTEST_MAIN(ViewerTest)
#include "tst_viewer.moc"
