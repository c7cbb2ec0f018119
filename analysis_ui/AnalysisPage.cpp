// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis_ui/AnalysisPage.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "analysis/AnalysisErrors.h"
#include "analysis_ui/AnalysisTexts.h"
#include "analysis_ui/ChartView.h"
#include "analysis_ui/MeteorTableModel.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Texts.h"
#include "platform/QtStrings.h"
#include "platform/RunReported.h"

namespace trailvane {

namespace {

using analysis_text::Decimal;
using analysis_text::Signed;

const QString FigureFilter = QStringLiteral("Рисунки PNG (*.png)|*.png|Все файлы|*.*");
const QString TableFilter = QStringLiteral("Таблицы CSV (*.csv)|*.csv|Все файлы|*.*");

constexpr int SideWidth = 330;
constexpr double TrailReach = 5.0;  // device pixels a click may miss a trail by

// A value for a field: as many decimals as it has, up to six, with a decimal comma.
QString FieldText(double value) {
    return QString::number(value, 'g', 10).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::string FieldValue(const QLineEdit* edit) {
    return edit->text().toStdString();
}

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
      m_ui(ui) {
    setObjectName(QStringLiteral("AnalysisPage"));
    Stack = new QStackedWidget(this);
    Stack->addWidget(BuildEmptyState());
    Stack->addWidget(BuildWorkArea());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Stack);
    BindHandlers();
    DescribeForScreenReaders();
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
}

QWidget* AnalysisPage::BuildEmptyState() {
    auto* area = new QWidget(this);
    EmptyLine = new QLabel(area);
    EmptyLine->setAlignment(Qt::AlignCenter);
    ToViewer = Button(QStringLiteral("Перейти к просмотру"), area);
    auto* layout = new QVBoxLayout(area);
    layout->addStretch();
    layout->addWidget(EmptyLine);
    layout->addWidget(ToViewer, 0, Qt::AlignHCenter);
    layout->addStretch();
    return area;
}

QWidget* AnalysisPage::BuildWorkArea() {
    auto* area = new QWidget(this);
    Chart = new ChartView(area);

    auto* side = new QWidget(area);
    side->setFixedWidth(SideWidth);
    Summary = new QLabel(side);
    Summary->setWordWrap(true);
    Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Summary->setMinimumHeight(Summary->fontMetrics().lineSpacing() * 3);
    Summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Extensions = new QCheckBox(QStringLiteral("Продолжения назад"), side);
    Extensions->setChecked(true);
    ShowerRadiants = new QCheckBox(QStringLiteral("Радианты потоков"), side);
    ShowerRadiants->setChecked(true);
    auto* switches = new QHBoxLayout;
    switches->addWidget(Extensions);
    switches->addWidget(ShowerRadiants);
    switches->addStretch();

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
    auto* saving = new QHBoxLayout;
    saving->addWidget(SaveFigure);
    saving->addWidget(SaveTable);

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
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (const int column : {MeteorTableModel::Slot, MeteorTableModel::Date,
                             MeteorTableModel::ShowerColumn, MeteorTableModel::Probability}) {
        Table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    SideTabs->addTab(Table, QStringLiteral("Метеоры"));
    SideTabs->addTab(BuildCalibrationTab(), QStringLiteral("Калибровка"));

    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Summary);
    column->addLayout(switches);
    column->addLayout(zoom);
    column->addLayout(saving);
    column->addWidget(SideTabs, 1);

    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Chart, 1);
    layout->addWidget(side);
    return area;
}

QWidget* AnalysisPage::BuildCalibrationTab() {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* tab = new QWidget(scroll);

    CentreRa = new QLineEdit(tab);
    CentreDec = new QLineEdit(tab);
    Scale = new QLineEdit(tab);
    Rotation = new QLineEdit(tab);
    SiteLatitude = new QLineEdit(tab);
    SiteLatitude->setPlaceholderText(QStringLiteral("необязательно"));
    EastLeft = new QCheckBox(QStringLiteral("Восток слева (не зеркальная карта)"), tab);
    EastLeft->setChecked(true);
    ApplyCalibration = Button(QStringLiteral("Применить и сохранить"), tab);
    CalibrationState = new QLabel(tab);
    CalibrationState->setWordWrap(true);
    auto* typed = new QFormLayout;
    typed->addRow(QStringLiteral("Центр, α (°):"), CentreRa);
    typed->addRow(QStringLiteral("Центр, δ (°):"), CentreDec);
    typed->addRow(QStringLiteral("Масштаб (пикс. на ед. танг.):"), Scale);
    typed->addRow(QStringLiteral("Поворот (°):"), Rotation);
    typed->addRow(QStringLiteral("Широта места (°):"), SiteLatitude);

    auto* stars = new QGroupBox(QStringLiteral("Привязка по звёздам"), tab);
    PickStars = new QCheckBox(QStringLiteral("Отмечать звёзды щелчком на карте"), stars);
    StarX = new QLineEdit(stars);
    StarY = new QLineEdit(stars);
    StarRa = new QLineEdit(stars);
    StarDec = new QLineEdit(stars);
    AddStar = Button(QStringLiteral("Добавить звезду"), stars);
    StarList = new QListWidget(stars);
    StarList->setFixedHeight(StarList->fontMetrics().lineSpacing() * 4 + 6);
    RemoveStar = Button(QStringLiteral("Убрать звезду"), stars);
    FitStars = Button(QStringLiteral("Вписать по звёздам"), stars);
    Residual = new QLabel(stars);
    Residual->setWordWrap(true);
    auto* place = new QGridLayout;
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"x:", StarX}, {"y:", StarY}, {"α (°):", StarRa}, {"δ (°):", StarDec}};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(fields[i].first), stars);
        label->setBuddy(fields[i].second);
        place->addWidget(label, i / 2, (i % 2) * 2);
        place->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
    }
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(AddStar);
    listButtons->addWidget(RemoveStar);
    auto* starColumn = new QVBoxLayout(stars);
    starColumn->setSpacing(4);
    starColumn->addWidget(PickStars);
    starColumn->addLayout(place);
    starColumn->addLayout(listButtons);
    starColumn->addWidget(StarList);
    starColumn->addWidget(FitStars);
    starColumn->addWidget(Residual);

    auto* showers = new QGroupBox(QStringLiteral("Отнесение к потокам"), tab);
    Rule = new QComboBox(showers);
    Rule->addItem(QStringLiteral("по вероятности"));
    Rule->addItem(QStringLiteral("правило IMO"));
    PlotError = new QLineEdit(FieldText(AnalysisSettings{}.EndError), showers);
    auto* showerFields = new QFormLayout(showers);
    showerFields->addRow(QStringLiteral("Правило:"), Rule);
    showerFields->addRow(QStringLiteral("Ошибка нанесения концов (°):"), PlotError);

    auto* column = new QVBoxLayout(tab);
    column->addLayout(typed);
    column->addWidget(EastLeft);
    column->addWidget(ApplyCalibration);
    column->addWidget(CalibrationState);
    column->addWidget(stars);
    column->addWidget(showers);
    column->addStretch();
    scroll->setWidget(tab);
    return scroll;
}

