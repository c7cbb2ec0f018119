// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis_ui/AnalysisPage.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <algorithm>
#include <array>
#include <cmath>

#include "analysis_ui/CalibrationPanel.h"
#include "analysis_ui/ChartView.h"
#include "analysis_ui/MeteorTableModel.h"
#include "analysis_ui/NewChartDialog.h"
#include "analysis_ui/RadiantsPanel.h"
#include "base/AnalysisErrors.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/NumberText.h"
#include "base/Texts.h"
#include "chart/ChartPainter.h"
#include "mapimage/MapImage.h"
#include "picture/QtStrings.h"
#include "platform/RunReported.h"
#include "platform/ScreenReader.h"
#include "sky/StarCatalogue.h"

namespace trailvane {

namespace {

const QString FigureFilter = QStringLiteral("Рисунки PNG (*.png)|*.png|Все файлы|*.*");
const QString TableFilter = QStringLiteral("Таблицы CSV (*.csv)|*.csv|Все файлы|*.*");
const QString NewChartFilter = QStringLiteral("Рисунки BMP (*.bmp)|*.bmp|Все файлы|*.*");

constexpr int SideWidth = 330;
constexpr double TrailReach = 5.0;        // device pixels a click may miss a trail by
constexpr double DotReach = 8.0;          // device pixels a click may miss a star dot by
constexpr std::size_t LabelledStars = 8;  // the brightest catalogue stars named on the chart

QPushButton* Button(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

AnalysisPage::AnalysisPage(Interaction& ui, QWidget* parent)
    : QWidget(parent),
      FigureDialog(ui, FileDialogKind::Save, FigureFilter),
      TableDialog(ui, FileDialogKind::Save, TableFilter),
      NewChartFile(ui, FileDialogKind::Save, NewChartFilter),
      m_ui(ui) {
    setObjectName(QStringLiteral("AnalysisPage"));
    NewChartForm = new NewChartDialog(this);
    Stack = new QStackedWidget(this);
    Stack->addWidget(BuildEmptyState());
    Stack->addWidget(BuildWorkArea());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Stack);
    BindHandlers();
    DescribeForScreenReaders();
    connect(&m_analysis, &QFutureWatcherBase::resultReadyAt, this, &AnalysisPage::AnswerReady);
    connect(&m_analysis, &QFutureWatcherBase::finished, this, &AnalysisPage::AnalysisFinished);
    ShowResult();
}

AnalysisPage::~AnalysisPage() {
    // The analysis under way reads the session's shower table.
    m_analysis.waitForFinished();
    // The table and the chart point into the session, which goes before the base class hides and
    // deletes them; they let go of it first.
    m_model->SetResult(nullptr, {});
    Chart->SetScene({});
    // Hiding the tables on the way out resizes their columns, which must not refit a page gone.
    for (const QTableView* table : {Table, static_cast<QTableView*>(Radiants->Table)}) {
        disconnect(table->horizontalHeader(), nullptr, this, nullptr);
    }
}

QWidget* AnalysisPage::BuildEmptyState() {
    auto* area = new QWidget(this);
    EmptyLine = new QLabel(area);
    EmptyLine->setAlignment(Qt::AlignCenter);
    ToViewer = Button(QStringLiteral("Перейти к просмотру"), area);
    NewChartFirst = Button(QStringLiteral("Новая карта…"), area);
    auto* layout = new QVBoxLayout(area);
    layout->addStretch();
    layout->addWidget(EmptyLine);
    layout->addWidget(ToViewer, 0, Qt::AlignHCenter);
    layout->addWidget(NewChartFirst, 0, Qt::AlignHCenter);
    layout->addStretch();
    return area;
}

QWidget* AnalysisPage::BuildWorkArea() {
    auto* area = new QWidget(this);
    Chart = new ChartView(area);

    auto* side = new QWidget(area);
    m_side = side;
    Summary = new QLabel(side);
    Summary->setWordWrap(true);
    Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Summary->setMinimumHeight(Summary->fontMetrics().lineSpacing() * 3);
    Summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Beside the chart, not over it: at the zoom that fits a large chart a legend drawn at screen
    // size would hide a third of its width.
    Legend = new QLabel(side);
    Legend->setTextFormat(Qt::RichText);
    Legend->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Extensions = new QCheckBox(QStringLiteral("Продолжения назад"), side);
    Extensions->setChecked(true);
    ShowerRadiants = new QCheckBox(QStringLiteral("Радианты потоков"), side);
    ShowerRadiants->setChecked(true);
    RadiantMapSwitch = new QCheckBox(QStringLiteral("Карта радиантов"), side);
    CatalogueStars = new QCheckBox(QStringLiteral("Звёзды каталога до"), side);
    FaintestStar = new QLineEdit(FromUtf8(DecimalText(m_faintestStar, 1)), side);
    FaintestStar->setToolTip(
        QStringLiteral("Звёздная величина самых слабых звёзд каталога на карте, от -1 до 8."));
    FaintestStar->setFixedWidth(
        FaintestStar->fontMetrics().horizontalAdvance(QStringLiteral("00,00")) + 12);
    auto* switches = new QHBoxLayout;
    switches->addWidget(Extensions);
    switches->addWidget(ShowerRadiants);
    switches->addStretch();
    auto* mapRow = new QHBoxLayout;
    mapRow->addWidget(RadiantMapSwitch);
    mapRow->addStretch();
    auto* catalogue = new QHBoxLayout;
    catalogue->addWidget(CatalogueStars);
    catalogue->addWidget(FaintestStar);
    // A superscript m, not the modifier letter ᵐ: many ordinary fonts lack that glyph.
    catalogue->addWidget(new QLabel(QStringLiteral("<sup>m</sup>"), side));
    catalogue->addStretch();

    ZoomOutButton = Button(QStringLiteral("−"), side);
    ZoomInButton = Button(QStringLiteral("+"), side);
    for (QPushButton* b : {ZoomOutButton, ZoomInButton}) {
        b->setFixedWidth(32);
    }
    FitButton = Button(QStringLiteral("По размеру"), side);
    ZoomLabel = new QLabel(side);
    ZoomLabel->setMinimumWidth(
        ZoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("1600 %")));
    auto* zoom = new QHBoxLayout;
    zoom->addWidget(new QLabel(QStringLiteral("Масштаб:"), side));
    zoom->addWidget(ZoomOutButton);
    zoom->addWidget(ZoomInButton);
    zoom->addWidget(FitButton);
    zoom->addWidget(ZoomLabel);
    zoom->addStretch();

