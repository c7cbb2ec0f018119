// SPDX-License-Identifier: GPL-3.0-or-later
// The hover readout under real pointer movements over the viewer's chart, and the layout of the
// right-hand column when the window is resized.

#include "support/WidgetSupport.h"

using namespace trailvane;
using namespace trailvane::support;

namespace {

// A trail and one far from it; (103, 104) lies on the first only, the Off points on neither.
const MeteorRecord Near{100, 100, 110, 120, 5, 8, 2003};
const MeteorRecord Far{400, 400, 420, 430, 1, 1, 2000};
const QPoint OnNear(103, 104);
const QPoint Off[] = {{300, 50}, {301, 51}, {302, 52}, {303, 53}, {304, 54}};

struct HoverWindow : ViewerWindow {
    // Moves the pointer over the given chart pixel; the handler reads it from the screen.
    void HoverAt(QPoint chart) {
        ui.SetCursor(CursorFor(chart));
        QTest::mouseMove(form.Image2, chart);
    }
};

}  // namespace

class HoverResizeTest : public QObject {
    Q_OBJECT

private slots:
    void readoutCountdown_data() {
        QTest::addColumn<std::vector<MeteorRecord>>("records");
        QTest::addColumn<QStringList>("readouts");  // after the match, then after each miss
        const QString date = QStringLiteral("5.8.2003");
        QTest::newRow("a later slot follows the match")
            << std::vector{Near, Far} << QStringList{date, date, date, "", ""};
        QTest::newRow("the match in the last slot")
            << std::vector{Far, Near} << QStringList{date, date, date, date, ""};
    }

    void readoutCountdown() {
        QFETCH(std::vector<MeteorRecord>, records);
        QFETCH(QStringList, readouts);
        HoverWindow w;
        QVERIFY(w.Start());
        QVERIFY(w.OpenChart());
        QVERIFY(w.OpenData(records));
        w.HoverAt(OnNear);
        QStringList seen{w.form.Label5->text()};
        for (int i = 0; i + 1 < readouts.size(); ++i) {
            w.HoverAt(Off[i]);
            seen << w.form.Label5->text();
        }
        QCOMPARE(seen, readouts);
        QCOMPARE(w.form.State().Hover.HoverMoveCount, static_cast<int>(readouts.size()));
        QVERIFY(w.ui.Messages.isEmpty() && w.ui.Errors.isEmpty());
    }

    void highestMatchingSlotWins() {
        HoverWindow w;
        QVERIFY(w.Start());
        QVERIFY(w.OpenChart());
        MeteorRecord again = Near;
        again.Day = 7;
        again.Month = 9;
        again.Year = 3;
        QVERIFY(w.OpenData({Near, again, Far}));
        w.HoverAt(OnNear);
        // Unpadded, and the year as stored.
        QCOMPARE(w.form.Label5->text(), QStringLiteral("7.9.3"));
    }

    void inactiveUntilBothFilesOpen_data() {
        QTest::addColumn<bool>("chart");
        QTest::addColumn<bool>("data");
        QTest::newRow("nothing open") << false << false;
        QTest::newRow("chart only") << true << false;
        QTest::newRow("data file only") << false << true;
        QTest::newRow("both") << true << true;
    }

    void inactiveUntilBothFilesOpen() {
        QFETCH(bool, chart);
        QFETCH(bool, data);
        HoverWindow w;
        QVERIFY(w.Start());
        if (chart) {
            QVERIFY(w.OpenChart());
        }
        if (data) {
            QVERIFY(w.OpenData({Near}));
        }
        w.HoverAt(OnNear);
        w.HoverAt(OnNear + QPoint(1, 1));
        const bool active = chart && data;
        QCOMPARE(w.form.State().Hover.HoverMoveCount, active ? 2 : 0);
        QCOMPARE(w.form.Label5->text(), active ? QStringLiteral("5.8.2003") : QString());
        QVERIFY(!w.form.State().Hover.HoverClearArmed);
    }