void AnalysisPage::BindHandlers() {
    const auto bind = [this](auto* sender, auto signal, void (AnalysisPage::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { RunReported(m_ui, [&] { (this->*handler)(); }); });
    };
    bind(SaveFigure, &QPushButton::clicked, &AnalysisPage::SaveFigureClick);
    bind(SaveTable, &QPushButton::clicked, &AnalysisPage::SaveTableClick);
    bind(ApplyCalibration, &QPushButton::clicked, &AnalysisPage::ApplyCalibrationClick);
    bind(AddStar, &QPushButton::clicked, &AnalysisPage::AddStarClick);
    bind(RemoveStar, &QPushButton::clicked, &AnalysisPage::RemoveStarClick);
    bind(FitStars, &QPushButton::clicked, &AnalysisPage::FitStarsClick);
    bind(Rule, &QComboBox::activated, &AnalysisPage::SettingsChanged);
    bind(PlotError, &QLineEdit::editingFinished, &AnalysisPage::SettingsChanged);
    connect(Chart, &ChartView::ChartClicked, this, [this](QPointF device, ChartPoint pixel) {
        RunReported(m_ui, [&] { ChartClick(device, pixel); });
    });
    connect(ToViewer, &QPushButton::clicked, this, &AnalysisPage::ViewerRequested);
    connect(Extensions, &QCheckBox::toggled, this, [this] { UpdateScene(); });
    connect(ShowerRadiants, &QCheckBox::toggled, this, [this] { UpdateScene(); });
    connect(PickStars, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            m_newStar.reset();
        }
        UpdateScene();
    });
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
    struct Description {
        QWidget* control;
        const char* name;
        const char* description;
    };
    const Description descriptions[] = {
        {EmptyLine, "", "Что нужно открыть на странице просмотра, чтобы начать анализ."},
        {ToViewer, "Перейти к просмотру", "Открыть страницу «Просмотр результатов»."},
        {Chart, "Карта анализа",
         "Следы метеоров в цветах их потоков, радиант и его эллипс ошибок. Щелчок по следу "
         "выбирает его строку в таблице. Ctrl и колесо, Ctrl+плюс, Ctrl+минус меняют масштаб."},
        {Summary, "Итог анализа", "Найденный радиант и на скольких следах он основан."},
        {Extensions, "Продолжения назад",
         "Рисовать бледные продолжения следов, на которых основан радиант, назад к нему."},
        {ShowerRadiants, "Радианты потоков",
         "Рисовать радианты активных потоков с кругами их эффективного размера."},
        {ZoomOutButton, "Уменьшить карту", "Уменьшить масштаб карты (Ctrl+минус)."},
        {ZoomInButton, "Увеличить карту", "Увеличить масштаб карты (Ctrl+плюс)."},
        {FitButton, "Карта по размеру окна", "Показать карту целиком (Ctrl+0)."},
        {ZoomLabel, "Масштаб карты", ""},
        {SaveFigure, "Сохранить рисунок", "Сохранить карту со всем нарисованным в файл PNG."},
        {SaveTable, "Сохранить таблицу", "Сохранить таблицу метеоров в файл CSV."},
        {Table, "Таблица метеоров",
         "Слот, дата, поток, промах и длина каждого метеора в диапазоне дат. Выбранная строка "
         "выделяет свой след на карте."},
        {CentreRa, "Прямое восхождение центра карты, градусы", ""},
        {CentreDec, "Склонение центра карты, градусы", ""},
        {Scale, "Масштаб карты, пикселей на единицу тангенса", ""},
        {Rotation, "Поворот карты, градусы",
         "Угол, на который север карты повёрнут влево от верха."},
        {EastLeft, "Восток слева", "Снимите флажок для зеркальной карты, где восток справа."},
        {ApplyCalibration, "Применить и сохранить калибровку",
         "Использовать введённую калибровку и сохранить её рядом с картой."},
        {CalibrationState, "Состояние калибровки", ""},
        {PickStars, "Отмечать звёзды щелчком на карте",
         "Щелчок по карте ставит координаты звезды в поля x и y."},
        {StarX, "Координата x звезды на карте", ""},
        {StarY, "Координата y звезды на карте", ""},
        {StarRa, "Прямое восхождение звезды, градусы", ""},
        {StarDec, "Склонение звезды, градусы", ""},
        {AddStar, "Добавить звезду", "Добавить звезду с введёнными координатами в список."},
        {StarList, "Звёзды для привязки", ""},
        {RemoveStar, "Убрать звезду", "Убрать выбранную звезду из списка."},
        {FitStars, "Вписать калибровку по звёздам",
         "Подобрать калибровку по трём или более звёздам, применить и сохранить её."},
        {Residual, "Невязка привязки", ""},
        {SiteLatitude, "Широта места наблюдения, градусы",
         "Необязательно: радианты, не восходящие ночью на этой широте, не получают метеоров."},
        {Rule, "Правило отнесения к потокам",
         "По вероятности: поток или спорадический фон, что вероятнее. Правило IMO: поток с "
         "наименьшим промахом."},
        {PlotError, "Ошибка нанесения концов следа, градусы",
         "Насколько точно нанесены концы следов; от неё зависит вес каждого следа."},
    };
    for (const Description& d : descriptions) {
        if (*d.name != '\0') {
            d.control->setAccessibleName(QString::fromUtf8(d.name));
        }
        if (*d.description != '\0') {
            d.control->setAccessibleDescription(QString::fromUtf8(d.description));
        }
    }
}