    SaveFigure = Button(QStringLiteral("Сохранить рисунок"), side);
    SaveTable = Button(QStringLiteral("Сохранить таблицу"), side);
    NewChart = Button(QStringLiteral("Новая карта…"), side);
    auto* saving = new QHBoxLayout;
    saving->addWidget(SaveFigure);
    saving->addWidget(SaveTable);
    saving->addWidget(NewChart);
    // The saved picture shows the showers' colours; a highlight only when asked for.
    FigureSelection = new QCheckBox(QStringLiteral("Сохранять выделение в рисунке"), side);

    SideTabs = new QTabWidget(side);
    Table = new QTableView(SideTabs);
    m_model = new MeteorTableModel(this);
    m_sorted = new MeteorSortModel(m_model, this);
    Table->setModel(m_sorted);
    Table->setSortingEnabled(true);
    Table->sortByColumn(MeteorTableModel::Slot, Qt::AscendingOrder);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setAlternatingRowColors(true);
    Table->setTabKeyNavigation(false);
    Table->verticalHeader()->hide();
    // A selected row would set every heading in bold, wider than the width measured for it.
    Table->horizontalHeader()->setHighlightSections(false);
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    // Every heading whole, with its unit: the side column widens to what the columns need.
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The stretched last column never narrows below its size when stretching began: the
    // smallest, so that it takes what its heading needs and no more.
    Table->horizontalHeader()->setDefaultSectionSize(
        Table->horizontalHeader()->minimumSectionSize());
    Table->horizontalHeader()->setStretchLastSection(true);
    // Every row of a column is written alike: measuring a season's thousand rows at each new
    // result held the event loop for tens of milliseconds, and a hundred give the same width.
    Table->horizontalHeader()->setResizeContentsPrecision(100);
    SideTabs->addTab(Table, QStringLiteral("Метеоры"));
    Calibration = new CalibrationPanel(m_session, m_ui, SideTabs);
    SideTabs->addTab(Calibration, QStringLiteral("Калибровка"));
    Radiants = new RadiantsPanel(SideTabs);
    SideTabs->addTab(Radiants, QStringLiteral("Радианты"));
    mapRow->insertWidget(1, Radiants->MapScale);

    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Summary);
    column->addWidget(Legend);
    column->addLayout(switches);
    column->addLayout(mapRow);
    column->addLayout(catalogue);
    column->addLayout(zoom);
    column->addLayout(saving);
    column->addWidget(FigureSelection);
    column->addWidget(SideTabs, 1);

    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Chart, 1);
    layout->addWidget(side);
    FitSideColumn(true);
    // The tables' columns, sized to their rows, widen with a night's texts.
    for (const QTableView* table : {Table, static_cast<QTableView*>(Radiants->Table)}) {
        connect(table->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this] { FitSideColumn(false); });
    }
    return area;
}

