// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis page, on the sample Perseid night: through the window, fed by the viewer page's
// sliders, and on its own for the rest: the radiant and the showers against the night's known
// answers, selection both ways, the saved picture and table, the calibration fields and the star
// fit, zoom, keyboard reach, and the page's errors.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "analysis/NightGeometry.h"
#include "analysis_ui/AnalysisPage.h"
#include "analysis_ui/CalibrationPanel.h"
#include "analysis_ui/ChartView.h"
#include "analysis_ui/MeteorTableModel.h"
#include "analysis_ui/NewChartDialog.h"
#include "analysis_ui/NightPainter.h"
#include "analysis_ui/RadiantsPanel.h"
#include "base/AnalysisErrors.h"
#include "base/Calendar.h"
#include "base/NumberText.h"
#include "chart/ChartPainter.h"
#include "mapimage/MapImage.h"
#include "model/DataFile.h"
#include "picture/QtStrings.h"
#include "platform/TTrackBar.h"
#include "sky/AngleText.h"
#include "sky/StarCatalogue.h"
#include "support/Numbered.h"
#include "support/WidgetSupport.h"

using namespace trailvane;
using namespace trailvane::support;

namespace {

// Waits, as a user does, for the page's analysis to end: it runs off the GUI thread.
bool Settled(const AnalysisPage& page) {
    return QTest::qWaitFor([&] { return !page.IsBusy(); }, 60000);
}

const QString Sky = QStringLiteral(TRAILVANE_FIXTURES "/sky/");
// The sample night's chart: centre RA 40°, Dec +50°, 430 pixels per tangent unit, east left.
const QByteArray SampleCalibration = "centre 40 50\nscale 430\nrotation 0\neast left\n";
// The same calibration with its tangent point where the chart was drawn from it: half a pixel
// right of and below the middle that the file would otherwise assume.
const QByteArray SampleCalibrationAtItsPixel = SampleCalibration + "pixel 320.5 240.5\n";
// Where the night's Perseid radiant lies on 12 August (perseids-truth.txt).
const SkyPoint PerseidRadiant{48.2, 58.1};
const QPointF PerseidPixel(288, 177);

bool Aug11To13(const MeteorRecord& r) {
    return r.Month == 8 && r.Day >= 11 && r.Day <= 13;
}

std::vector<MeteorRecord> SampleRecords() {
    MeteorTable table{};
    std::int32_t count = 0;
    DataFileReader reader(ToPath(Sky + QStringLiteral("perseids.tvd")));
    reader.ReadRecords(table, count, {});
    return {table.begin(), table.begin() + count};
}

// The source each slot was drawn from: "main" (Perseids), "other" (S. δ-Aquariids), "sporadic".
std::map<int, QString> SampleTruth() {
    QFile file(Sky + QStringLiteral("perseids-truth.txt"));
    std::map<int, QString> truth;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return truth;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList words = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() >= 2 && !words[0].startsWith(QLatin1Char('#'))) {
            truth[words[0].toInt()] = words[1];
        }
    }
    return truth;
}

// The device pixel a point lies in.
QPoint Cell(QPointF at) {
    return {static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))};
}

QColor Pixel(const QImage& image, QPointF at) {
    return QColor(image.pixel(Cell(at)));
}

// Whether the trail shows in the colour: at three of four points along it, the colour lies within
// a pixel (a line between whole pixels may pass beside the exact point).
bool DrawnIn(const QImage& image, const MeteorRecord& r, const QColor& colour) {
    int found = 0;
    for (const double t : {0.2, 0.4, 0.6, 0.8}) {
        const QPoint at = Cell(QPointF(r.StartX + t * (r.EndX - r.StartX) + 0.5,
                                       r.StartY + t * (r.EndY - r.StartY) + 0.5));
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                near = near || (image.rect().contains(p) && QColor(image.pixel(p)) == colour);
            }
        }
        found += near ? 1 : 0;
    }
    return found >= 3;
}

QPointF Middle(const MeteorRecord& r) {
    return {(r.StartX + r.EndX) / 2.0, (r.StartY + r.EndY) / 2.0};
}

// The nearest of the dots to a pixel, and how far it lies.
std::pair<const StarDot*, double> NearestDot(const std::vector<StarDot>& dots, ChartPoint pixel) {
    const StarDot* nearest = nullptr;
    double best = 1e9;
    for (const StarDot& dot : dots) {
        const double miss = std::hypot(dot.Centre.X - pixel.X, dot.Centre.Y - pixel.Y);
        if (miss < best) {
            best = miss;
            nearest = &dot;
        }
    }
    return {nearest, best};
}

// The largest distance, over a grid across the chart, between where two calibrations put the
// same place on the sky.
double LargestDisagreement(const ChartCalibration& a, const ChartCalibration& b,
                           const ChartSize& size) {
    double largest = 0.0;
    for (int y = 0; y <= size.Height; y += size.Height / 8) {
        for (int x = 0; x <= size.Width; x += size.Width / 8) {
            const SkyPoint sky = PixelToSky(a, size, {double(x), double(y)});
            const std::optional<ChartPoint> back = SkyToPixel(b, size, sky);
            largest = std::max(largest, back ? std::hypot(back->X - x, back->Y - y) : 1e9);
        }
    }
    return largest;
}

// A made chart of Perseus and Cassiopeia, as "Новая карта…" makes them: the plan knows where
// every star lies, and its calibration is exact.
ChartPlan MadePlan() {
    ChartRequest request;
    request.Centre = {35.0, 52.0};
    request.PixelsPerDegree = 14.0;
    request.Size = {900, 640};
    request.LimitingMagnitude = 5.5;
    return PlanChart(request, BrightStars());
}

// A shown page with the sample chart copied into a temporary folder, with or without the
// calibration file beside it, fed the sample night between 11 and 13 August.
struct Page {
    ScriptedInteraction ui;
    QTemporaryDir dir;
    AnalysisPage page{ui};
    std::vector<MeteorRecord> records = SampleRecords();

    QString Path(const QString& name) const { return dir.filePath(name); }

    [[nodiscard]] bool Start(bool calibrated) {
        if (!dir.isValid() || !QFile::copy(Sky + QStringLiteral("perseids-chart.bmp"),
                                           Path(QStringLiteral("chart.bmp")))) {
            return false;
        }
        if (calibrated) {
            QFile cal(Path(QStringLiteral("chart.cal")));
            if (!cal.open(QIODevice::WriteOnly) || cal.write(SampleCalibration) < 0) {
                return false;
            }
        }
        page.resize(1100, 700);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page)) {
            return false;
        }
        OpenChart();
        page.SetTrails(support::Numbered(records, Aug11To13));
        return Settled(page) && records.size() == 120 && page.Stack->currentIndex() == 1;
    }

    void OpenChart() {
        QImage chart(Path(QStringLiteral("chart.bmp")));
        page.SetChart(ToPath(Path(QStringLiteral("chart.bmp"))), chart);
    }

    const AnalysisResult& Result() {
        Settled(page);
        return page.Session().Result();
    }

    // Shows a made chart in place of the sample one, written beside it without a calibration.
    [[nodiscard]] bool ShowMadeChart(const QImage& picture) {
        const QString path = Path(QStringLiteral("made.bmp"));
        if (!WriteBytes(path, EncodeBmp(picture))) {
            return false;
        }
        page.SetChart(ToPath(path), QImage(path));
        return Settled(page) && page.Stack->currentIndex() == 1;
    }

    // A click at 100 % on the chart pixel, scrolled into view first.
    void ClickChart(ChartPoint pixel) {
        page.Chart->SetZoom(1.0, {});
        page.Chart->EnsureVisible(pixel);
        QTest::mouseClick(page.Chart->viewport(), Qt::LeftButton, {},
                          Cell(page.Chart->Placement().ToDevice(pixel)));
    }

    // A button of the calibration tab pressed with Space: it may lie below the tab's visible part.
    void Press(QPushButton* button) {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }

    // The calibration fields, as the user reaches them: on their tab.
    void ShowCalibration() { page.SideTabs->setCurrentIndex(1); }

    // The table's view row showing a slot.
    int ViewRow(int slot) const {
        const auto* sorted = static_cast<const QSortFilterProxyModel*>(page.Table->model());
        const int row = page.ModelRowOfSlot(slot);
        return sorted->mapFromSource(sorted->sourceModel()->index(row, 0)).row();
    }
};

// How many pixels of the colour lie across a line at the point: up and down from it for a line
// closer to horizontal, left and right for one closer to vertical.
int WidthAcross(const QImage& image, QPointF at, QPointF along, const QColor& colour) {
    const QPoint across = std::abs(along.x()) >= std::abs(along.y()) ? QPoint(0, 1) : QPoint(1, 0);
    int width = 0;
    for (int step = -6; step <= 6; ++step) {
        const QPoint p = Cell(at) + across * step;
        width += image.rect().contains(p) && QColor(image.pixel(p)) == colour ? 1 : 0;
    }
    return width;
}

// The window with the sample chart, calibrated beside it, and the sample night opened on the
// viewer page as the observer opens them.
struct NightWindow : ViewerWindow {
    [[nodiscard]] bool OpenNight() {
        const QString chart = Path(QStringLiteral("chart.bmp"));
        if (!Start() || !QFile::copy(Sky + QStringLiteral("perseids-chart.bmp"), chart) ||
            !WriteBytes(Path(QStringLiteral("chart.cal")), SampleCalibration)) {
            return false;
        }
        Open(chart);
        Open(Sky + QStringLiteral("perseids.tvd"), QColor(255, 0, 255));
        return ui.Errors.isEmpty() && ui.Messages.isEmpty() &&
               form.State().Loaded.FileRecordCount == 120;
    }