void AnalysisPage::SetChart(const QString& fileName, const QImage& picture) {
    // The chart is read again when the page is drawn: a hidden page holds no picture.
    m_chartFile = fileName;
    m_chart.Clear();
    m_background = AverageColour(picture);
    m_newStar.reset();
    try {
        m_session.SetChart(ToPath(fileName), {picture.width(), picture.height()});
    } catch (const std::exception& error) {
        m_ui.ShowError(QString::fromUtf8(error.what()));
    }
    ShowCalibrationFields();
    ShowStars();
    Residual->clear();
    Refresh();
}

void AnalysisPage::SetTrails(std::span<const MeteorRecord> fileRecords,
                             const std::function<bool(const MeteorRecord&)>& inRange) {
    m_session.SetTrails(fileRecords, inRange);
    Refresh();
}

void AnalysisPage::Refresh() {
    if (isVisible()) {
        Recompute();
    } else {
        m_stale = true;
    }
}

void AnalysisPage::Recompute() {
    m_stale = false;
    if (!m_session.HasChart()) {
        ShowResult();
        return;
    }
    if (m_chart.Picture().isNull()) {
        m_chart.Load(m_chartFile);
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
    m_running = true;
    m_analysis.setFuture(QtConcurrent::run([job = std::move(job)] { return RunAnalysis(job); }));
    // The last result stays in view, marked as being worked on.
    ShowResult();
}

void AnalysisPage::AnalysisFinished() {
    m_running = false;
    m_session.TakeResult(m_analysis.result());
    if (m_pending) {
        RunReported(m_ui, [this] { StartAnalysis(); });
    }
    ShowResult();
}

void AnalysisPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale || m_chart.Picture().isNull()) {
        RunReported(m_ui, [this] { Recompute(); });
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
    const AnalysisResult& result = m_session.Result();
    const int previousSlot = SelectedSlot();

    // Numbers as Russian writes them, for the texts.
    const auto decimal = [](double value, int digits) {
        return Decimal(value, digits).toStdString();
    };
    std::string text;
    const std::size_t total = result.Rows.size();
    if (result.Radiant && !result.Radiant->Significant) {
        text = texts::NotDistinctWhy(result.Radiant->P);
    } else if (result.Radiant && result.Calibrated) {
        const RadiantSolution& radiant = *result.Radiant;
        text = texts::AnalysisRadiant(
            decimal(radiant.Sky.Ra, 2), Signed(radiant.Sky.Dec, 2).toStdString(),
            decimal(radiant.Error.Major, 2), decimal(radiant.Error.Minor, 2),
            decimal(result.RadiantPixel.X, 0), decimal(result.RadiantPixel.Y, 0), radiant.Used,
            total);
    } else if (result.Radiant) {
        text = texts::AnalysisConvergence(decimal(result.RadiantPixel.X, 0),
                                          decimal(result.RadiantPixel.Y, 0), result.Radiant->Used,
                                          total);
    } else {
        text = texts::AnalysisNoRadiant(result.Problem, result.Calibrated);
    }
    if (result.HasFoundRadiant()) {
        text += " " + texts::Significance(result.Radiant->P);
    }
    if (IsBusy()) {
        text += " " + std::string(texts::AnalysisRunning);
    }
    if (result.ZeroLength > 0) {
        text += texts::AnalysisZeroLength(result.ZeroLength);
    }
    Summary->setText(FromUtf8(text));

    m_model->SetResult(&result, ShowerColours(result));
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

    QStringList legend;
    for (const ShowerCount& count : result.Legend) {
        legend << (count.Source ? QString::fromStdString(count.Source->RussianName)
                                : QStringLiteral("спорадические")) +
                      QStringLiteral(": ") + QString::number(count.Count);
    }
    Chart->setAccessibleDescription(
        QStringLiteral("%1 %2").arg(FromUtf8(text), legend.join(QStringLiteral("; "))));
}