int AnalysisPage::HeaderWidth(const QTableView* table) {
    const QHeaderView* header = table->horizontalHeader();
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    // Stretched columns share alike, so each needs the widest one's heading; a column sized to
    // its contents needs what its rows take now. The stretched width itself never counts, or
    // the column would feed its own growth.
    int stretched = 0;
    int widestStretched = 0;
    const int last = header->logicalIndex(header->count() - 1);
    for (int column = 0; column < header->count(); ++column) {
        const int heading = header->sectionSizeHint(column);
        if (header->sectionResizeMode(column) == QHeaderView::Stretch) {
            ++stretched;
            widestStretched = std::max(widestStretched, heading);
        } else if (column == last && header->stretchLastSection()) {
            width += heading;
        } else {
            width += std::max(heading, header->sectionSize(column));
        }
    }
    return width + stretched * widestStretched;
}

void AnalysisPage::FitSideColumn(bool shrink) {
    // What the column spends beside a tab's page: the tab frame's edges, measured once laid out.
    const QWidget* const shown = SideTabs->currentWidget();
    if (shown != nullptr && shown->isVisible()) {
        m_tabChrome = m_side->width() - shown->width();
    }
    // The design's width unless this font needs more: a fixed width cut the captions of wider
    // fonts than the one it was drawn in. It only grows with the tables' texts, so that the
    // chart beside it does not move back and forth as results come.
    const int width = std::max(
        {SideWidth, m_side->layout()->minimumSize().width(), HeaderWidth(Table) + m_tabChrome,
         HeaderWidth(Radiants->Table) + m_tabChrome, shrink ? 0 : m_side->minimumWidth()});
    if (width != m_side->minimumWidth() || width != m_side->maximumWidth()) {
        m_side->setFixedWidth(width);
    }
}

void AnalysisPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_side != nullptr) {
        FitSideColumn(true);
    }
}

void AnalysisPage::BindHandlers() {
    const auto bind = [this](auto* sender, auto signal, void (AnalysisPage::*handler)()) {
        BindReported(this, m_ui, sender, signal, handler);
    };
    bind(SaveFigure, &QPushButton::clicked, &AnalysisPage::SaveFigureClick);
    bind(SaveTable, &QPushButton::clicked, &AnalysisPage::SaveTableClick);
    bind(RadiantMapSwitch, &QCheckBox::toggled, &AnalysisPage::MapSwitchChanged);
    connect(Radiants, &RadiantsPanel::SelectionChanged, this,
            &AnalysisPage::RadiantSelectionChanged);
    bind(NewChart, &QPushButton::clicked, &AnalysisPage::NewChartClick);
    bind(NewChartFirst, &QPushButton::clicked, &AnalysisPage::NewChartClick);
    bind(FaintestStar, &QLineEdit::editingFinished, &AnalysisPage::FaintestStarChanged);
    bind(Calibration->RefineStars, &QPushButton::clicked, &AnalysisPage::RefineStarsClick);
    bind(Calibration, &CalibrationPanel::AnalysisInputChanged, &AnalysisPage::Recompute);
    connect(Calibration, &CalibrationPanel::StarsChanged, this, [this] { UpdateScene(); });
    connect(Chart, &ChartView::ChartClicked, this, [this](QPointF device, ChartPoint pixel) {
        RunReported(m_ui, [&] { ChartClick(device, pixel); });
    });
    connect(ToViewer, &QPushButton::clicked, this, &AnalysisPage::ViewerRequested);
    connect(Extensions, &QCheckBox::toggled, this, [this] { UpdateScene(); });
    connect(ShowerRadiants, &QCheckBox::toggled, this, [this] { UpdateScene(); });
    connect(CatalogueStars, &QCheckBox::toggled, this, [this] { UpdateScene(); });
    connect(ZoomInButton, &QPushButton::clicked, Chart, &ChartView::ZoomIn);
    connect(ZoomOutButton, &QPushButton::clicked, Chart, &ChartView::ZoomOut);
    connect(FitButton, &QPushButton::clicked, Chart, &ChartView::FitToWindow);
    connect(Chart, &ChartView::ZoomChanged, this, &AnalysisPage::ZoomChanged);
    connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AnalysisPage::TableSelectionChanged);

    // Ctrl+plus, Ctrl+minus and Ctrl+0 anywhere on the page.
    const auto shortcut = [this](QList<QKeySequence> keys, auto slot) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, Chart, slot);
        addAction(action);
    };
    shortcut({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, &ChartView::ZoomIn);
    shortcut({QKeySequence::ZoomOut}, &ChartView::ZoomOut);
    shortcut({QKeySequence(Qt::CTRL | Qt::Key_0)}, &ChartView::FitToWindow);
}