    // Moves a slider to the first position (from the low end, or from the high end) whose range
    // end passes the day of the year, as keys would.
    void SlideTo(TTrackBar* slider, double dayOfYear, bool fromLow) {
        const double earliest = DayOfYear(form.State().Loaded.EarliestDate.Day,
                                          form.State().Loaded.EarliestDate.Month, false);
        const double latest = DayOfYear(form.State().Loaded.LatestDate.Day,
                                        form.State().Loaded.LatestDate.Month, false);
        const double share = (dayOfYear - earliest) / (latest - earliest) * slider->Max();
        slider->SetPosition(static_cast<int>(fromLow ? std::floor(share) : std::ceil(share)));
    }

    AnalysisPage& Page() { return *form.AnalysisPage1; }
};

// 11 August is day 223 of a common year, 13 August day 225: the start may pass 10 August and must
// not pass the 11th, the end must reach the 13th and not the 14th.
void SelectAug11To13(NightWindow& w) {
    w.SlideTo(w.form.TrackBar1, 223.0, true);
    w.SlideTo(w.form.TrackBar2, 225.0, false);
}

// What of the page's controls and tables is cut: a caption narrower than its text, a control
// reaching past the edge of what holds it, a table heading shortened. Empty when all show whole.
QStringList CutControls(QWidget& page) {
    QStringList cut;
    const auto name = [](const QWidget* w) {
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        const auto* label = qobject_cast<const QLabel*>(w);
        return QStringLiteral("%1 «%2»").arg(QString::fromLatin1(w->metaObject()->className()),
                                             button != nullptr  ? button->text()
                                             : label != nullptr ? label->text().left(40)
                                                                : w->accessibleName());
    };
    for (QWidget* w : page.findChildren<QWidget*>()) {
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        const auto* label = qobject_cast<const QLabel*>(w);
        const bool control = (button != nullptr && !button->text().isEmpty()) ||
                             (label != nullptr && !label->text().isEmpty()) ||
                             qobject_cast<const QLineEdit*>(w) != nullptr ||
                             qobject_cast<const QComboBox*>(w) != nullptr ||
                             qobject_cast<const QAbstractItemView*>(w) != nullptr;
        if (!control || !w->isVisible()) {
            continue;
        }
        if (label != nullptr && label->wordWrap()) {
            if (w->height() < label->heightForWidth(w->width())) {
                cut << name(w) + QStringLiteral(": lines cut");
            }
        } else if (button != nullptr || label != nullptr) {
            // A push button needs its text and the style's margins, not the style's usual width.
            const int needed =
                qobject_cast<const QPushButton*>(w) != nullptr
                    ? w->fontMetrics().horizontalAdvance(button->text()) +
                          w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w)
                    : w->minimumSizeHint().width();
            if (w->width() < needed) {
                cut << name(w) + QStringLiteral(": %1 px of %2").arg(w->width()).arg(needed);
            }
        }
        // Each holder up to the page shows the control's whole width.
        for (const QWidget* holder = w->parentWidget(); holder != nullptr && holder != &page;
             holder = holder->parentWidget()) {
            const int left = w->mapTo(holder, QPoint(0, 0)).x();
            if (left < 0 || left + w->width() > holder->width()) {
                cut << name(w) + QStringLiteral(": past the edge of ") +
                           QString::fromLatin1(holder->metaObject()->className());
                break;
            }
        }
        if (const auto* table = qobject_cast<const QTableView*>(w)) {
            const QHeaderView* header = table->horizontalHeader();
            // A column pushed out of sight is as good as cut.
            if (header->length() > table->viewport()->width()) {
                cut << name(w) + QStringLiteral(": columns %1 px wide in %2")
                                     .arg(header->length())
                                     .arg(table->viewport()->width());
            }
            for (int column = 0; column < header->count(); ++column) {
                if (header->sectionSize(column) < header->sectionSizeHint(column)) {
                    cut << QStringLiteral("heading «%1»")
                               .arg(table->model()->headerData(column, Qt::Horizontal).toString());
                }
            }
        }
    }
    return cut;
}

}  // namespace

