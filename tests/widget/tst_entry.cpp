// SPDX-License-Identifier: GPL-3.0-or-later
// The entry page driven as the observer does: opening charts, marking trails by double-clicks,
// adding meteors with their dates and saving the list.

#include "support/WidgetSupport.h"

using namespace trailvane;
using namespace trailvane::support;

namespace {

const QString ListFull = QStringLiteral("Список заполнен: можно добавить не более 1024 метеоров.");

QString Fixtures() {
    return QStringLiteral(TRAILVANE_FIXTURES);
}

// Double-clicks the entry chart with the pointer over the given chart pixel.
void MarkAt(Window& w, QPoint chart) {
    w.ui.SetCursor(w.CursorFor(chart));
    const QRect inside = w.form.Image1->rect().adjusted(0, 0, -1, -1);
    const QPoint local(std::clamp(chart.x(), 0, inside.right()),
                       std::clamp(chart.y(), 0, inside.bottom()));
    QTest::mouseDClick(w.form.Image1, Qt::LeftButton, {}, local);
}

void OpenChart(Window& w, const QString& path) {
    w.ui.QueueFile(path);
    Click(w.form.Button1);
}

void TypeDate(Window& w, const QString& day, const QString& month, const QString& year) {
    QTest::keyClicks(w.form.Edit1, day);
    QTest::keyClicks(w.form.Edit2, month);
    QTest::keyClicks(w.form.Edit3, year);
}

// The rendering a good test picture must match: its own, a sibling's that shows the same
// picture in another encoding, or the common 24-bit one.
QString ExpectedRendering(const QString& baseName) {
    static const QHash<QString, QString> sameAs = {
        {"pal1wb", "pal1"},
        {"pal4rle", "pal4"},
        {"pal8-0", "pal8"},
        {"pal8os2", "pal8"},
        {"pal8rle", "pal8"},
        {"pal8topdown", "pal8"},
        {"pal8v4", "pal8"},
        {"pal8v5", "pal8"},
        {"pal8nonsquare", "pal8nonsquare-e"},
        {"rgb16-565pal", "rgb16-565"},
        {"rgb16bfdef", "rgb16"},
    };
    const QString expected = Fixtures() + "/bmpsuite/expected/";
    const QString name = sameAs.value(baseName, baseName);
    return QFile::exists(expected + name + ".png") ? expected + name + ".png"
                                                   : expected + "rgb24.png";
}

}  // namespace

class EntryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The picture tables below would otherwise be empty and pass unnoticed.
        QVERIFY2(QDir(Fixtures() + "/bmpsuite/g").exists(), qPrintable(Fixtures()));
    }

    void threeDoubleClicks() {
        Window w;
        QVERIFY(w.Show());
        // The mapping lands on the chart pixel under the pointer.
        QCOMPARE(w.form.Image1->mapToGlobal(QPoint(10, 20)), w.CursorFor({10, 20}));

        const struct {
            QPoint Pointer;
            TrailPoint Start;
            TrailPoint End;
            bool MarkingEnd;
        } steps[] = {
            {{10, 20}, {10, 20}, {0, 0}, true},
            {{30, 25}, {10, 20}, {30, 25}, false},
            {{50, 60}, {50, 60}, {30, 25}, true},
        };
        for (const auto& step : steps) {
            MarkAt(w, step.Pointer);
            const SharedState& s = w.form.State();
            QCOMPARE(s.Entry.MarkStart, step.Start);
            QCOMPARE(s.Entry.MarkEnd, step.End);
            QCOMPARE(s.Entry.MarkingEnd, step.MarkingEnd);
        }
        // Marking draws nothing, even with no chart loaded.
        QVERIFY(!w.form.Image1->HasPicture());
        QVERIFY(w.ui.Messages.isEmpty() && w.ui.Errors.isEmpty());
    }

    void pointerMapping_data() {
        QTest::addColumn<QPoint>("pointer");  // with the window's frame at (100, 80)
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("on the chart") << QPoint(300, 200) << QPoint(189, 70);
        QTest::newRow("above and left of the chart") << QPoint(105, 90) << QPoint(-6, -40);
    }

    void pointerMapping() {
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, stored);
        Window w;
        QVERIFY(w.Show());
        w.form.move(w.form.pos() + QPoint(100 - w.form.Left(), 80 - w.form.Top()));
        QTRY_COMPARE(QPoint(w.form.Left(), w.form.Top()), QPoint(100, 80));
        w.ui.SetCursor(pointer);
        QTest::mouseDClick(w.form.Image1, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(w.form.State().Entry.MarkStart, (TrailPoint{stored.x(), stored.y()}));
    }

    void openChart_data() {
        QTest::addColumn<QString>("name");        // empty: the dialog is cancelled
        QTest::addColumn<QByteArray>("content");  // empty: no file of that name
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("replaced");
        QByteArray bitmap;
        {
            QBuffer buffer(&bitmap);
            buffer.open(QIODevice::WriteOnly);
            ChartImage(Qt::blue, {200, 100}).save(&buffer, "BMP");
        }
        const QByteArray text = "Trail notes, not a picture\n";
        QTest::newRow("bitmap") << "sky.bmp" << bitmap << "" << false << true;
        QTest::newRow("ending in capitals") << "sky.BMP" << bitmap << OnlyBmp << false << false;
        QTest::newRow("other ending") << "sky.jpg" << bitmap << OnlyBmp << false << false;
        QTest::newRow("not a bitmap") << "notes.bmp" << text << "" << true << false;
        QTest::newRow("missing") << "missing.bmp" << QByteArray() << "" << true << false;
        QTest::newRow("cancelled") << "" << QByteArray() << "" << false << false;
    }

    void openChart() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(bool, error);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteChart(dir.filePath("first.bmp")));
        if (!content.isEmpty()) {
            QVERIFY(WriteBytes(dir.filePath(name), content));
        }
        Window w;
        QVERIFY(w.Show());
        OpenChart(w, dir.filePath("first.bmp"));
        QCOMPARE(w.form.Image1->Picture(), ChartImage());
        MarkAt(w, {3, 4});

        if (name.isEmpty()) {
            w.ui.QueueFile(std::nullopt);
            Click(w.form.Button1);
        } else {
            OpenChart(w, dir.filePath(name));
        }
        QCOMPARE(w.ui.FileDialogsShown, 2);
        QCOMPARE(w.ui.Messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(w.ui.Errors.size(), error ? 1 : 0);
        if (error) {
            QVERIFY2(w.ui.Errors.constFirst().contains(name), qPrintable(w.ui.Errors.constFirst()));
        }
        QCOMPARE(w.form.Image1->Picture(),
                 replaced ? ChartImage(Qt::blue, {200, 100}) : ChartImage());
        // Opening a chart leaves the marks alone.
        QCOMPARE(w.form.State().Entry.MarkStart, (TrailPoint{3, 4}));
        QVERIFY(w.form.State().Entry.MarkingEnd);
    }

    void goodBitmapsLoad_data() {
        QTest::addColumn<QString>("path");
        const QDir good(Fixtures() + "/bmpsuite/g");
        for (const QString& name : good.entryList({"*.bmp"}, QDir::Files)) {
            QTest::newRow(qPrintable(name)) << good.filePath(name);
        }
    }

    void goodBitmapsLoad() {
        QFETCH(QString, path);
        Window w;
        QVERIFY(w.Show());
        OpenChart(w, path);
        QCOMPARE(w.ui.Errors, QStringList());
        QVERIFY(w.form.Image1->HasPicture());
        const QString expectedPath = ExpectedRendering(QFileInfo(path).completeBaseName());
        const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!expected.isNull());
        // Loose: the expected renderings scale 16-bit channels slightly differently.
        const int difference = LargestDifference(w.form.Image1->Picture(), expected);
        QVERIFY2(difference >= 0 && difference <= 8,
                 qPrintable(QStringLiteral("%1 differs from %2 by %3")
                                .arg(path, expectedPath)
                                .arg(difference)));
        // Every kind of picture can be drawn on.
        QTest::keyClicks(w.form.Edit1, "1");
        QTest::keyClicks(w.form.Edit2, "1");
        QTest::keyClicks(w.form.Edit3, "2003");
        MarkAt(w, {0, 2});
        MarkAt(w, {5, 2});
        Click(w.form.Button3);
        QVERIFY(RowIs(w.form.Image1, 0, 5, 2, White));
    }

    void oddAndBadBitmapsNeverCrash_data() {
        QTest::addColumn<QString>("path");
        for (const char* folder : {"q", "b"}) {
            const QDir dir(Fixtures() + "/bmpsuite/" + folder);
            for (const QString& name : dir.entryList({"*.bmp"}, QDir::Files)) {
                QTest::newRow(qPrintable(QString("%1/%2").arg(folder, name))) << dir.filePath(name);
            }
        }
    }

    void oddAndBadBitmapsNeverCrash() {
        QFETCH(QString, path);
        QTemporaryDir dir;
        QVERIFY(WriteChart(dir.filePath("first.bmp")));
        Window w;
        QVERIFY(w.Show());
        OpenChart(w, dir.filePath("first.bmp"));
        OpenChart(w, path);
        QVERIFY(w.ui.Messages.isEmpty());
        QVERIFY(w.ui.Errors.size() <= 1);
        if (w.ui.Errors.isEmpty()) {
            QVERIFY(!w.form.Image1->Picture().isNull());
        } else {
            QCOMPARE(w.form.Image1->Picture(), ChartImage());
        }
    }

    void addChecks_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message");  // empty: no message
        QTest::addColumn<bool>("error");
        QTest::addColumn<QList<int>>("stored");  // day, month, year; empty: nothing stored
        QTest::newRow("last day of the year") << "31"
                                              << "12"
                                              << "2003"
                                              << "" << false << QList<int>{31, 12, 2003};
        QTest::newRow("day 32") << "32"
                                << "1"
                                << "2003"
                                << "Неправильно указано число." << false << QList<int>{};
        QTest::newRow("month 13") << "1"
                                  << "13"
                                  << "2003"
                                  << "Неправильно указан месяц." << false << QList<int>{};
        QTest::newRow("three-digit year") << "1"
                                          << "1"
                                          << "203"
                                          << "Неправильно указан год." << false << QList<int>{};
        QTest::newRow("five-digit year") << "1"
                                         << "1"
                                         << "20031"
                                         << "Неправильно указан год." << false << QList<int>{};
        QTest::newRow("day checked first") << "32"
                                           << "13"
                                           << "20031"
                                           << "Неправильно указано число." << false << QList<int>{};
        QTest::newRow("month not read after a bad day")
            << "32"
            << "abc"
            << "2003"
            << "Неправильно указано число." << false << QList<int>{};
        QTest::newRow("year not read after a bad month")
            << "1"
            << "13"
            << "x"
            << "Неправильно указан месяц." << false << QList<int>{};
        QTest::newRow("zeros and negatives pass") << "-5"
                                                  << "0"
                                                  << "2003"
                                                  << "" << false << QList<int>{-5, 0, 2003};
        QTest::newRow("31 February passes") << "31"
                                            << "2"
                                            << "2003"
                                            << "" << false << QList<int>{31, 2, 2003};
        QTest::newRow("leading zero year") << "1"
                                           << "1"
                                           << "0999"
                                           << "" << false << QList<int>{1, 1, 999};
        QTest::newRow("day not a number") << "abc"
                                          << "13"
                                          << "20031"
                                          << "" << true << QList<int>{};
        QTest::newRow("empty day") << ""
                                   << "1"
                                   << "2003"
                                   << "" << true << QList<int>{};
        QTest::newRow("year not a number") << "1"
                                           << "1"
                                           << "20x3"
                                           << "" << true << QList<int>{};
    }

    void addChecks() {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, message);
        QFETCH(bool, error);
        QFETCH(QList<int>, stored);
        QTemporaryDir dir;
        QVERIFY(WriteChart(dir.filePath("chart.bmp")));
        Window w;
        QVERIFY(w.Show());
        OpenChart(w, dir.filePath("chart.bmp"));
        MarkAt(w, {10, 20});
        MarkAt(w, {30, 20});
        TypeDate(w, day, month, year);
        Click(w.form.Button3);

        QCOMPARE(w.ui.Messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(w.ui.Errors.size(), error ? 1 : 0);
        const SharedState& s = w.form.State();
        if (stored.isEmpty()) {
            QCOMPARE(s.Entry.EntryCount, 0);
            QCOMPARE(s.Entry.EntryTable[0], MeteorRecord{});
            QCOMPARE(w.form.Image1->Picture(), ChartImage());
        } else {
            QCOMPARE(s.Entry.EntryCount, 1);
            QCOMPARE(s.Entry.EntryTable[0],
                     (MeteorRecord{10, 20, 30, 20, stored[0], stored[1], stored[2]}));
            QVERIFY(RowIs(w.form.Image1, 10, 30, 20, White));
            QCOMPARE(CountPixels(w.form.Image1->Picture(), White), 21);
        }
        // The typed texts and the marks stay as they were.
        QCOMPARE(w.form.Edit1->text(), day);
        QCOMPARE(s.Entry.MarkStart, (TrailPoint{10, 20}));
        QCOMPARE(s.Entry.MarkEnd, (TrailPoint{30, 20}));
        QVERIFY(!s.Entry.MarkingEnd);
    }

    void addAppendsAndDraws() {
        QTemporaryDir dir;
        QVERIFY(WriteChart(dir.filePath("chart.bmp")));
        Window w;
        QVERIFY(w.Show());
        OpenChart(w, dir.filePath("chart.bmp"));
        TypeDate(w, "12", "8", "2003");
        MarkAt(w, {10, 20});
        MarkAt(w, {30, 20});
        Click(w.form.Button3);
        MarkAt(w, {40, 50});
        MarkAt(w, {40, 60});
        Click(w.form.Button3);

        const SharedState& s = w.form.State();
        QCOMPARE(s.Entry.EntryCount, 2);
        QCOMPARE(s.Entry.EntryTable[0], (MeteorRecord{10, 20, 30, 20, 12, 8, 2003}));
        QCOMPARE(s.Entry.EntryTable[1], (MeteorRecord{40, 50, 40, 60, 12, 8, 2003}));
        QVERIFY(RowIs(w.form.Image1, 10, 30, 20, White));
        for (int y = 50; y <= 60; ++y) {
            QCOMPARE(PixelColor(w.form.Image1, 40, y), White);
        }
        QCOMPARE(CountPixels(w.form.Image1->Picture(), White), 21 + 11);

        // Opening the chart again wipes the trails; the list stays.
        OpenChart(w, dir.filePath("chart.bmp"));
        QCOMPARE(w.form.Image1->Picture(), ChartImage());
        QCOMPARE(s.Entry.EntryCount, 2);
        QVERIFY(w.ui.Messages.isEmpty() && w.ui.Errors.isEmpty());
    }

    void addTwiceWithoutMarks() {
        Window w;
        QVERIFY(w.Show());
        TypeDate(w, "5", "8", "2003");
        Click(w.form.Button3);
        Click(w.form.Button3);
        const SharedState& s = w.form.State();
        QCOMPARE(s.Entry.EntryCount, 2);
        QCOMPARE(s.Entry.EntryTable[0], (MeteorRecord{0, 0, 0, 0, 5, 8, 2003}));
        QCOMPARE(s.Entry.EntryTable[1], s.Entry.EntryTable[0]);
        // With no chart, the trail is drawn on a blank white picture of the image's size.
        QCOMPARE(w.form.Image1->Picture().size(), QSize(641, 481));
        QCOMPARE(CountPixels(w.form.Image1->Picture(), White), 641 * 481);
    }

    void addToFullList() {
        QTemporaryDir dir;
        QVERIFY(WriteChart(dir.filePath("chart.bmp")));
        Window w;
        QVERIFY(w.Show());
        OpenChart(w, dir.filePath("chart.bmp"));
        TypeDate(w, "5", "8", "2003");
        MarkAt(w, {10, 20});
        MarkAt(w, {30, 20});
        for (int i = 0; i < MeteorCapacity; ++i) {
            w.form.Button3Click();
        }
        QCOMPARE(w.form.State().Entry.EntryCount, MeteorCapacity);

        MarkAt(w, {100, 200});
        MarkAt(w, {120, 200});
        Click(w.form.Button3);
        QCOMPARE(w.ui.Messages, QStringList{ListFull});
        QVERIFY(w.ui.Errors.isEmpty());
        QCOMPARE(w.form.State().Entry.EntryCount, MeteorCapacity);
        QCOMPARE(w.form.State().Entry.EntryTable[MeteorCapacity - 1],
                 (MeteorRecord{10, 20, 30, 20, 5, 8, 2003}));
        QVERIFY(RowIs(w.form.Image1, 100, 120, 200, ChartGrey));
    }

    void saveNames_data() {
        QTest::addColumn<QString>("chosen");  // empty: the dialog is cancelled
        QTest::addColumn<QString>("written");
        QTest::newRow("no ending") << "august"
                                   << "august.tvd";
        QTest::newRow("data file ending") << "august.tvd"
                                          << "august.tvd";
        QTest::newRow("ending in capitals") << "august.TVD"
                                            << "august.TVD.tvd";
        QTest::newRow("other ending") << "august.txt"
                                      << "august.txt.tvd";
        QTest::newRow("short name") << "vd"
                                    << "vd.tvd";
        QTest::newRow("Cyrillic with a space") << "наблюдения 2003"
                                               << "наблюдения 2003.tvd";
        QTest::newRow("cancelled") << ""
                                   << "";
    }

    void saveNames() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QTemporaryDir dir;
        Window w;
        QVERIFY(w.Show());
        TypeDate(w, "5", "8", "2003");
        Click(w.form.Button3);
        w.ui.QueueFile(chosen.isEmpty() ? std::nullopt : std::optional(dir.filePath(chosen)));
        Click(w.form.Button2);
        QCOMPARE(w.ui.FileDialogsShown, 1);
        QVERIFY(w.ui.Errors.isEmpty());
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
    }

    void savedBytes_data() {
        QTest::addColumn<int>("meteors");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty list") << 0 << QByteArray("Trailvane file\r\n");
        QTest::newRow("two meteors, one off the chart")
            << 2
            << QByteArray(
                   "Trailvane file\r\n"
                   "10\r\n20\r\n30\r\n25\r\n12\r\n8\r\n2003\r\n"
                   "-6\r\n-40\r\n30\r\n25\r\n3\r\n8\r\n2004\r\n");
    }

    void savedBytes() {
        QFETCH(int, meteors);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString target = dir.filePath("august.tvd");
        QVERIFY(WriteBytes(target, "an earlier file, much longer than the new one\n"));
        Window w;
        QVERIFY(w.Show());
        if (meteors > 0) {
            MarkAt(w, {10, 20});
            MarkAt(w, {30, 25});
            TypeDate(w, "12", "8", "2003");
            Click(w.form.Button3);
            MarkAt(w, {-6, -40});
            w.form.Edit1->setText("3");
            w.form.Edit3->setText("2004");
            Click(w.form.Button3);
        }
        QCOMPARE(w.form.State().Entry.EntryCount, meteors);
        // An existing file is overwritten without a question.
        w.ui.QueueFile(target);
        Click(w.form.Button2);
        QVERIFY(w.ui.Errors.isEmpty() && w.ui.Messages.isEmpty());
        QCOMPARE(ReadBytes(target), bytes);
        QCOMPARE(w.form.State().Entry.EntryCount, meteors);

        // A second save writes the whole list again.
        w.ui.QueueFile(dir.filePath("again"));
        Click(w.form.Button2);
        QCOMPARE(ReadBytes(dir.filePath("again.tvd")), bytes);
    }

    void failedSaveKeepsEarlierFiles() {
        QTemporaryDir dir;
        Window w;
        QVERIFY(w.Show());
        TypeDate(w, "5", "8", "2003");
        Click(w.form.Button3);
        w.ui.QueueFile(dir.filePath("earlier.tvd"));
        Click(w.form.Button2);
        const QByteArray earlier = ReadBytes(dir.filePath("earlier.tvd"));
        QVERIFY(!earlier.isEmpty());

        // The name written is a folder holding an observer's file.
        QVERIFY(QDir(dir.path()).mkdir("night.tvd"));
        const QString inside = dir.filePath("night.tvd/kept.tvd");
        QVERIFY(WriteBytes(inside, "kept"));
        Click(w.form.Button3);
        w.ui.QueueFile(dir.filePath("night"));
        Click(w.form.Button2);

        QCOMPARE(w.ui.Errors.size(), 1);
        QVERIFY2(w.ui.Errors.constFirst().contains("night.tvd"),
                 qPrintable(w.ui.Errors.constFirst()));
        QVERIFY(QFileInfo(dir.filePath("night.tvd")).isDir());
        QCOMPARE(ReadBytes(inside), QByteArray("kept"));
        QCOMPARE(ReadBytes(dir.filePath("earlier.tvd")), earlier);
        // No half-written file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"earlier.tvd", "night.tvd"}));
        QCOMPARE(w.form.State().Entry.EntryCount, 2);
    }
};

QTEST_MAIN(EntryTest)
#include "tst_entry.moc"