void AnalysisPage::DescribeForScreenReaders() {
    const ScreenReaderText texts[] = {
        {EmptyLine, "", "Что нужно открыть на странице просмотра, чтобы начать анализ."},
        {ToViewer, "Перейти к просмотру", "Открыть страницу «Просмотр результатов»."},
        {Chart, "Карта анализа",
         "Следы метеоров в цветах их потоков, радиант и его эллипс ошибок. Щелчок по следу "
         "выбирает его строку в таблице. Ctrl и колесо, Ctrl+плюс, Ctrl+минус меняют масштаб."},
        {Summary, "Итог анализа", "Найденный радиант и на скольких следах он основан."},
        {Legend, "Легенда карты", ""},
        {RadiantMapSwitch, "Карта радиантов",
         "Наложить на карту плотность продолжений следов назад: где они сходятся, там радиант."},
        {Extensions, "Продолжения назад",
         "Рисовать бледные продолжения следов, на которых основан радиант, назад к нему."},
        {ShowerRadiants, "Радианты потоков",
         "Рисовать радианты активных потоков с кругами их эффективного размера."},
        {CatalogueStars, "Звёзды каталога",
         "Рисовать звёзды каталога кружками там, где их помещает калибровка: при верной "
         "калибровке кружки окружают звёзды карты."},
        {FaintestStar, "Звёзды каталога до звёздной величины",
         "Самые слабые звёзды каталога, которые рисуются на карте; можно с запятой."},
        {ZoomOutButton, "Уменьшить карту", "Уменьшить масштаб карты (Ctrl+минус)."},
        {ZoomInButton, "Увеличить карту", "Увеличить масштаб карты (Ctrl+плюс)."},
        {FitButton, "Карта по размеру окна", "Показать карту целиком (Ctrl+0)."},
        {ZoomLabel, "Масштаб карты", ""},
        {SaveFigure, "Сохранить рисунок", "Сохранить карту со всем нарисованным в файл PNG."},
        {FigureSelection, "Сохранять выделение в рисунке",
         "Сохранять в рисунок выделенный след или радиант белым; без флажка рисунок в цветах "
         "потоков."},
        {SaveTable, "Сохранить таблицу", "Сохранить таблицу метеоров в файл CSV."},
        {NewChart, "Новая карта",
         "Сделать гномоническую карту любой части неба: рисунок BMP, калибровку и PDF для печати."},
        {NewChartFirst, "Сделать новую карту",
         "Сделать гномоническую карту любой части неба: рисунок BMP, калибровку и PDF для печати."},
        {Table, "Таблица метеоров",
         "Слот, дата, поток, промах и длина каждого метеора в диапазоне дат. Выбранная строка "
         "выделяет свой след на карте."},
    };
    trailvane::DescribeForScreenReaders(texts);
}

void AnalysisPage::SetChart(const std::filesystem::path& chart, const QImage& picture) {
    m_chart.Clear();
    m_chartDots.reset();
    m_background = AverageColour(picture);
    ForgetSelections();
    try {
        m_session.SetChart(chart, {picture.width(), picture.height()});
    } catch (const std::exception& error) {
        m_ui.ShowError(QString::fromUtf8(error.what()));
    }
    Calibration->ShowChart();
    // The last night's answer goes before anything is drawn over the new chart.
    ShowResult();
    Recompute();
}