void AnalysisPage::UpdateScene() {
    NightScene scene;
    scene.Chart = &m_chart.Picture();
    scene.Background = m_background;
    scene.Result = m_session.HasChart() && m_session.HasTrails() ? &m_session.Result() : nullptr;
    scene.Extensions = Extensions->isChecked();
    scene.ShowerRadiants = ShowerRadiants->isChecked();
    scene.SelectedRow = m_selectedRow;
    for (const StarMatch& star : m_session.Stars()) {
        scene.Stars.push_back(star.Pixel);
    }
    scene.NewStar = PickStars->isChecked() ? m_newStar : std::nullopt;
    Chart->SetScene(scene);
}

void AnalysisPage::ShowCalibrationFields() {
    const auto& calibration = m_session.Calibration();
    if (calibration) {
        CentreRa->setText(FieldText(calibration->Centre.Ra));
        CentreDec->setText(FieldText(calibration->Centre.Dec));
        Scale->setText(FieldText(calibration->Scale));
        Rotation->setText(FieldText(calibration->Rotation));
        EastLeft->setChecked(calibration->EastLeft);
        SiteLatitude->setText(calibration->Site ? FieldText(calibration->Site->Latitude)
                                                : QString());
        CalibrationState->setText(FromUtf8(texts::CalibrationKeptIn(
            CalibrationPathFor(m_session.ChartFile()).filename().string())));
    } else {
        for (QLineEdit* edit : {CentreRa, CentreDec, Scale, Rotation, SiteLatitude}) {
            edit->clear();
        }
        EastLeft->setChecked(true);
        CalibrationState->setText(FromUtf8(std::string(texts::ChartNotCalibrated)));
    }
}

