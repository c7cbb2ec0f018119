// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "analysis/AnalysisSession.h"
#include "analysis_ui/NightPainter.h"
#include "model/MeteorRecord.h"
#include "parallel/BackgroundPool.h"
#include "picture/ChartPicture.h"
#include "platform/Interaction.h"
#include "sky/StarDots.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace trailvane {

// An answer of the analysis with the map's cells already drawn: both are made off the GUI thread,
// which only shows them.
struct PageAnswer {
    AnalysisResult Result;
    QImage MapCells;  // a pixel a cell (MapCellsImage); null without a map
};

class CalibrationPanel;
class ChartView;
class MeteorTableModel;
class NewChartDialog;
class RadiantsPanel;

// The "Анализ" page: the radiant of the trails the viewer page shows, each meteor's shower, the
// chart's calibration, and the picture and table saved from them. It owns its logic, an
// AnalysisSession, and is fed by the window with the viewer's chart and trails in range; it lays
// itself out to any size.
class AnalysisPage : public QWidget {
    Q_OBJECT

public:
    explicit AnalysisPage(Interaction& ui, QWidget* parent = nullptr);
    ~AnalysisPage() override;

    // The viewer's chart as opened: a new night, whose analysis starts at once, shown or not;
    // the last night's answer and selection go. Reads the calibration beside it; one that cannot
    // be read is shown in the error box and the chart is taken as uncalibrated.
    void SetChart(const std::filesystem::path& chart, const QImage& picture);
    // What the trails handed over are: another range of the night in view, or a data file just
    // opened, a new night whose last answer and selection go at once.
    enum class TrailsChange { Range, NewNight };
    // The viewer's records in range, with their slots: what is analysed, at once, shown or not.
    void SetTrails(std::span<const NumberedRecord> inRange,
                   TrailsChange change = TrailsChange::Range);

    // Analyses again now, shown or not. The analysis runs off the GUI thread; a request made
    // while one runs is served when it ends, with the trails as they are then, so the newest
    // range wins and no input waits.
    void Recompute();
    // True while an analysis runs or waits to run; the result shown is the last one finished.
    bool IsBusy() const { return m_running || m_pending; }

    const AnalysisSession& Session() const { return m_session; }
    // The colour a shower's trails are drawn in now, when it has any.
    std::optional<QColor> ShowerColour(const std::string& code) const;
    // The row of the table's model showing the meteor of this slot, or -1.
    int ModelRowOfSlot(int slot) const;
    // The selected meteor's slot, or 0.
    int SelectedSlot() const;

    // Asks where to save, first offering the chart's name with `ending` beside the chart; empty
    // when the user cancels.
    std::optional<std::filesystem::path> ChooseSaveName(TFileDialog& dialog, const QString& ending);

    // Handlers, run to completion under the error box.
    void SaveFigureClick();
    void SaveTableClick();
    void MapSwitchChanged();
    void ChartClick(QPointF device, ChartPoint pixel);
    void FaintestStarChanged();
    void RefineStarsClick();
    // Asks for a chart of the sky and a name for it, and writes its BMP, calibration and PDF.
    void NewChartClick();

    // Controls, named as in the accessibility tree.
    QStackedWidget* Stack = nullptr;
    QLabel* EmptyLine = nullptr;
    QPushButton* ToViewer = nullptr;
    QPushButton* NewChartFirst = nullptr;  // "Новая карта…" while nothing is open
    ChartView* Chart = nullptr;
    QLabel* Summary = nullptr;
    QLabel* Legend = nullptr;  // the colour, code, name and count of each shower, beside the chart
    QCheckBox* Extensions = nullptr;
    QCheckBox* ShowerRadiants = nullptr;
    QCheckBox* RadiantMapSwitch = nullptr;  // "Карта радиантов"
    QCheckBox* CatalogueStars = nullptr;    // the catalogue's stars through the calibration
    QLineEdit* FaintestStar = nullptr;      // down to this magnitude
    QPushButton* ZoomOutButton = nullptr;
    QPushButton* ZoomInButton = nullptr;
    QPushButton* FitButton = nullptr;
    QLabel* ZoomLabel = nullptr;
    QPushButton* SaveFigure = nullptr;
    QCheckBox* FigureSelection = nullptr;  // the saved picture keeps the selection's highlight
    QPushButton* SaveTable = nullptr;
    QPushButton* NewChart = nullptr;
    QTabWidget* SideTabs = nullptr;
    QTableView* Table = nullptr;
    RadiantsPanel* Radiants = nullptr;  // the "Радианты" tab, and the map's colour scale
    CalibrationPanel* Calibration = nullptr;  // the "Калибровка" tab

    TFileDialog FigureDialog;
    TFileDialog TableDialog;
    TFileDialog NewChartFile;
    NewChartDialog* NewChartForm = nullptr;  // kept, so a refused value is corrected in place

signals:
    // The user asked to go to the viewer page to open a chart or a data file.
    void ViewerRequested();

protected:
    void showEvent(QShowEvent* event) override;
    // A hidden page lets go of its chart.
    void hideEvent(QHideEvent* event) override;
    // Another font refits the side column.
    void changeEvent(QEvent* event) override;

private:
    QWidget* BuildEmptyState();
    QWidget* BuildWorkArea();
    // Widens the side column to what its rows and the tables' headings need in the page's font;
    // narrows it too when `shrink`.
    void FitSideColumn(bool shrink);
    // The width that shows every heading of the table whole, with its scroll bar.
    static int HeaderWidth(const QTableView* table);
    void BindHandlers();
    void DescribeForScreenReaders();

    void StartAnalysis();
    // An answer of the analysis under way, the first or the whole one: taken and shown.
    void AnswerReady(int index);
    void AnalysisFinished();
    void ShowResult();
    // Only the summary's busy mark changes: the result shown stays as it is drawn.
    void ShowBusy();
    // The summary of the result in the session, with the busy mark while an analysis runs.
    std::string SummaryText() const;
    void UpdateScene();
    void SelectRow(int row);
    // One selection at a time: a meteor's row lets go of a radiant's, and the other way round.
    void ForgetRowSelection();
    void RadiantSelectionChanged();
    // A new night starts with nothing selected.
    void ForgetSelections();
    void TableSelectionChanged();
    void ZoomChanged(double zoom);
    // The star dots of the chart picture, found once a chart; for snapping clicks onto stars.
    const std::vector<StarDot>& ChartDots();

    Interaction& m_ui;
    AnalysisSession m_session;
    ChartPicture m_chart;         // read while the page is shown
    QColor m_background;          // the chart's average colour
    int m_selectedRow = -1;       // a row of the result, -1 for none
    QImage m_mapCells;            // the result's map as a picture, a pixel a cell
    double m_faintestStar = 5.0;  // the catalogue stars drawn, by magnitude
    // The chart and calibration "Новая карта…" was last opened at.
    std::optional<std::pair<std::filesystem::path, ChartCalibration>> m_newChartStartedAt;
    std::optional<std::vector<StarDot>> m_chartDots;  // of the chart now set
    QWidget* m_side = nullptr;                        // the column beside the chart
    int m_tabChrome = 8;                              // the side column's width beside a tab's page
    MeteorTableModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    QString m_spokenLegend;  // the legend's lines as the chart's description speaks them
    // The analysis's own threads: the event loop never waits for a core behind it.
    BackgroundPool m_workers;
    QFutureWatcher<PageAnswer> m_analysis;
    bool m_running = false;
    bool m_pending = false;  // asked for while one ran
};

}  // namespace trailvane