void AnalysisPage::SetTrails(std::span<const NumberedRecord> inRange, TrailsChange change) {
    if (change == TrailsChange::NewNight) {
        ForgetSelections();
        m_session.ForgetResult();
    }
    m_session.SetTrails(inRange);
    if (change == TrailsChange::NewNight) {
        ShowResult();
    }
    Recompute();
}

void AnalysisPage::Recompute() {
    if (!m_session.HasChart()) {
        ShowResult();
        return;
    }
    // A hidden page holds no picture; the analysis needs only the chart's size.
    if (isVisible() && m_chart.Picture().isNull()) {
        m_chart.Load(FromPath(m_session.ChartFile()));
    }
    if (!m_session.HasTrails()) {
        ShowResult();
        return;
    }
    if (m_running) {
        m_pending = true;
        return;
    }
    StartAnalysis();
}

void AnalysisPage::StartAnalysis() {
    m_pending = false;
    // The trails are put on the sky here, where a calibration fault can still be shown.
    AnalysisJob job = m_session.Job();
    job.Settings.Runner = &m_workers.Runner();
    m_running = true;
    // A first answer at once where the last answer's random nights can judge it, then the
    // whole one; each is shown as it comes, its map's cells drawn here, off the GUI thread.
    m_analysis.setFuture(
        QtConcurrent::run(&m_workers.Pool(), [job = std::move(job)](QPromise<PageAnswer>& promise) {
            BackgroundPool::EnterBackground();
            const auto answer = [](AnalysisResult result) {
                QImage cells = result.Map.Empty() ? QImage() : MapCellsImage(result.Map);
                return PageAnswer{std::move(result), std::move(cells)};
            };
            AnalysisJob whole = job;
            if (std::optional<AnalysisResult> first = RunFirstAnswer(job)) {
                // The same trails: the whole answer's map is the first's.
                whole.PreviousMap = first->Map;
                promise.addResult(answer(std::move(*first)));
            }
            promise.addResult(answer(RunAnalysis(whole)));
        }));
    // The last result of this night stays in view, marked as being worked on.
    ShowBusy();
}

void AnalysisPage::AnswerReady(int index) {
    // A first answer whose whole one has come meanwhile is never drawn: the whole one is.
    if (index + 1 < m_analysis.future().resultCount()) {
        return;
    }
    PageAnswer answer = m_analysis.resultAt(index);
    // A result of a night gone since is dropped: the newer night's job waits as pending.
    if (m_session.TakeResult(std::move(answer.Result))) {
        m_mapCells = std::move(answer.MapCells);
        ShowResult();
    }
}

void AnalysisPage::AnalysisFinished() {
    m_running = false;
    if (m_pending) {
        RunReported(m_ui, [this] { StartAnalysis(); });
    }
    ShowBusy();
}

void AnalysisPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Laid out now, the tab's frame can be measured; a night analysed while hidden fits then.
    FitSideColumn(false);
    if (m_session.HasChart() && m_chart.Picture().isNull()) {
        RunReported(m_ui, [this] {
            m_chart.Load(FromPath(m_session.ChartFile()));
            UpdateScene();
        });
    }
}

void AnalysisPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Whatever is shown meanwhile, the viewer above all, may need the memory of a chart.
    m_chart.Clear();
}