    void trailOutsideRangeStillIdentified() {
        HoverWindow w;
        QVERIFY(w.Start());
        QVERIFY(w.OpenChart());
        MeteorRecord july = Near;
        july.Day = 28;
        july.Month = 7;
        const MeteorRecord august{200, 300, 230, 310, 12, 8, 2003};
        QVERIFY(w.OpenData({july, august}));
        w.form.TrackBar1->SetPosition(183);
        QCOMPARE(PixelColor(w.form.Image2, july.StartX, july.StartY), ChartGrey);
        QCOMPARE(PixelColor(w.form.Image2, july.EndX, july.EndY), ChartGrey);
        QCOMPARE(PixelColor(w.form.Image2, august.EndX, august.EndY), Black);
        w.HoverAt(OnNear);
        QCOMPARE(w.form.Label5->text(), QStringLiteral("28.7.2003"));
    }

    void resize_data() {
        QTest::addColumn<int>("width");  // the window's outer size
        QTest::addColumn<int>("height");
        QTest::newRow("designed") << 830 << 543;
        QTest::newRow("larger") << 1030 << 643;
        QTest::newRow("smaller") << 730 << 443;
    }

    void resize() {
        QFETCH(int, width);
        QFETCH(int, height);
        Window w;
        QVERIFY(w.Show());
        TForm1& f = w.form;
        const QList<QWidget*> controls = f.findChildren<QWidget*>(QRegularExpression("^[A-Z]"));
        QHash<QWidget*, int> tops;
        for (QWidget* control : controls) {
            tops.insert(control, control->y());
        }

        f.resize(width - 8, height - 27);
        QTRY_COMPARE(QSize(f.Width(), f.Height()), QSize(width, height));
        QTRY_COMPARE(f.TabbedNotebook1->width(), width - 13);

        enum Property { Left, Width, Height };
        const struct {
            QWidget* Control;
            Property Of;
            int Designed;
        } rows[] = {
            {f.TabbedNotebook1, Width, 817},
            {f.TabbedNotebook1, Height, 510},
            {f.Button1, Left, 648},
            {f.Button2, Left, 648},
            {f.Button3, Left, 648},
            {f.Button4, Left, 648},
            {f.Label1, Left, 712},
            {f.Label2, Left, 648},
            {f.Label3, Left, 648},
            {f.Label4, Left, 648},
            {f.Label7, Left, 712},
            {f.Label11, Left, 656},
            {f.Label12, Left, 760},
            {f.Edit1, Left, 720},
            {f.Edit2, Left, 720},
            {f.Edit3, Left, 720},
            {f.Image1, Width, 641},
            {f.Image1, Height, 481},
            {f.Panel1, Width, 641},
            {f.Panel1, Height, 481},
            {f.Image2, Width, 641},
            {f.Image2, Height, 481},
            {f.Panel2, Width, 641},
            {f.Panel2, Height, 481},
            {f.TrackBar1, Left, 664},
            {f.TrackBar2, Left, 760},
            {f.CheckBox1, Left, 668},
            {f.CheckBox2, Left, 688},
        };
        for (const auto& row : rows) {
            const int actual = row.Of == Left    ? row.Control->x()
                               : row.Of == Width ? row.Control->width()
                                                 : row.Control->height();
            const int expected = row.Designed + (row.Of == Height ? height - 543 : width - 830);
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1 %2: %3, expected %4")
                                                        .arg(row.Control->objectName())
                                                        .arg(row.Of)
                                                        .arg(actual)
                                                        .arg(expected)));
        }
        QCOMPARE(f.Label5->x(), 656);
        for (QWidget* control : controls) {
            QVERIFY2(control->y() == tops.value(control), qPrintable(control->objectName()));
        }
        QVERIFY(w.ui.Messages.isEmpty() && w.ui.Errors.isEmpty());
    }
};

QTEST_MAIN(HoverResizeTest)
#include "tst_hover_resize.moc"