class AnalysisTest : public QObject {
    Q_OBJECT

private slots:
    void thirdTabAfterTheDesignedPages() {
        NightWindow w;
        QVERIFY(w.Start());
        QTabBar* const tabs = w.form.TabbedNotebook1->TabBar();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(2), QStringLiteral("Анализ"));
        QVERIFY(tabs->tabRect(2).left() >= tabs->tabRect(1).right());
        // Nothing open yet: one line says so, and its button leads to the viewer page.
        w.ShowPage(2);
        QCOMPARE(w.form.TabbedNotebook1->PageIndex(), 2);
        QVERIFY(w.Page().EmptyLine->isVisible());
        QCOMPARE(w.Page().EmptyLine->text(),
                 QStringLiteral("Для анализа на странице «Просмотр результатов» не открыты "
                                "карта и файл метеоров."));
        Click(w.Page().ToViewer);
        QCOMPARE(w.form.TabbedNotebook1->PageIndex(), 1);
        QVERIFY(w.ui.Errors.isEmpty() && w.ui.Messages.isEmpty());
    }

    void onlyTheShownPageHoldsTheChart() {
        NightWindow w;
        QVERIFY(w.OpenNight());
        const auto chart = [&w]() -> const QImage* { return w.Page().Chart->Scene().Chart; };
        // Read from the chart file when shown, the chart the viewer opened, unmarked.
        w.ShowPage(2);
        QVERIFY(chart() != nullptr);
        QCOMPARE(chart()->size(), QSize(641, 481));
        QCOMPARE(chart()->pixel(0, 0), QImage(w.Path(QStringLiteral("chart.bmp"))).pixel(0, 0));
        w.ShowPage(1);
        QVERIFY(chart() == nullptr || chart()->isNull());
        // A chart gone meanwhile is reported when the page would draw it.
        QVERIFY(QFile::remove(w.Path(QStringLiteral("chart.bmp"))));
        w.ShowPage(2);
        QCOMPARE(w.ui.Errors.size(), 1);
        QVERIFY(w.ui.Errors.front().contains(QStringLiteral("chart.bmp")));
    }

    void viewerRangeReachesThePage() {
        NightWindow w;
        QVERIFY(w.OpenNight());
        SelectAug11To13(w);
        QCOMPARE(w.form.Label11->text(), QStringLiteral("11.8"));
        QCOMPARE(w.form.Label12->text(), QStringLiteral("13.8"));
        // Hidden, the page analyses the trails at once, so that it has the answer when shown.
        QVERIFY(w.Page().IsBusy() || w.Page().Session().HasResult());
        w.ShowPage(2);

        // Every meteor of 11 to 13 August, and no other, by the data file's own dates.
        const std::vector<MeteorRecord> records = SampleRecords();
        QList<int> expected;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (Aug11To13(records[i])) {
                expected << static_cast<int>(i) + 1;
            }
        }
        QVERIFY(Settled(w.Page()));
        const AnalysisResult& result = w.Page().Session().Result();
        QList<int> shown;
        for (const MeteorRow& row : result.Rows) {
            shown << row.Slot;
        }
        QCOMPARE(shown, expected);
        QVERIFY2(result.Radiant.has_value(), result.Problem.c_str());
        QVERIFY(SkySeparation(result.Radiant->Sky, PerseidRadiant) < 1.0);
        QVERIFY(w.Page().ShowerColour("PER").has_value());

        // The start slider back to the beginning brings the earlier meteors in.
        w.ShowPage(1);
        w.form.TrackBar1->SetPosition(0);
        w.ShowPage(2);
        QVERIFY(Settled(w.Page()));
        QCOMPARE(static_cast<int>(w.Page().Session().Result().Rows.size()) +
                     w.Page().Session().Result().ZeroLength,
                 static_cast<int>(
                     std::count_if(records.begin(), records.end(), [](const MeteorRecord& r) {
                         return r.Month < 8 || (r.Month == 8 && r.Day <= 13);
                     })));
        QVERIFY(w.ui.Errors.isEmpty() && w.ui.Messages.isEmpty());
    }

    void keyboardReachesEveryControl() {
        NightWindow w;
        QVERIFY(w.OpenNight());
        w.ShowPage(2);
        QVERIFY(Settled(w.Page()));
        QTabBar* const tabs = w.form.TabbedNotebook1->TabBar();
        const auto walk = [&] {
            tabs->setFocus();
            QList<QWidget*> visited;
            for (int step = 0; step < 40; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* const focus = QApplication::focusWidget();
                if (focus == nullptr || focus == tabs || visited.contains(focus)) {
                    break;
                }
                visited << focus;
            }
            return visited;
        };
        AnalysisPage& p = w.Page();
        const QList<QWidget*> meteors = walk();
        for (QWidget* control :
             {static_cast<QWidget*>(p.Chart), static_cast<QWidget*>(p.Extensions),
              static_cast<QWidget*>(p.ShowerRadiants), static_cast<QWidget*>(p.CatalogueStars),
              static_cast<QWidget*>(p.FaintestStar), static_cast<QWidget*>(p.ZoomOutButton),
              static_cast<QWidget*>(p.ZoomInButton), static_cast<QWidget*>(p.FitButton),
              static_cast<QWidget*>(p.SaveFigure), static_cast<QWidget*>(p.SaveTable),
              static_cast<QWidget*>(p.Table)}) {
            QVERIFY2(meteors.contains(control), qPrintable(control->accessibleName()));
        }
        p.SideTabs->setCurrentIndex(1);
        const QList<QWidget*> calibration = walk();
        for (QWidget* control : {static_cast<QWidget*>(p.Calibration->CentreRa),
                                 static_cast<QWidget*>(p.Calibration->CentreDec),
                                 static_cast<QWidget*>(p.Calibration->Scale),
                                 static_cast<QWidget*>(p.Calibration->Rotation),
                                 static_cast<QWidget*>(p.Calibration->EastLeft),
                                 static_cast<QWidget*>(p.Calibration->ApplyCalibration),
                                 static_cast<QWidget*>(p.Calibration->PickStars),
                                 static_cast<QWidget*>(p.Calibration->StarX),
                                 static_cast<QWidget*>(p.Calibration->StarY),
                                 static_cast<QWidget*>(p.Calibration->StarRa),
                                 static_cast<QWidget*>(p.Calibration->StarDec),
                                 static_cast<QWidget*>(p.Calibration->StarName),
                                 static_cast<QWidget*>(p.Calibration->AddStar),
                                 static_cast<QWidget*>(p.Calibration->StarList),
                                 static_cast<QWidget*>(p.Calibration->RemoveStar),
                                 static_cast<QWidget*>(p.Calibration->FitStars),
                                 static_cast<QWidget*>(p.Calibration->RefineStars)}) {
            QVERIFY2(calibration.contains(control), qPrintable(control->accessibleName()));
        }
        // No control of the designed pages is reached from here.
        for (QWidget* control : meteors + calibration) {
            QVERIFY2(w.form.TabbedNotebook1->Page(2)->isAncestorOf(control),
                     qPrintable(control->objectName()));
        }
    }

    void perseidNightRadiantAndShowers() {
        Page p;
        QVERIFY(p.Start(true));
        const AnalysisResult& result = p.Result();
        QVERIFY(result.Calibrated);
        QVERIFY2(result.Radiant.has_value(), result.Problem.c_str());
        const double off = SkySeparation(result.Radiant->Sky, PerseidRadiant);
        QVERIFY2(off < 1.0, qPrintable(QStringLiteral("radiant %1° away").arg(off)));
        QVERIFY(p.page.Summary->text().startsWith(QStringLiteral("Радиант: α = 4")));

        // Most of the night's Perseids are labelled and coloured as Perseids.
        const auto truth = SampleTruth();
        const std::optional<QColor> perseid = p.page.ShowerColour("PER");
        QVERIFY(perseid.has_value());
        const QImage picture = RenderNight(p.page.Chart->Scene());
        int perseids = 0;
        int labelled = 0;
        int coloured = 0;
        for (const MeteorRow& row : result.Rows) {
            if (truth.at(row.Slot) != QLatin1String("main")) {
                QVERIFY(row.Match == nullptr || row.Match->Code != "PER" ||
                        truth.at(row.Slot) == QLatin1String("sporadic"));
                continue;
            }
            ++perseids;
            labelled += row.Match != nullptr && row.Match->Code == "PER" ? 1 : 0;
            coloured += DrawnIn(picture, row.Record, *perseid) ? 1 : 0;
        }
        QVERIFY(perseids >= 10);
        QVERIFY2(labelled * 10 >= perseids * 9,
                 qPrintable(QStringLiteral("%1 of %2").arg(labelled).arg(perseids)));
        QVERIFY2(coloured * 10 >= perseids * 8,
                 qPrintable(QStringLiteral("%1 of %2").arg(coloured).arg(perseids)));
        // The page draws what it saves: the view at 100 % shows the same trail colours.
        QVERIFY(p.ui.Errors.isEmpty() && p.ui.Messages.isEmpty());
    }

    void withoutCalibrationFindsTheConvergencePixel() {
        Page p;
        QVERIFY(p.Start(false));
        const AnalysisResult& result = p.Result();
        QVERIFY(!result.Calibrated);
        QVERIFY(result.Radiant.has_value());
        const QPointF found(result.RadiantPixel.X, result.RadiantPixel.Y);
        QVERIFY2(QLineF(found, PerseidPixel).length() < 6.0,
                 qPrintable(QStringLiteral("%1, %2").arg(found.x()).arg(found.y())));
        QVERIFY(p.page.Summary->text().contains(QStringLiteral("нужна калибровка")));
        for (const MeteorRow& row : result.Rows) {
            QVERIFY(row.Match == nullptr && !row.Length);
        }
        QVERIFY(p.page.Calibration->CalibrationState->text().contains(
            QStringLiteral("не откалибрована")));
    }

    void rowAndTrailSelectEachOther() {
        Page p;
        QVERIFY(p.Start(true));
        p.page.Chart->SetZoom(1.0, {});
        const AnalysisResult& result = p.Result();
        // A long trail, so its middle is clear of the others.
        const auto longest = std::max_element(
            result.Rows.begin(), result.Rows.end(),
            [](const MeteorRow& a, const MeteorRow& b) { return *a.Length < *b.Length; });
        const int slot = longest->Slot;
        const QPointF middle = Middle(longest->Record);

        p.page.Table->selectRow(p.ViewRow(slot));
        QCOMPARE(p.page.SelectedSlot(), slot);
        p.page.Chart->EnsureVisible({middle.x(), middle.y()});
        const QPointF onScreen = p.page.Chart->Placement().ToDevice({middle.x(), middle.y()});
        QCOMPARE(Pixel(p.page.Chart->Grab(), onScreen), SelectedColour);

        // Sorting keeps the selection on the same meteor.
        p.page.Table->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(p.page.SelectedSlot(), slot);

        // A click on another trail selects its row.
        p.page.Table->clearSelection();
        QCOMPARE(p.page.SelectedSlot(), 0);
        QTest::mouseClick(p.page.Chart->viewport(), Qt::LeftButton, {}, Cell(onScreen));
        QCOMPARE(p.page.SelectedSlot(), slot);
        QCOMPARE(p.page.Table->selectionModel()->selectedRows().value(0).row(), p.ViewRow(slot));
        // A click on empty sky clears it.
        QTest::mouseClick(p.page.Chart->viewport(), Qt::LeftButton, {}, QPoint(2, 470));
        QCOMPARE(p.page.SelectedSlot(), 0);
    }

    void tableSortsByEachColumn() {
        Page p;
        QVERIFY(p.Start(true));
        QAbstractItemModel* const view = p.page.Table->model();
        const auto text = [view](int row, int column) {
            return view->index(row, column).data().toString();
        };
        const auto number = [&text](int row, int column) {
            return text(row, column).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        };
        // Days before months before years: "13.08.2025" after "31.07.2025".
        const auto date = [&text](int row) {
            const QStringList parts = text(row, MeteorTableModel::Date).split(QLatin1Char('.'));
            return std::tuple(parts.value(2).toInt(), parts.value(1).toInt(),
                              parts.value(0).toInt());
        };
        const int rows = view->rowCount();
        QVERIFY(rows > 2);
        p.page.Table->sortByColumn(MeteorTableModel::Slot, Qt::DescendingOrder);
        for (int row = 1; row < rows; ++row) {
            QVERIFY(number(row - 1, MeteorTableModel::Slot) > number(row, MeteorTableModel::Slot));
        }
        p.page.Table->sortByColumn(MeteorTableModel::Date, Qt::AscendingOrder);
        for (int row = 1; row < rows; ++row) {
            QVERIFY(date(row - 1) <= date(row));
        }
        p.page.Table->sortByColumn(MeteorTableModel::ShowerColumn, Qt::AscendingOrder);
        for (int row = 1; row < rows; ++row) {
            QVERIFY(text(row - 1, MeteorTableModel::ShowerColumn) <=
                    text(row, MeteorTableModel::ShowerColumn));
        }
        // Sporadic meteors have no miss and come after every shower meteor.
        p.page.Table->sortByColumn(MeteorTableModel::Miss, Qt::AscendingOrder);
        bool sporadic = false;
        for (int row = 0; row < rows; ++row) {
            const bool none = text(row, MeteorTableModel::Miss) == QStringLiteral("—");
            QVERIFY(!sporadic || none);
            QVERIFY(none || row == 0 || sporadic ||
                    number(row - 1, MeteorTableModel::Miss) <= number(row, MeteorTableModel::Miss));
            sporadic = none;
        }
        QVERIFY(sporadic);
    }

    void figureAndTableAreWrittenAndReadBack() {
        Page p;
        QVERIFY(p.Start(true));
        const QString png = p.Path(QStringLiteral("night.png"));
        const QString csv = p.Path(QStringLiteral("night.csv"));
        p.ui.QueueFile(png);
        QTest::mouseClick(p.page.SaveFigure, Qt::LeftButton);
        p.ui.QueueFile(csv);
        QTest::mouseClick(p.page.SaveTable, Qt::LeftButton);
        QVERIFY(p.ui.Errors.isEmpty());
        QCOMPARE(p.ui.LastFilter, QStringLiteral("Таблицы CSV (*.csv)|*.csv|Все файлы|*.*"));

        const QImage figure(png, "PNG");
        QCOMPARE(figure.size(), QSize(641, 481));
        const std::optional<QColor> perseid = p.page.ShowerColour("PER");
        int coloured = 0;
        for (const MeteorRow& row : p.Result().Rows) {
            coloured +=
                row.Match && row.Match->Code == "PER" && DrawnIn(figure, row.Record, *perseid) ? 1
                                                                                               : 0;
        }
        QVERIFY(coloured >= 10);

        QFile table(csv);
        QVERIFY(table.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("slot,day,month,year,shower,miss,p"));
        QCOMPARE(lines.size(), static_cast<qsizetype>(p.Result().Rows.size()) + 2);
        QVERIFY(lines.last().isEmpty());
        for (std::size_t i = 0; i < p.Result().Rows.size(); ++i) {
            const MeteorRow& row = p.Result().Rows[i];
            const QStringList fields = lines[static_cast<qsizetype>(i) + 1].split(QLatin1Char(','));
            QCOMPARE(fields.size(), 7);
            QCOMPARE(fields[0].toInt(), row.Slot);
            QCOMPARE(fields[1].toInt(), row.Record.Day);
            QCOMPARE(fields[2].toInt(), row.Record.Month);
            QCOMPARE(fields[4],
                     row.Match ? QString::fromStdString(row.Match->Code) : QStringLiteral("SPO"));
            QCOMPARE(fields[5].isEmpty(), !row.Miss);
        }

        // A folder that does not exist: the error box names the file, nothing is written.
        const QString nowhere = p.Path(QStringLiteral("missing/night.csv"));
        p.ui.QueueFile(nowhere);
        QTest::mouseClick(p.page.SaveTable, Qt::LeftButton);
        QCOMPARE(p.ui.Errors.size(), 1);
        QVERIFY(p.ui.Errors.first().contains(nowhere));
        QVERIFY(!QFile::exists(nowhere));
    }

    void radiantMapAndRadiantsTable() {
        Page p;
        QVERIFY(p.Start(true));
        QVERIFY(p.page.Chart->Scene().MapCells == nullptr);
        // The map is worked out with the analysis once it is asked for.
        p.page.RadiantMapSwitch->setChecked(true);
        const AnalysisResult& result = p.Result();
        QVERIFY(!result.Map.Empty());
        const NightScene& scene = p.page.Chart->Scene();
        QVERIFY(scene.MapCells != nullptr && !scene.MapCells->isNull());
        QVERIFY(p.page.Radiants->MapScale->isVisible());
        // Its brightest cell lies at the sample night's true radiant, drawn from a known place.
        ChartCalibration calibration;
        calibration.Centre = {40, 50};
        calibration.Scale = 430;
        const auto truth = SkyToPixel(calibration, {641, 481}, PerseidRadiant);
        QVERIFY(truth.has_value());
        int peakColumn = 0;
        int peakRow = 0;
        for (int row = 0; row < result.Map.Rows; ++row) {
            for (int column = 0; column < result.Map.Columns; ++column) {
                if (result.Map.At(column, row) > result.Map.At(peakColumn, peakRow)) {
                    peakColumn = column;
                    peakRow = row;
                }
            }
        }
        const ChartPoint peak = result.Map.CellCentre(peakColumn, peakRow);
        // A degree on this chart is about 7.5 pixels.
        QVERIFY2(std::hypot(peak.X - truth->X, peak.Y - truth->Y) < 2 * 7.5 + result.Map.Step,
                 qPrintable(QStringLiteral("peak %1, %2").arg(peak.X).arg(peak.Y)));
        // The saved picture carries the map: around the radiant it differs from the one without.
        NightScene plain = scene;
        plain.MapCells = nullptr;
        const QImage withMap = RenderNight(scene);
        const QImage without = RenderNight(plain);
        int changed = 0;
        for (int dy = -20; dy <= 20; ++dy) {
            for (int dx = -20; dx <= 20; ++dx) {
                const QPoint at = Cell(QPointF(peak.X + dx, peak.Y + dy));
                changed += withMap.pixel(at) != without.pixel(at) ? 1 : 0;
            }
        }
        QVERIFY2(changed > 41 * 41 / 2, qPrintable(QString::number(changed)));

        // The radiants, strongest first: the Perseids lead and are named.
        QVERIFY(p.page.Radiants->Table->rowCount() >= 1);
        QCOMPARE(p.page.Radiants->Table->item(0, 0)->text(), QStringLiteral("PER"));
        QCOMPARE(static_cast<std::size_t>(p.page.Radiants->Table->rowCount()),
                 result.Radiants.size());
        // Selecting one highlights its members on the chart.
        p.page.SideTabs->setCurrentIndex(2);
        p.page.Radiants->Table->selectRow(0);
        QCOMPARE(p.page.Chart->Scene().SelectedRadiant, 0);

        // Switched off, the map goes with the next analysis.
        p.page.RadiantMapSwitch->setChecked(false);
        QVERIFY(p.Result().Map.Empty());
        QVERIFY(p.page.Chart->Scene().MapCells == nullptr);
    }

    void driftFieldsReachTheSettings() {
        Page p;
        QVERIFY(p.Start(true));
        p.ShowCalibration();
        p.page.Calibration->Drift->setText(QStringLiteral("PER"));
        p.page.Calibration->DriftReference->setText(QStringLiteral("12.8"));
        emit p.page.Calibration->DriftReference->editingFinished();
        QVERIFY(p.ui.Errors.isEmpty());
        const auto& drift = p.page.Session().Settings().Drift;
        QVERIFY(drift.has_value() && drift->Source != nullptr);
        QCOMPARE(drift->Source->Code, std::string("PER"));
        QVERIFY(drift->Reference == (CalendarDate{12, 8}));
        QVERIFY(p.Result().Radiant.has_value());
        // A drift that is neither rates nor a code is refused, naming the field.
        p.page.Calibration->Drift->setText(QStringLiteral("быстро"));
        emit p.page.Calibration->Drift->editingFinished();
        QCOMPARE(p.ui.Errors.size(), 1);
        QVERIFY(p.ui.Errors.first().contains(QStringLiteral("Дрейф радианта")));
    }

    void siteAndRuleDecideTheShowers() {
        Page p;
        QVERIFY(p.Start(true));
        const auto perseids = [&p] {
            const auto& rows = p.Result().Rows;
            return std::count_if(rows.begin(), rows.end(), [](const MeteorRow& row) {
                return row.Match != nullptr && row.Match->Code == "PER";
            });
        };
        QVERIFY(perseids() > 10);

        // Seen from 60° south the Perseids never rise: none of these meteors can be one.
        p.ShowCalibration();
        p.page.Calibration->SiteLatitude->setText(QStringLiteral("-60"));
        QTest::mouseClick(p.page.Calibration->ApplyCalibration, Qt::LeftButton);
        QVERIFY(p.ui.Errors.isEmpty());
        QCOMPARE(perseids(), 0);
        {
            // Closed again at once: Windows refuses to replace a file that is held open.
            QFile cal(p.Path(QStringLiteral("chart.cal")));
            QVERIFY(cal.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromUtf8(cal.readAll()).contains(QStringLiteral("site -60")));
        }

        // Back in the north, the plain IMO rule takes at least the meteors the likelihood did.
        p.page.Calibration->SiteLatitude->setText(QStringLiteral("50"));
        QTest::mouseClick(p.page.Calibration->ApplyCalibration, Qt::LeftButton);
        const auto byLikelihood = perseids();
        p.page.Calibration->Rule->setCurrentIndex(1);
        emit p.page.Calibration->Rule->activated(1);
        QVERIFY(p.page.Session().Settings().Rule == AssociationRule::Imo);
        QVERIFY(perseids() >= byLikelihood);

        // A plotting error out of range is refused, naming the field.
        p.page.Calibration->PlotError->setText(QStringLiteral("0"));
        emit p.page.Calibration->PlotError->editingFinished();
        QCOMPARE(p.ui.Errors.size(), 1);
        QVERIFY(p.ui.Errors.first().contains(QStringLiteral("Ошибка нанесения")));
    }

    void typedCalibrationIsSavedAndReadBack() {
        Page p;
        QVERIFY(p.Start(false));
        p.ShowCalibration();
        p.page.Calibration->CentreRa->setText(QStringLiteral("40"));
        p.page.Calibration->CentreDec->setText(QStringLiteral("+50"));
        p.page.Calibration->Scale->setText(QStringLiteral("430,0"));
        p.page.Calibration->Rotation->setText(QStringLiteral("0"));
        QTest::mouseClick(p.page.Calibration->ApplyCalibration, Qt::LeftButton);
        QVERIFY(p.ui.Errors.isEmpty());
        QVERIFY(p.Result().Calibrated);
        QVERIFY(SkySeparation(p.Result().Radiant->Sky, PerseidRadiant) < 1.0);
        QVERIFY(QFile::exists(p.Path(QStringLiteral("chart.cal"))));

        // Opening the chart again reads the calibration back into the fields.
        AnalysisPage again(p.ui);
        again.SetChart(ToPath(p.Path(QStringLiteral("chart.bmp"))),
                       QImage(p.Path(QStringLiteral("chart.bmp"))));
        QCOMPARE(again.Calibration->CentreRa->text(), QStringLiteral("40"));
        QCOMPARE(again.Calibration->CentreDec->text(), QStringLiteral("50"));
        QCOMPARE(again.Calibration->Scale->text(), QStringLiteral("430"));
        QVERIFY(again.Calibration->EastLeft->isChecked());
        QVERIFY(p.ui.Errors.isEmpty());
    }

    void badCalibrationValues_data() {
        QTest::addColumn<int>("field");  // 0 RA, 1 Dec, 2 scale, 3 rotation
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("ra not a number") << 0 << "сорок"
                                         << "Прямое восхождение центра «сорок»";
        QTest::newRow("ra beyond 360") << 0 << "361"
                                       << "«361»";
        QTest::newRow("dec beyond pole") << 1 << "-91"
                                         << "Склонение центра «-91»";
        QTest::newRow("scale zero") << 2 << "0"
                                    << "Масштаб «0»";
        QTest::newRow("scale empty") << 2 << ""
                                     << "Масштаб не указано";
        QTest::newRow("rotation text") << 3 << "1e"
                                       << "Поворот «1e»";
    }

    void badCalibrationValues() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, named);
        Page p;
        QVERIFY(p.Start(false));
        p.ShowCalibration();
        QLineEdit* const fields[] = {p.page.Calibration->CentreRa, p.page.Calibration->CentreDec,
                                     p.page.Calibration->Scale, p.page.Calibration->Rotation};
        const QString good[] = {QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("430"),
                                QStringLiteral("0")};
        for (int i = 0; i < 4; ++i) {
            fields[i]->setText(i == field ? text : good[i]);
        }
        QTest::mouseClick(p.page.Calibration->ApplyCalibration, Qt::LeftButton);
        QCOMPARE(p.ui.Errors.size(), 1);
        QVERIFY2(p.ui.Errors.first().contains(named), qPrintable(p.ui.Errors.first()));
        QVERIFY(!p.Result().Calibrated);
        QVERIFY(!QFile::exists(p.Path(QStringLiteral("chart.cal"))));
    }

    // Whatever sans-serif font the machine has (the tests run this under several), every caption,
    // field and heading of each tab shows whole: in the window at its own size and font, and on a
    // larger page in the machine's default font.
    void everyControlShowsWhole_data() {
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<int>("tab");
        for (const bool inWindow : {true, false}) {
            for (int tab = 0; tab < 3; ++tab) {
                QTest::addRow("%s, tab %d", inWindow ? "window" : "page", tab) << inWindow << tab;
            }
        }
    }

    void everyControlShowsWhole() {
        QFETCH(bool, inWindow);
        QFETCH(int, tab);
        const auto check = [tab](AnalysisPage& page) {
            page.SideTabs->setCurrentIndex(tab);
            // Laying out may take a few rounds: a table's columns widen the column that holds it.
            QStringList cut;
            static_cast<void>(
                QTest::qWaitFor([&] { return (cut = CutControls(page)).isEmpty(); }, 2000));
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        };
        if (inWindow) {
            NightWindow w;
            QVERIFY(w.OpenNight());
            w.ShowPage(2);
            QVERIFY(Settled(w.Page()));
            check(w.Page());
        } else {
            Page p;
            QVERIFY(p.Start(true));
            check(p.page);
        }
    }

    void starFitRecoversTheChartsCalibration() {
        // Wine's fonts make the calibration tab taller than the screen lets this window be:
        // "Добавить звезду" then lies below the window's bottom edge, where no click reaches it.
        const bool clickable = QGuiApplication::platformName() != QStringLiteral("windows");
        Page p;
        QVERIFY(p.Start(false));
        p.ShowCalibration();
        // Four places on the chart and where the sample chart's projection puts them on the sky.
        ChartCalibration sample;
        sample.Centre = {40.0, 50.0};
        sample.Scale = 430.0;
        const ChartSize size{641, 481};
        p.page.Calibration->PickStars->setChecked(true);
        // Places on empty sky: a click within reach of a star dot would take the dot's centre.
        const std::vector<StarDot> dots = FindStarDots(QImage(p.Path(QStringLiteral("chart.bmp"))));
        std::vector<QPoint> picks;
        for (QPoint pick : {QPoint(100, 80), QPoint(540, 90), QPoint(320, 400), QPoint(500, 420)}) {
            while (NearestDot(dots, {double(pick.x()), double(pick.y())}).second < 10.0) {
                pick += QPoint(3, 2);
            }
            picks.push_back(pick);
        }
        for (const QPoint pick : picks) {
            // A click on the chart at 100 % fills the pixel fields.
            p.page.Chart->SetZoom(1.0, {});
            p.page.Chart->EnsureVisible({double(pick.x()), double(pick.y())});
            const QPointF device =
                p.page.Chart->Placement().ToDevice({double(pick.x()), double(pick.y())});
            QTest::mouseClick(p.page.Chart->viewport(), Qt::LeftButton, {}, Cell(device));
            QCOMPARE(p.page.Calibration->StarX->text(),
                     QString::number(pick.x()) + QStringLiteral(",0"));
            QCOMPARE(p.page.Calibration->StarY->text(),
                     QString::number(pick.y()) + QStringLiteral(",0"));
            const SkyPoint sky = PixelToSky(sample, size, {double(pick.x()), double(pick.y())});
            p.page.Calibration->StarRa->setText(QString::number(sky.Ra, 'f', 5));
            p.page.Calibration->StarDec->setText(QString::number(sky.Dec, 'f', 5));
            // Clicked where a click reaches it, not pressed by key: a marked star brings its
            // button into view.
            if (clickable) {
                QTest::mouseClick(p.page.Calibration->AddStar, Qt::LeftButton);
            } else {
                p.Press(p.page.Calibration->AddStar);
            }
        }
        QCOMPARE(p.page.Calibration->StarList->count(), 4);
        QVERIFY(p.ui.Errors.isEmpty());
        // The fit button may lie below the tab's visible part; Space on it is the keyboard's way.
        p.page.Calibration->FitStars->setFocus();
        QTest::keyClick(p.page.Calibration->FitStars, Qt::Key_Space);
        QVERIFY2(p.ui.Errors.isEmpty(), qPrintable(p.ui.Errors.join(QLatin1Char('\n'))));
        QVERIFY(p.page.Calibration->Residual->text().startsWith(
            QStringLiteral("Невязка по 4 звёздам")));
        QVERIFY(p.Result().Calibrated);
        const ChartCalibration& fitted = *p.page.Session().Calibration();
        QVERIFY(std::abs(fitted.Scale - 430.0) < 1.0);
        QVERIFY(SkySeparation(fitted.Centre, sample.Centre) < 0.05);
        QVERIFY(QFile::exists(p.Path(QStringLiteral("chart.cal"))));

        // Two stars are too few: refused in the box, the calibration kept.
        p.page.Calibration->StarList->setCurrentRow(0);
        p.Press(p.page.Calibration->RemoveStar);
        p.page.Calibration->StarList->setCurrentRow(0);
        p.Press(p.page.Calibration->RemoveStar);
        QCOMPARE(p.page.Calibration->StarList->count(), 2);
        // The fit button may lie below the tab's visible part; Space on it is the keyboard's way.
        p.page.Calibration->FitStars->setFocus();
        QTest::keyClick(p.page.Calibration->FitStars, Qt::Key_Space);
        QCOMPARE(p.ui.Errors.size(), 1);
        QVERIFY(p.Result().Calibrated);
    }

    void catalogueStarsSitOnTheChartsOwnDots() {
        Page p;
        QVERIFY(p.Start(false));
        QVERIFY(WriteBytes(p.Path(QStringLiteral("chart.cal")), SampleCalibrationAtItsPixel));
        p.OpenChart();
        QVERIFY(p.Result().Calibrated);
        QVERIFY(p.page.Chart->Scene().Catalogue.empty());
        p.page.CatalogueStars->setChecked(true);
        const std::vector<CatalogueMark> marks = p.page.Chart->Scene().Catalogue;
        QVERIFY(marks.size() > 20);
        // The chart's own dots, found in the picture itself.
        const std::vector<StarDot> dots = FindStarDots(QImage(p.Path(QStringLiteral("chart.bmp"))));
        // Every catalogue star the chart could have drawn, to leave out those that share a blot.
        const std::vector<ChartStar> all =
            BrightStars().OnChart(*p.page.Session().Calibration(), p.page.Session().Size(), 6.5);
        const auto alone = [&](ChartPoint at) {
            return std::count_if(all.begin(), all.end(), [&](const ChartStar& star) {
                       return std::hypot(star.Pixel.X - at.X, star.Pixel.Y - at.Y) < 4.0;
                   }) == 1;
        };
        int bright = 0;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            QVERIFY(marks[i].Magnitude <= 5.0);
            QCOMPARE(marks[i].Label.isEmpty(), i >= 8);
            if (marks[i].Magnitude > 3.5 || !alone(marks[i].Pixel)) {
                continue;
            }
            const double miss = NearestDot(dots, marks[i].Pixel).second;
            QVERIFY2(miss < 0.5, qPrintable(QStringLiteral("%1 at %2, %3: %4 px")
                                                .arg(i)
                                                .arg(marks[i].Pixel.X)
                                                .arg(marks[i].Pixel.Y)
                                                .arg(miss)));
            ++bright;
        }
        QVERIFY2(bright >= 20, qPrintable(QString::number(bright)));
        // The brightest star's ring is in the saved picture, and nothing of it without the switch.
        const QImage with = RenderNight(p.page.Chart->Scene());
        p.page.CatalogueStars->setChecked(false);
        const QImage without = RenderNight(p.page.Chart->Scene());
        const double radius = 4.0 + std::clamp(5.0 - marks.front().Magnitude, 0.0, 6.0);
        const QPointF ring(marks.front().Pixel.X + 0.5 + radius, marks.front().Pixel.Y + 0.5);
        QVERIFY(Pixel(with, ring) != Pixel(without, ring));

        // A fainter limit, typed with a comma, draws fewer stars; a bad one is refused by name.
        p.page.CatalogueStars->setChecked(true);
        p.page.FaintestStar->setText(QStringLiteral("3,5"));
        emit p.page.FaintestStar->editingFinished();
        const std::vector<CatalogueMark>& fewer = p.page.Chart->Scene().Catalogue;
        QVERIFY(!fewer.empty() && fewer.size() < marks.size());
        QVERIFY(std::all_of(fewer.begin(), fewer.end(),
                            [](const CatalogueMark& m) { return m.Magnitude <= 3.5; }));
        QVERIFY(p.ui.Errors.isEmpty());
        p.page.FaintestStar->setText(QStringLiteral("ярко"));
        emit p.page.FaintestStar->editingFinished();
        QCOMPARE(p.ui.Errors.size(), 1);
        QVERIFY2(p.ui.Errors.first().contains(QStringLiteral("Звёзды каталога до величины")),
                 qPrintable(p.ui.Errors.first()));
    }

    void clickedStarsRecoverAMadeChartsCalibration() {
        Page p;
        QVERIFY(p.Start(false));
        const ChartPlan plan = MadePlan();
        const QImage picture = RenderChartPicture(plan);
        QVERIFY(p.ShowMadeChart(picture));
        QVERIFY(!p.Result().Calibrated);
        p.ShowCalibration();
        p.page.Calibration->PickStars->setChecked(true);
        const std::vector<StarDot> dots = FindStarDots(picture);
        const ChartSize size = plan.Request.Size;

        // The brightest stars with a Bayer letter, each alone on its dot and away from the edges.
        std::vector<const PlannedStar*> named;
        for (const PlannedStar& star : plan.Stars) {
            const auto [dot, miss] = NearestDot(dots, star.Pixel);
            if (star.Entry->Bayer != GreekLetter::None && miss < 0.5 && star.Pixel.X > 40 &&
                star.Pixel.Y > 40 && star.Pixel.X < size.Width - 40 &&
                star.Pixel.Y < size.Height - 40) {
                named.push_back(&star);
            }
        }
        std::sort(named.begin(), named.end(), [](const PlannedStar* a, const PlannedStar* b) {
            return a->Entry->Magnitude < b->Entry->Magnitude;
        });
        // Three far apart, then a fourth for the proposal.
        std::vector<const PlannedStar*> picks;
        for (const PlannedStar* star : named) {
            const bool apart = std::all_of(picks.begin(), picks.end(), [&](const PlannedStar* o) {
                return std::hypot(o->Pixel.X - star->Pixel.X, o->Pixel.Y - star->Pixel.Y) > 250;
            });
            if (apart && picks.size() < 4) {
                picks.push_back(star);
            }
        }
        QCOMPARE(picks.size(), std::size_t{4});

        // Without a calibration, each star is named by its designation; Enter adds it.
        for (int i = 0; i < 3; ++i) {
            p.ClickChart(picks[i]->Pixel);
            QVERIFY(p.page.Calibration->Proposal->text().isEmpty());
            QCOMPARE(QApplication::focusWidget(), p.page.Calibration->StarName);
            // Greek letters come from the keyboard's layout, not as Latin-1 key events.
            p.page.Calibration->StarName->setText(FromUtf8(FormatDesignation(*picks[i]->Entry)));
            QTest::keyClick(p.page.Calibration->StarName, Qt::Key_Return);
            QVERIFY2(p.ui.Errors.isEmpty(), qPrintable(p.ui.Errors.join(QLatin1Char('\n'))));
            QCOMPARE(p.page.Calibration->StarList->count(), i + 1);
        }
        p.Press(p.page.Calibration->FitStars);
        QVERIFY2(p.ui.Errors.isEmpty(), qPrintable(p.ui.Errors.join(QLatin1Char('\n'))));
        QVERIFY(p.Result().Calibrated);
        const double three =
            LargestDisagreement(plan.Calibration, *p.page.Session().Calibration(), size);
        qInfo("three named stars: the fit is off by %.3f px at most", three);
        QVERIFY2(three < 0.1, qPrintable(QString::number(three)));

        // With the calibration, a click proposes the star itself; Enter accepts it as proposed.
        p.ClickChart(picks[3]->Pixel);
        QCOMPARE(p.page.Calibration->Proposal->text(), FromUtf8(DescribeStar(*picks[3]->Entry)));
        QCOMPARE(QApplication::focusWidget(), p.page.Calibration->StarRa);
        QTest::keyClick(p.page.Calibration->StarRa, Qt::Key_Return);
        QCOMPARE(p.page.Calibration->StarList->count(), 4);
        QVERIFY(SkySeparation(p.page.Session().Stars().back().Sky, picks[3]->Entry->Sky) < 1e-6);
        p.Press(p.page.Calibration->FitStars);
        QVERIFY(p.ui.Errors.isEmpty());
        const double four =
            LargestDisagreement(plan.Calibration, *p.page.Session().Calibration(), size);
        qInfo("four stars: the fit is off by %.3f px at most", four);
        QVERIFY2(four < 0.1, qPrintable(QString::number(four)));

        // A designation the catalogue lacks is refused by name.
        p.page.Calibration->StarName->setText(QStringLiteral("ω Xyz"));
        QTest::keyClick(p.page.Calibration->StarName, Qt::Key_Return);
        QCOMPARE(p.ui.Errors.size(), 1);
        QVERIFY2(p.ui.Errors.first().contains(QStringLiteral("ω Xyz")),
                 qPrintable(p.ui.Errors.first()));
    }

    void refiningOverTheChartsDotsFindsItsCalibration() {
        Page p;
        QVERIFY(p.Start(false));
        const ChartPlan plan = MadePlan();
        QVERIFY(p.ShowMadeChart(RenderChartPicture(plan)));
        p.ShowCalibration();
        // Rough: 2° off in the centre, 3 % in scale, 2° in rotation.
        const ChartCalibration& truth = plan.Calibration;
        CalibrationPanel& c = *p.page.Calibration;
        c.CentreRa->setText(QString::number(truth.Centre.Ra + 2.0));
        c.CentreDec->setText(QString::number(truth.Centre.Dec - 1.0));
        c.Scale->setText(QString::number(truth.Scale * 1.03));
        c.Rotation->setText(QStringLiteral("2"));
        QTest::mouseClick(c.ApplyCalibration, Qt::LeftButton);
        QVERIFY(p.Result().Calibrated);
        QVERIFY(LargestDisagreement(truth, *p.page.Session().Calibration(), plan.Request.Size) >
                10.0);
        p.Press(c.RefineStars);
        QVERIFY2(p.ui.Errors.isEmpty(), qPrintable(p.ui.Errors.join(QLatin1Char('\n'))));
        QVERIFY2(c.Residual->text().startsWith(QStringLiteral("Уточнено по звёздам карты")),
                 qPrintable(c.Residual->text()));
        const double off =
            LargestDisagreement(truth, *p.page.Session().Calibration(), plan.Request.Size);
        qInfo("refined over the dots: off by %.3f px at most; %s", off,
              qPrintable(c.Residual->text()));
        QVERIFY2(off < 0.1, qPrintable(QString::number(off)));
        QVERIFY(QFile::exists(p.Path(QStringLiteral("made.cal"))));

        // A picture with no star dots: refused in words, the calibration kept.
        const ChartCalibration kept = *p.page.Session().Calibration();
        QImage plain(900, 640, QImage::Format_RGB32);
        plain.fill(QColor(20, 20, 40));
        QVERIFY(p.ShowMadeChart(plain));
        QVERIFY(p.page.Session().Calibration());
        p.Press(c.RefineStars);
        QCOMPARE(p.ui.Errors.size(), 1);
        QVERIFY2(p.ui.Errors.first().startsWith(QStringLiteral("На рисунке нет звёзд-точек")),
                 qPrintable(p.ui.Errors.first()));
        QCOMPARE(p.page.Session().Calibration()->Scale, kept.Scale);
    }

    void newChartWritesItsThreeFiles() {
        ScriptedInteraction ui;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        AnalysisPage page{ui};
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto fill = [](const QString& width) {
            return [width](QDialog& dialog) {
                auto& form = dynamic_cast<NewChartDialog&>(dialog);
                form.CentreRa->setText(QStringLiteral("3h24,3m"));
                form.CentreDec->setText(QStringLiteral("+49°51'"));
                form.PixelsPerDegree->setText(QStringLiteral("10"));
                form.ChartWidth->setText(width);
                form.ChartHeight->setText(QStringLiteral("480"));
                form.Limit->setText(QStringLiteral("5,5"));
                form.PaperSize->setCurrentIndex(1);
                return true;
            };
        };
        // A width the chart cannot have is refused by its field's name before any file is asked.
        ui.QueueDialog(fill(QStringLiteral("50")));
        QTest::mouseClick(page.NewChartFirst, Qt::LeftButton);
        QCOMPARE(ui.Errors.size(), 1);
        QVERIFY2(ui.Errors.first().contains(QStringLiteral("Ширина карты")),
                 qPrintable(ui.Errors.first()));
        QCOMPARE(ui.FileDialogsShown, 0);
        QCOMPARE(page.NewChartForm->ChartWidth->text(), QStringLiteral("50"));

        ui.QueueDialog(fill(QStringLiteral("640")));
        ui.QueueFile(dir.filePath(QStringLiteral("perseus")));
        QTest::mouseClick(page.NewChartFirst, Qt::LeftButton);
        QCOMPARE(ui.Errors.size(), 1);
        QCOMPARE(ui.Messages.size(), 1);
        // Offered a name by its centre, 51.1° and +49.9°; the next one beside the chart made.
        QCOMPARE(ui.LastOffered, QStringLiteral("chart-ra051-dec+50.bmp"));
        ui.QueueDialog(fill(QStringLiteral("640")));
        ui.QueueFile(std::nullopt);
        QTest::mouseClick(page.NewChartFirst, Qt::LeftButton);
        QCOMPARE(ui.LastOffered, dir.filePath(QStringLiteral("chart-ra051-dec+50.bmp")));
        QCOMPARE(ui.Messages.size(), 1);
        for (const char* ending : {".bmp", ".cal", ".pdf"}) {
            const QString file = dir.filePath(QStringLiteral("perseus") + QLatin1String(ending));
            QVERIFY2(QFile::exists(file), qPrintable(file));
            QVERIFY2(ui.Messages.first().contains(file), qPrintable(ui.Messages.first()));
        }
        QCOMPARE(QImage(dir.filePath(QStringLiteral("perseus.bmp"))).size(), QSize(640, 480));
        // The calibration read back puts Mirfak, at the typed centre, in the chart's middle, and
        // one degree from it ten pixels away.
        const ChartCalibration read =
            ReadCalibration(ToPath(dir.filePath(QStringLiteral("perseus.cal"))));
        const ChartSize size{640, 480};
        const Star& mirfak = BrightStars().Identify("α Per");
        const std::optional<ChartPoint> at = SkyToPixel(read, size, mirfak.Sky);
        QVERIFY(at && std::hypot(at->X - 319.5, at->Y - 239.5) < 1.0);
        const std::optional<ChartPoint> north =
            SkyToPixel(read, size, {read.Centre.Ra, read.Centre.Dec + 1.0});
        QVERIFY(north && std::abs(std::hypot(north->X - 319.5, north->Y - 239.5) - 10.0) < 0.01);
        QVERIFY(north->Y < 239.5);
    }

    void zoomKeepsTrailsOnePixelWide() {
        Page p;
        QVERIFY(p.Start(true));
        p.page.Extensions->setChecked(false);
        QSignalSpy zoomed(p.page.Chart, &ChartView::ZoomChanged);
        p.page.Chart->setFocus();
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(p.page.Chart, Qt::Key_Plus, Qt::ControlModifier);
        }
        QVERIFY(p.page.Chart->Zoom() > 2.0);
        QCOMPARE(zoomed.size(), 4);
        const std::optional<QColor> perseid = p.page.ShowerColour("PER");
        int checked = 0;
        for (const MeteorRow& row : p.Result().Rows) {
            if (!row.Match || row.Match->Code != "PER" || *row.Length < 8.0) {
                continue;
            }
            const MeteorRecord& r = row.Record;
            p.page.Chart->EnsureVisible({Middle(r).x(), Middle(r).y()});
            const QImage shown = p.page.Chart->Grab();
            const QPointF at = p.page.Chart->Placement().ToDevice({Middle(r).x(), Middle(r).y()});
            const int width =
                WidthAcross(shown, at, QPointF(r.EndX - r.StartX, r.EndY - r.StartY), *perseid);
            QVERIFY2(width <= 1,
                     qPrintable(QStringLiteral("slot %1: %2 px").arg(row.Slot).arg(width)));
            checked += width == 1 ? 1 : 0;
        }
        QVERIFY(checked >= 3);
        QTest::keyClick(p.page.Chart, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(p.page.Chart->FitsWindow());
    }

    void reducedChartFollowsItsPictureAndZoom() {
        // Below 100 % the chart is reduced once per zoom: a new picture or zoom must not show the
        // reduction of the last one.
        Page p;
        QVERIFY(p.Start(true));
        const auto cornerColour = [&p] {
            const QImage shown = p.page.Chart->Grab();
            return QColor(shown.pixel(Cell(p.page.Chart->Placement().ToDevice({3.0, 3.0}))));
        };
        const auto outside = [&p] {
            const ChartPlacement& placement = p.page.Chart->Placement();
            return Cell(placement.ToDevice({641.0 + 4.0 / placement.Zoom, 3.0}));
        };
        QVERIFY(p.ShowMadeChart(ChartImage(QColor(200, 30, 30))));
        p.page.Chart->SetZoom(0.5, {});
        QCOMPARE(cornerColour(), QColor(200, 30, 30));
        QVERIFY(p.ShowMadeChart(ChartImage(QColor(30, 30, 200))));
        QCOMPARE(cornerColour(), QColor(30, 30, 200));
        p.page.Chart->SetZoom(0.25, {});
        QCOMPARE(cornerColour(), QColor(30, 30, 200));
        const QImage shown = p.page.Chart->Grab();
        QVERIFY(QColor(shown.pixel(outside())) != QColor(30, 30, 200));
    }

    void eventLoopStaysFreeWhileTheAnalysisRuns() {
        // A large scanned chart and a season's 1024 trails, three quarters of them flying away
        // from one point, with the map on: the analysis runs beside the event loop, which a timer
        // every 2 ms watches. The longest wait is reported, not judged: it depends on the machine.
        ViewerWindow w;
        QVERIFY(w.Start());
        QVERIFY(WriteChart(w.Path(QStringLiteral("chart.bmp")), ChartGrey, {4000, 3000}));
        QVERIFY(WriteBytes(w.Path(QStringLiteral("chart.cal")),
                           "centre 40 50\nscale 3460\nrotation 0\neast left\n"));
        std::mt19937 random(11);
        std::uniform_real_distribution<double> across(0.0, 3999.0);
        std::uniform_real_distribution<double> down(0.0, 2999.0);
        std::uniform_real_distribution<double> turn(0.0, 2.0 * std::numbers::pi);
        std::vector<MeteorRecord> records;
        for (int i = 0; i < 1024; ++i) {
            const double x = across(random);
            const double y = down(random);
            const double angle = i % 4 == 3 ? turn(random) : std::atan2(y - 1100.0, x - 1800.0);
            records.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                               static_cast<std::int32_t>(x + 300.0 * std::cos(angle)),
                               static_cast<std::int32_t>(y + 300.0 * std::sin(angle)), 1 + i % 24,
                               8, 2025});
        }
        w.Open(w.Path(QStringLiteral("chart.bmp")));
        QVERIFY(w.OpenData(records, QColor(255, 0, 255)));
        w.ShowPage(2);
        AnalysisPage& page = *w.form.AnalysisPage1;
        // Waited for in an event loop that never sleeps: QTest::qWaitFor sleeps 10 ms between its
        // looks, and the probe would time its sleeps. A season's analysis takes the sanitizer
        // build minutes.
        const auto settled = [&page] {
            QEventLoop loop;
            QTimer look;
            look.setInterval(1);
            connect(&look, &QTimer::timeout, &loop, [&] {
                if (!page.IsBusy()) {
                    loop.quit();
                }
            });
            QTimer::singleShot(600000, &loop, [&loop] { loop.exit(1); });
            look.start();
            return loop.exec() == 0;
        };
        QVERIFY(settled());

        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer probe;
        probe.setInterval(2);
        connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        probe.start();
        // Each change is made by a call of its own here; what that call costs is the viewer's
        // redraw, measured apart.
        qint64 handlers = 0;
        const auto change = [&](const auto& act) {
            const qint64 before = clock.nsecsElapsed();
            act();
            const qint64 after = clock.nsecsElapsed();
            handlers = std::max(handlers, after - before);
            last = after;
            return settled();
        };
        QVERIFY(change([&] { page.RadiantMapSwitch->setChecked(true); }));
        // Each end of the range moved once: a few days' trails leave it.
        QVERIFY(change([&] { w.form.TrackBar1->SetPosition(w.form.TrackBar1->Position() + 20); }));
        QVERIFY(change([&] { w.form.TrackBar2->SetPosition(w.form.TrackBar2->Position() - 20); }));
        probe.stop();
        QVERIFY(!page.Session().Result().Map.Empty());
        QVERIFY(w.ui.Errors.isEmpty() && w.ui.Messages.isEmpty());
        qInfo(
            "4000x3000 chart, 1024 trails, map on: the longest wait of the event loop while "
            "the analysis ran was %.1f ms (the change's own call, at most %.1f ms)",
            static_cast<double>(longest) / 1e6, static_cast<double>(handlers) / 1e6);
    }

    void secondNightNeverShowsTheFirstsAnswer() {
        NightWindow w;
        QVERIFY(w.OpenNight());
        w.ShowPage(2);
        QVERIFY(Settled(w.Page()));
        QVERIFY(w.Page().Session().Result().HasFoundRadiant());
        // A meteor of the first night selected.
        w.Page().Table->selectRow(0);
        QVERIFY(w.Page().SelectedSlot() != 0);

        // The second night, a real one, opened on the viewer page as the observer opens it.
        const QString night = QStringLiteral(TRAILVANE_FIXTURES "/real/real-gmn-orionids-2022/");
        const QString chart = w.Path(QStringLiteral("orionids.bmp"));
        QVERIFY(QFile::copy(night + QStringLiteral("real-gmn-orionids-2022-chart.bmp"), chart));
        QVERIFY(QFile::copy(night + QStringLiteral("real-gmn-orionids-2022-chart.cal"),
                            w.Path(QStringLiteral("orionids.cal"))));
        w.ShowPage(1);
        w.Open(chart);
        const QSize size = QImage(chart).size();
        // The chart alone: the first night's answer and selection went with its chart.
        const auto shownResult = [&w] { return w.Page().Chart->Scene().Result; };
        QVERIFY(shownResult() == nullptr);
        QVERIFY(!w.Page().Session().HasResult());
        QCOMPARE(w.Page().SelectedSlot(), 0);
        QVERIFY(w.Page().Table->selectionModel()->selectedRows().isEmpty());
        QVERIFY(!w.Page().Summary->text().contains(QStringLiteral("Найден")));

        w.Open(night + QStringLiteral("real-gmn-orionids-2022.tvd"), QColor(255, 0, 255));
        QVERIFY(w.ui.Errors.isEmpty());
        // Its analysis starts with the file, not when the page is shown.
        QVERIFY(w.Page().IsBusy() || w.Page().Session().HasResult());
        QVERIFY(Settled(w.Page()));
        // Shown, the page has the second night's own answer at once, on its own chart.
        w.ShowPage(2);
        const AnalysisResult* shown = shownResult();
        QVERIFY(shown != nullptr);
        QCOMPARE(shown->Size.Width, size.width());
        QCOMPARE(shown->Size.Height, size.height());
        QCOMPARE(static_cast<int>(shown->Rows.size()) + shown->ZeroLength,
                 static_cast<int>(w.form.State().Loaded.Records().size()));
        QCOMPARE(w.Page().Chart->Scene().Chart->size(), size);
        QVERIFY(!w.Page().Summary->text().contains(QStringLiteral("Анализ…")));
        QCOMPARE(w.Page().SelectedSlot(), 0);
        QVERIFY(w.ui.Errors.isEmpty() && w.ui.Messages.isEmpty());
    }

    void oneSelectionAtATime() {
        Page p;
        QVERIFY(p.Start(true));
        const AnalysisResult& result = p.Result();
        QVERIFY(!result.Radiants.empty());
        p.page.SideTabs->setCurrentIndex(2);
        p.page.Radiants->Table->selectRow(0);
        QCOMPARE(p.page.Chart->Scene().SelectedRadiant, 0);
        // A meteor chosen after the radiant lets go of the radiant's highlight.
        p.page.SideTabs->setCurrentIndex(0);
        p.page.Table->selectRow(p.ViewRow(result.Rows.front().Slot));
        QCOMPARE(p.page.Chart->Scene().SelectedRadiant, -1);
        QVERIFY(p.page.Radiants->Table->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(p.page.SelectedSlot(), result.Rows.front().Slot);
        // And the other way round.
        p.page.SideTabs->setCurrentIndex(2);
        p.page.Radiants->Table->selectRow(0);
        QCOMPARE(p.page.Chart->Scene().SelectedRadiant, 0);
        QCOMPARE(p.page.SelectedSlot(), 0);
        QCOMPARE(p.page.Chart->Scene().SelectedRow, -1);
        QVERIFY(p.page.Table->selectionModel()->selectedRows().isEmpty());

        // Another data file: a new night starts with nothing selected.
        p.page.SideTabs->setCurrentIndex(0);
        p.page.Table->selectRow(p.ViewRow(result.Rows.front().Slot));
        p.page.SetTrails(support::Numbered(p.records, Aug11To13),
                         AnalysisPage::TrailsChange::NewNight);
        QVERIFY(Settled(p.page));
        QCOMPARE(p.page.SelectedSlot(), 0);
        QCOMPARE(p.page.Chart->Scene().SelectedRadiant, -1);
        QVERIFY(p.page.Table->selectionModel()->selectedRows().isEmpty());
        // Another range of the same night keeps the meteor chosen.
        p.page.Table->selectRow(p.ViewRow(result.Rows.front().Slot));
        const int slot = p.page.SelectedSlot();
        p.page.SetTrails(support::Numbered(p.records, [](const MeteorRecord& r) {
            return r.Month == 8 && r.Day >= 10 && r.Day <= 13;
        }));
        QVERIFY(Settled(p.page));
        QCOMPARE(p.page.SelectedSlot(), slot);
    }

    void savedPictureShowsShowerColoursUnlessAskedForTheSelection() {
        Page p;
        QVERIFY(p.Start(true));
        const AnalysisResult& result = p.Result();
        const std::optional<QColor> perseid = p.page.ShowerColour("PER");
        QVERIFY(perseid.has_value());
        // A Perseid's radiant highlighted, then one Perseid meteor.
        p.page.SideTabs->setCurrentIndex(2);
        p.page.Radiants->Table->selectRow(0);
        const auto longestPerseid = std::max_element(
            result.Rows.begin(), result.Rows.end(), [](const MeteorRow& a, const MeteorRow& b) {
                const auto length = [](const MeteorRow& r) {
                    return r.Match && r.Match->Code == "PER" ? *r.Length : 0.0;
                };
                return length(a) < length(b);
            });
        p.page.SideTabs->setCurrentIndex(0);
        p.page.Table->selectRow(p.ViewRow(longestPerseid->Slot));
        const auto save = [&p](const QString& name) {
            p.ui.QueueFile(p.Path(name));
            QTest::mouseClick(p.page.SaveFigure, Qt::LeftButton);
            return QImage(p.Path(name), "PNG");
        };
        // Unasked, every Perseid in the showers' colour, the chosen one too.
        QVERIFY(!p.page.FigureSelection->isChecked());
        const QImage plain = save(QStringLiteral("plain.png"));
        int perseids = 0;
        int coloured = 0;
        for (const MeteorRow& row : result.Rows) {
            if (row.Match && row.Match->Code == "PER") {
                ++perseids;
                coloured += DrawnIn(plain, row.Record, *perseid) ? 1 : 0;
            }
        }
        QVERIFY2(coloured >= perseids * 3 / 4, qPrintable(QString::number(coloured)));
        QVERIFY(DrawnIn(plain, longestPerseid->Record, *perseid));
        QVERIFY(!DrawnIn(plain, longestPerseid->Record, SelectedColour));
        // Asked, the chosen meteor alone is white.
        p.page.FigureSelection->setChecked(true);
        const QImage marked = save(QStringLiteral("marked.png"));
        QVERIFY(DrawnIn(marked, longestPerseid->Record, SelectedColour));
        int white = 0;
        for (const MeteorRow& row : result.Rows) {
            white += DrawnIn(marked, row.Record, SelectedColour) ? 1 : 0;
        }
        QCOMPARE(white, 1);
        QVERIFY(p.ui.Errors.isEmpty());
    }

    void radiantThatDoesNotStandOutSaysSo() {
        Page p;
        QVERIFY(p.Start(true));
        // 10-20 August: the Perseids, then a peak that does not stand out. (With the first days
        // of August the Southern δ-Aquariids' ten trails come in and pass their own test.)
        p.page.SetTrails(support::Numbered(p.records, [](const MeteorRecord& r) {
            return r.Month == 8 && r.Day >= 10 && r.Day <= 20;
        }));
        const AnalysisResult& result = p.Result();
        QCOMPARE(static_cast<std::size_t>(p.page.Radiants->Table->rowCount()),
                 result.Radiants.size());
        int quiet = 0;
        for (std::size_t k = 0; k < result.Radiants.size(); ++k) {
            const bool significant = result.Radiants[k].Solution.Significant;
            const int row = static_cast<int>(k);
            const QTableWidgetItem* chance = p.page.Radiants->Table->item(row, 5);
            const QString spoken =
                p.page.Radiants->Table->item(row, 0)->data(Qt::AccessibleTextRole).toString();
            QCOMPARE(chance->text().contains(QStringLiteral("не выделяется")), !significant);
            QCOMPARE(spoken.contains(QStringLiteral("не выделяется")), !significant);
            QVERIFY2(spoken.contains(QStringLiteral("следам")), qPrintable(spoken));
            quiet += significant ? 0 : 1;
        }
        // The search stops at the first peak that does not stand out, listed last.
        QCOMPARE(quiet, 1);
        QVERIFY(!result.Radiants.back().Solution.Significant);
        QVERIFY(result.Radiants.front().Solution.Significant);
    }

    void everyFieldAndColumnSaysItsUnit() {
        Page p;
        QVERIFY(p.Start(true));
        // Every field a value is typed into, on the page and in "Новая карта…", has a tooltip.
        QList<QLineEdit*> fields = p.page.findChildren<QLineEdit*>();
        fields += p.page.NewChartForm->findChildren<QLineEdit*>();
        QVERIFY(fields.size() >= 15);
        for (const QLineEdit* field : fields) {
            QVERIFY2(!field->toolTip().isEmpty(), qPrintable(field->accessibleName()));
        }
        // Every column heading of both tables, too.
        for (const QAbstractItemView* table : std::initializer_list<const QAbstractItemView*>{
                 p.page.Table, p.page.Radiants->Table}) {
            const QAbstractItemModel* model = table->model();
            for (int column = 0; column < model->columnCount(); ++column) {
                QVERIFY2(!model->headerData(column, Qt::Horizontal, Qt::ToolTipRole)
                              .toString()
                              .isEmpty(),
                         qPrintable(model->headerData(column, Qt::Horizontal).toString()));
            }
        }
        // A heading is never cut off, a row selected or not: each section is as wide as Qt's
        // style needs to draw its text whole, in the font the heading is drawn in then.
        p.page.SideTabs->setCurrentIndex(2);
        p.page.Radiants->Table->selectRow(0);
        p.page.Table->selectRow(0);
        for (QTableView* table : {p.page.Table, static_cast<QTableView*>(p.page.Radiants->Table)}) {
            p.page.SideTabs->setCurrentWidget(table);
            QHeaderView* header = table->horizontalHeader();
            QVERIFY(!header->highlightSections());
            for (int column = 0; column < header->count(); ++column) {
                const QString text = table->model()->headerData(column, Qt::Horizontal).toString();
                // The tab just shown lays its table out at the next turn of the event loop.
                QTRY_VERIFY2_WITH_TIMEOUT(
                    header->sectionSize(column) >= header->sectionSizeHint(column),
                    qPrintable(text + QStringLiteral(" in ") + table->accessibleName() +
                               QStringLiteral(": %1 px of %2")
                                   .arg(header->sectionSize(column))
                                   .arg(header->sectionSizeHint(column))),
                    2000);
            }
        }
    }

    void newChartOpensAtTheChartInView() {
        Page p;
        QVERIFY(p.Start(true));
        QString ra;
        QString dec;
        QString scale;
        QString width;
        p.ui.QueueDialog([&](QDialog& dialog) {
            auto& form = dynamic_cast<NewChartDialog&>(dialog);
            ra = form.CentreRa->text();
            dec = form.CentreDec->text();
            scale = form.PixelsPerDegree->text();
            width = form.ChartWidth->text();
            return false;
        });
        QTest::mouseClick(p.page.NewChart, Qt::LeftButton);
        QVERIFY(p.ui.Errors.isEmpty());
        // The sample chart's middle, where its calibration puts 40°, +50°, at 430 pixels per
        // tangent unit: 7,5 pixels per degree.
        const double typedRa = ParseRightAscension(ra.toStdString(), "α");
        const double typedDec = ParseDeclination(dec.toStdString(), "δ");
        QVERIFY2(SkySeparation({typedRa, typedDec}, {40.0, 50.0}) < 0.1,
                 qPrintable(ra + QLatin1Char(' ') + dec));
        QCOMPARE(scale, QStringLiteral("7,5"));
        QCOMPARE(width, QStringLiteral("641"));
    }

    void radiantMapScaleSaysItsValues() {
        Page p;
        QVERIFY(p.Start(true));
        p.page.RadiantMapSwitch->setChecked(true);
        const AnalysisResult& result = p.Result();
        QVERIFY(!result.Map.Empty());
        const QString peak = QString::fromStdString(DecimalText(result.Map.Peak, 1));
        QVERIFY2(p.page.Radiants->MapScale->accessibleDescription().startsWith(
                     QStringLiteral("От 0 до ") + peak),
                 qPrintable(p.page.Radiants->MapScale->accessibleDescription()));
        QVERIFY(!p.page.Radiants->MapScale->toolTip().isEmpty());
        // The scale beside the chart is wider than its bar: the values stand at its ends.
        QVERIFY(p.page.Radiants->MapScale->pixmap().width() > ScaleBarWidth + 20);
        // The saved picture carries the scale in its bottom-right corner: viridis' two ends.
        const QImage saved = RenderNight(p.page.Chart->Scene());
        const auto has = [&saved](QColor colour) {
            for (int y = saved.height() - 40; y < saved.height(); ++y) {
                for (int x = saved.width() - 200; x < saved.width(); ++x) {
                    const QColor c = saved.pixelColor(x, y);
                    if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                            std::abs(c.blue() - colour.blue()) <
                        12) {
                        return true;
                    }
                }
            }
            return false;
        };
        const Rgb low = Viridis(0.0);
        const Rgb high = Viridis(1.0);
        QVERIFY(has(QColor(low.R, low.G, low.B)));
        QVERIFY(has(QColor(high.R, high.G, high.B)));
    }

    void nothingLoadedOffersTheViewer() {
        ScriptedInteraction ui;
        AnalysisPage page(ui);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.Stack->currentIndex(), 0);
        QVERIFY(
            page.EmptyLine->text().contains(QStringLiteral("не открыты карта и файл метеоров")));
        QSignalSpy asked(&page, &AnalysisPage::ViewerRequested);
        QTest::mouseClick(page.ToViewer, Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
    }
};

QTEST_MAIN(AnalysisTest)
#include "tst_analysis.moc"