void AnalysisPage::ShowResult() {
    const bool ready = m_session.HasChart() && m_session.HasTrails();
    if (!ready) {
        EmptyLine->setText(
            FromUtf8(texts::AnalysisNeedsViewer(m_session.HasChart(), m_session.HasTrails())));
        Stack->setCurrentIndex(0);
        m_selectedRow = -1;
        m_model->SetResult(nullptr, {});
        Chart->SetScene({});
        return;
    }
    Stack->setCurrentIndex(1);
    if (!m_session.HasResult()) {
        // The chart alone until its own answer comes: nothing of another night over it.
        Summary->setText(FromUtf8(texts::AnalysisRunning));
        m_model->SetResult(nullptr, {});
        m_mapCells = QImage();
        Radiants->MapScale->setVisible(false);
        Radiants->ShowRadiants(nullptr);
        SaveTable->setEnabled(false);
        Legend->clear();
        m_spokenLegend.clear();
        Legend->setAccessibleDescription({});
        Chart->setAccessibleDescription(FromUtf8(texts::AnalysisRunning));
        UpdateScene();
        return;
    }
    const AnalysisResult& result = m_session.Result();
    const int previousSlot = SelectedSlot();
    const std::string text = SummaryText();
    Summary->setText(FromUtf8(text));

    m_model->SetResult(&result, ShowerColours(result));
    // The columns take this night's texts now, not at some later layout, and the side column
    // widens to show them all.
    Table->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    Radiants->MapScale->setVisible(!m_mapCells.isNull());
    if (!m_mapCells.isNull()) {
        Radiants->ShowMapScale(result.Map.Peak);
    }
    Radiants->ShowRadiants(&result);
    m_selectedRow = -1;
    for (std::size_t i = 0; i < result.Rows.size(); ++i) {
        if (result.Rows[i].Slot == previousSlot) {
            m_selectedRow = static_cast<int>(i);
        }
    }
    SaveTable->setEnabled(!result.Rows.empty());
    UpdateScene();
    if (m_selectedRow >= 0) {
        SelectRow(m_selectedRow);
    }

    QStringList spoken;
    QString shown;
    for (const LegendLine& line : LegendLines(result)) {
        spoken << line.Name + QStringLiteral(": ") + QString::number(line.Count);
        shown += QStringLiteral(
                     "<tr><td style=\"color:%1\"><b>——</b></td><td>&nbsp;%2&nbsp;</td>"
                     "<td>%3</td><td align=\"right\">&nbsp;%4</td></tr>")
                     .arg(line.Colour.name(), line.Code.toHtmlEscaped(), line.Name.toHtmlEscaped())
                     .arg(line.Count);
    }
    Legend->setText(shown.isEmpty() ? QString() : QStringLiteral("<table>%1</table>").arg(shown));
    m_spokenLegend = spoken.join(QStringLiteral("; "));
    Legend->setAccessibleDescription(m_spokenLegend);
    Chart->setAccessibleDescription(QStringLiteral("%1 %2").arg(FromUtf8(text), m_spokenLegend));
}

std::string AnalysisPage::SummaryText() const {
    const AnalysisResult& result = m_session.Result();
    // Numbers as Russian writes them, for the texts.
    const auto decimal = [](double value, int digits) { return DecimalText(value, digits); };
    std::string text;
    const std::size_t total = result.Rows.size();
    if (result.Radiant && !result.Radiant->Significant) {
        text = texts::NotDistinctWhy(result.Radiant->P);
    } else if (result.Radiant && result.Calibrated && result.FirstAnswer) {
        text = texts::AnalysisRadiantFirst(
            decimal(result.Radiant->Sky.Ra, 2), SignedText(result.Radiant->Sky.Dec, 2),
            decimal(result.RadiantPixel.X, 0), decimal(result.RadiantPixel.Y, 0),
            result.Radiant->Used, total);
    } else if (result.Radiant && result.Calibrated) {
        const RadiantSolution& radiant = *result.Radiant;
        text =
            texts::AnalysisRadiant(decimal(radiant.Sky.Ra, 2), SignedText(radiant.Sky.Dec, 2),
                                   decimal(radiant.Error.Major, 2), decimal(radiant.Error.Minor, 2),
                                   decimal(result.RadiantPixel.X, 0),
                                   decimal(result.RadiantPixel.Y, 0), radiant.Used, total);
    } else if (result.Radiant) {
        text = texts::AnalysisConvergence(decimal(result.RadiantPixel.X, 0),
                                          decimal(result.RadiantPixel.Y, 0), result.Radiant->Used,
                                          total);
    } else {
        text = texts::AnalysisNoRadiant(result.Problem, result.Calibrated);
    }
    if (result.HasFoundRadiant() && !result.FirstAnswer) {
        text += " " + texts::Significance(result.Radiant->P);
    }
    if (result.FirstAnswer) {
        text += " " + std::string(texts::FirstAnswerNote);
    }
    if (IsBusy()) {
        text += " " + std::string(texts::AnalysisRunning);
    }
    if (result.ZeroLength > 0) {
        text += texts::AnalysisZeroLength(result.ZeroLength);
    }
    return text;
}

void AnalysisPage::ShowBusy() {
    if (!m_session.HasChart() || !m_session.HasTrails() || !m_session.HasResult()) {
        ShowResult();
        return;
    }
    const QString text = FromUtf8(SummaryText());
    Summary->setText(text);
    Chart->setAccessibleDescription(QStringLiteral("%1 %2").arg(text, m_spokenLegend));
}