void AnalysisPage::ShowStars() {
    StarList->clear();
    for (const StarMatch& star : m_session.Stars()) {
        StarList->addItem(QStringLiteral("%1. x = %2, y = %3 → α %4°, δ %5°")
                              .arg(StarList->count() + 1)
                              .arg(Decimal(star.Pixel.X, 1), Decimal(star.Pixel.Y, 1),
                                   Decimal(star.Sky.Ra, 3), Signed(star.Sky.Dec, 3)));
    }
    UpdateScene();
}

void AnalysisPage::ZoomChanged(double zoom) {
    ZoomLabel->setText(QStringLiteral("%1 %").arg(std::lround(zoom * 100.0)));
}

std::optional<QColor> AnalysisPage::ShowerColour(const std::string& code) const {
    if (!m_session.HasChart()) {
        return std::nullopt;
    }
    for (const auto& [shower, colour] : ShowerColours(m_session.Result())) {
        if (shower->Code == code) {
            return colour;
        }
    }
    return std::nullopt;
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

void AnalysisPage::SelectRow(int row) {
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
    UpdateScene();
    if (m_selectedRow >= 0) {
        const MeteorRecord& r =
            m_session.Result().Rows[static_cast<std::size_t>(m_selectedRow)].Record;
        Chart->EnsureVisible({(r.StartX + r.EndX) / 2.0, (r.StartY + r.EndY) / 2.0});
    }
}

void AnalysisPage::ChartClick(QPointF device, ChartPoint pixel) {
    if (PickStars->isChecked()) {
        const ChartSize size = m_session.Size();
        if (pixel.X < -0.5 || pixel.Y < -0.5 || pixel.X > size.Width - 0.5 ||
            pixel.Y > size.Height - 0.5) {
            return;
        }
        m_newStar =
            ChartPoint{std::round(pixel.X * 10.0) / 10.0, std::round(pixel.Y * 10.0) / 10.0};
        StarX->setText(Decimal(m_newStar->X, 1));
        StarY->setText(Decimal(m_newStar->Y, 1));
        StarRa->setFocus();
        StarRa->selectAll();
        UpdateScene();
        return;
    }
    SelectRow(TrailNear(Chart->Scene(), Chart->Placement(), device, TrailReach));
}

std::optional<std::filesystem::path> AnalysisPage::ChooseSaveName(TFileDialog& dialog,
                                                                  const QString& ending) {
    if (dialog.FileName().isEmpty()) {
        const QFileInfo chart(QString::fromStdString(m_session.ChartFile().string()));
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
    QImageWriter(&buffer, "png").write(RenderNight(Chart->Scene()));
    ReplaceFileContents(
        *fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void AnalysisPage::SaveTableClick() {
    if (const auto fileName = ChooseSaveName(TableDialog, QStringLiteral("-analysis.csv"))) {
        const AnalysisResult& result = m_session.Result();
        ReplaceFileContents(*fileName, MeteorCsv(result.Rows, result.Calibrated));
    }
}

void AnalysisPage::ApplyCalibrationClick() {
    ChartCalibration calibration = TypedCalibration({
        .CentreRa = FieldValue(CentreRa),
        .CentreDec = FieldValue(CentreDec),
        .Scale = FieldValue(Scale),
        .Rotation = FieldValue(Rotation),
        .SiteLatitude = FieldValue(SiteLatitude),
        .EastLeft = EastLeft->isChecked(),
    });
    // A tangent point away from the middle and the site's longitude, read from the file, stay.
    if (m_session.Calibration()) {
        calibration.CentrePixel = m_session.Calibration()->CentrePixel;
        if (calibration.Site && m_session.Calibration()->Site) {
            calibration.Site->Longitude = m_session.Calibration()->Site->Longitude;
        }
    }
    try {
        m_session.ApplyCalibration(calibration);
    } catch (const TrailvaneError&) {
        ShowCalibrationFields();
        Recompute();
        throw;
    }
    ShowCalibrationFields();
    Recompute();
}

void AnalysisPage::SettingsChanged() {
    AnalysisSettings settings = m_session.Settings();
    settings.Rule = Rule->currentIndex() == 1 ? AssociationRule::Imo : AssociationRule::Likelihood;
    settings.EndError = TypedPlotError(FieldValue(PlotError));
    m_session.SetSettings(settings);
    Recompute();
}

void AnalysisPage::AddStarClick() {
    const ChartPoint pixel = TypedPixel(FieldValue(StarX), FieldValue(StarY), m_session.Size());
    const SkyPoint sky = TypedSkyPoint(FieldValue(StarRa), FieldValue(StarDec));
    m_session.AddStar({pixel, sky});
    m_newStar.reset();
    for (QLineEdit* edit : {StarX, StarY, StarRa, StarDec}) {
        edit->clear();
    }
    ShowStars();
}

void AnalysisPage::RemoveStarClick() {
    const int row = StarList->currentRow();
    if (row < 0) {
        return;
    }
    m_session.RemoveStar(static_cast<std::size_t>(row));
    ShowStars();
}

void AnalysisPage::FitStarsClick() {
    const CalibrationFit fit = m_session.FitStars();
    Residual->setText(FromUtf8(texts::FitResidual(m_session.Stars().size(),
                                                  Decimal(fit.RmsResidual, 2).toStdString(),
                                                  Decimal(fit.MaxResidual, 2).toStdString())));
    try {
        m_session.ApplyCalibration(fit.Calibration);
    } catch (const TrailvaneError&) {
        ShowCalibrationFields();
        Recompute();
        throw;
    }
    ShowCalibrationFields();
    Recompute();
}

}  // namespace trailvane