void AnalysisPage::UpdateScene() {
    NightScene scene;
    scene.Chart = &m_chart.Picture();
    scene.Background = m_background;
    scene.Result = m_session.HasChart() && m_session.HasTrails() && m_session.HasResult()
                       ? &m_session.Result()
                       : nullptr;
    scene.Extensions = Extensions->isChecked();
    scene.ShowerRadiants = ShowerRadiants->isChecked();
    scene.SelectedRow = m_selectedRow;
    for (const StarMatch& star : m_session.Stars()) {
        scene.Stars.push_back(star.Pixel);
    }
    scene.NewStar = Calibration->MarkedStar();
    if (!m_mapCells.isNull() && scene.Result != nullptr) {
        scene.MapCells = &m_mapCells;
        scene.MapRect = MapArea(scene.Result->Map);
    }
    scene.SelectedRadiant = Radiants->Selected();
    const auto& calibration = m_session.Calibration();
    if (CatalogueStars->isChecked() && calibration && m_session.HasChart()) {
        for (const ChartStar& star :
             BrightStars().OnChart(*calibration, m_session.Size(), m_faintestStar)) {
            scene.Catalogue.push_back({star.Pixel, star.Entry->Magnitude,
                                       scene.Catalogue.size() < LabelledStars
                                           ? FromUtf8(FormatDesignation(*star.Entry))
                                           : QString()});
        }
    }
    Chart->SetScene(scene);
}

void AnalysisPage::ZoomChanged(double zoom) {
    ZoomLabel->setText(QStringLiteral("%1 %").arg(std::lround(zoom * 100.0)));
}

std::optional<QColor> AnalysisPage::ShowerColour(const std::string& code) const {
    if (!m_session.HasChart()) {
        return std::nullopt;
    }
    const ShowerColourMap colours = ShowerColours(m_session.Result());
    const auto found = colours.find(code);
    return found != colours.end() ? std::optional(found->second) : std::nullopt;
}

int AnalysisPage::ModelRowOfSlot(int slot) const {
    const auto& rows = m_session.Result().Rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Slot == slot) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnalysisPage::SelectedSlot() const {
    const auto& rows = m_session.Result().Rows;
    return m_selectedRow >= 0 && static_cast<std::size_t>(m_selectedRow) < rows.size()
               ? rows[static_cast<std::size_t>(m_selectedRow)].Slot
               : 0;
}

void AnalysisPage::ForgetRowSelection() {
    m_selectedRow = -1;
    const QSignalBlocker quiet(Table->selectionModel());
    Table->clearSelection();
    Table->viewport()->update();
}

void AnalysisPage::ForgetSelections() {
    Radiants->ForgetSelection();
    ForgetRowSelection();
}

void AnalysisPage::RadiantSelectionChanged() {
    if (Radiants->Selected() >= 0) {
        ForgetRowSelection();
    }
    UpdateScene();
}

void AnalysisPage::SelectRow(int row) {
    if (row >= 0) {
        Radiants->ForgetSelection();
    }
    m_selectedRow = row;
    const QModelIndex shown =
        row >= 0 ? m_sorted->mapFromSource(m_model->index(row, 0)) : QModelIndex();
    QItemSelectionModel* selection = Table->selectionModel();
    {
        const QSignalBlocker quiet(selection);
        if (shown.isValid()) {
            selection->setCurrentIndex(
                shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            selection->clearSelection();
        }
    }
    // The blocked signal did not reach the view; it repaints the rows itself.
    Table->viewport()->update();
    if (shown.isValid()) {
        Table->scrollTo(shown);
    }
    UpdateScene();
}

void AnalysisPage::TableSelectionChanged() {
    const QModelIndexList rows = Table->selectionModel()->selectedRows();
    m_selectedRow = rows.isEmpty() ? -1 : m_sorted->mapToSource(rows.first()).row();
    if (m_selectedRow >= 0) {
        Radiants->ForgetSelection();
    }
    UpdateScene();
    if (m_selectedRow >= 0) {
        const MeteorRecord& r =
            m_session.Result().Rows[static_cast<std::size_t>(m_selectedRow)].Record;
        Chart->EnsureVisible({(r.StartX + r.EndX) / 2.0, (r.StartY + r.EndY) / 2.0});
    }
}

void AnalysisPage::NewChartClick() {
    // Opened at the chart in view while it has a calibration, once for each chart and
    // calibration: a value refused is then corrected where it was typed.
    if (m_session.HasChart() && m_session.Calibration()) {
        const auto inView = std::make_pair(m_session.ChartFile(), *m_session.Calibration());
        if (m_newChartStartedAt != inView) {
            NewChartForm->StartAt(inView.second, m_session.Size());
            m_newChartStartedAt = inView;
        }
    }
    if (!m_ui.ExecuteDialog(*NewChartForm)) {
        return;
    }
    const ChartRequest request = TypedChartRequest(NewChartForm->Texts());
    const ChartPlan plan = PlanChart(request, BrightStars());
    // Named by its centre, beside the chart made last, or else beside the chart in view.
    const QString folder = !NewChartFile.FileName().isEmpty()
                               ? QFileInfo(NewChartFile.FileName()).path()
                           : m_session.HasChart() ? FromPath(m_session.ChartFile().parent_path())
                                                  : QString();
    const QString name = FromUtf8(ChartFileName(request));
    NewChartFile.SetFileName(folder.isEmpty() ? name : QDir(folder).filePath(name));
    if (!NewChartFile.Execute()) {
        return;
    }
    const Paper paper = NewChartForm->ChosenPaper();
    const WrittenChart written = WriteChart(plan, paper, ToPath(NewChartFile.FileName()));
    m_ui.ShowMessage(FromUtf8(texts::ChartWritten(
        FromPath(written.Bmp).toStdString(), FromPath(written.Calibration).toStdString(),
        FromPath(written.Pdf).toStdString(), DecimalText(written.MillimetresPerDegree, -1),
        paper == Paper::A4 ? "A4" : "A3")));
}

void AnalysisPage::RefineStarsClick() {
    Calibration->RefineOverDots(ChartDots());
}

void AnalysisPage::FaintestStarChanged() {
    m_faintestStar = TypedFaintestStar(FaintestStar->text().toStdString());
    UpdateScene();
}

const std::vector<StarDot>& AnalysisPage::ChartDots() {
    static const std::vector<StarDot> none;
    if (!m_chartDots && !m_chart.Picture().isNull()) {
        m_chartDots = FindStarDots(m_chart.Picture());
    }
    return m_chartDots ? *m_chartDots : none;
}

void AnalysisPage::ChartClick(QPointF device, ChartPoint pixel) {
    if (Calibration->IsPickingStars()) {
        // A click near a star dot means the dot's own centre, closer than a hand can point.
        const StarDot* nearest =
            NearestStarDot(ChartDots(), pixel, DotReach / Chart->Placement().Zoom);
        Calibration->StarClicked(nearest ? nearest->Centre : pixel, nearest != nullptr);
        return;
    }
    SelectRow(TrailNear(Chart->Scene(), Chart->Placement(), device, TrailReach));
}

std::optional<std::filesystem::path> AnalysisPage::ChooseSaveName(TFileDialog& dialog,
                                                                  const QString& ending) {
    if (dialog.FileName().isEmpty()) {
        const QFileInfo chart(FromPath(m_session.ChartFile()));
        dialog.SetFileName(chart.dir().filePath(chart.completeBaseName() + ending));
    }
    if (!dialog.Execute()) {
        return std::nullopt;
    }
    return ToPath(dialog.FileName());
}

void AnalysisPage::SaveFigureClick() {
    const auto fileName = ChooseSaveName(FigureDialog, QStringLiteral("-analysis.png"));
    if (!fileName) {
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    NightScene scene = Chart->Scene();
    if (!FigureSelection->isChecked()) {
        scene.SelectedRow = -1;
        scene.SelectedRadiant = -1;
    }
    QImageWriter(&buffer, "png").write(RenderNight(scene));
    ReplaceFileContents(
        *fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void AnalysisPage::SaveTableClick() {
    if (const auto fileName = ChooseSaveName(TableDialog, QStringLiteral("-analysis.csv"))) {
        const AnalysisResult& result = m_session.Result();
        ReplaceFileContents(*fileName, MeteorCsv(result.Rows, result.Calibrated));
    }
}

void AnalysisPage::MapSwitchChanged() {
    AnalysisSettings settings = m_session.Settings();
    settings.Map = RadiantMapSwitch->isChecked();
    m_session.SetSettings(settings);
    Recompute();
}

}  // namespace trailvane
