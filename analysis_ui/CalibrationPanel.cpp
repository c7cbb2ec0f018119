// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis_ui/CalibrationPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "analysis/AnalysisSession.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/NumberText.h"
#include "base/Texts.h"
#include "picture/QtStrings.h"
#include "platform/RunReported.h"
#include "platform/ScreenReader.h"
#include "sky/StarCatalogue.h"

namespace trailvane {

namespace {

// A value for a field: as many decimals as it has, up to ten digits, with a decimal comma.
QString FieldText(double value) {
    return QString::number(value, 'g', 10).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::string FieldValue(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// How near a click the calibration must put a catalogue star to propose it, in chart pixels, and
// the faintest star proposed: about what a chart of the naked-eye sky shows.
constexpr double ProposalReach = 12.0;
constexpr double ProposalFaintest = 6.5;

QPushButton* Button(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CalibrationPanel::CalibrationPanel(AnalysisSession& session, Interaction& ui, QWidget* parent)
    : QWidget(parent), m_session(session), m_ui(ui) {
    Build();
    BindHandlers();
    DescribeForScreenReaders();
}

void CalibrationPanel::Build() {
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The tab scrolls down only: a field cut at the right edge is as good as lost.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tab = new QWidget(m_scroll);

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
    StarName = new QLineEdit(stars);
    StarName->setPlaceholderText(QStringLiteral("α Per, 33 Per, HR 1017, Мирфак"));
    Proposal = new QLabel(stars);
    Proposal->setWordWrap(true);
    AddStar = Button(QStringLiteral("Добавить звезду"), stars);
    StarList = new QListWidget(stars);
    StarList->setFixedHeight(StarList->fontMetrics().lineSpacing() * 4 + 6);
    RemoveStar = Button(QStringLiteral("Убрать звезду"), stars);
    FitStars = Button(QStringLiteral("Вписать по звёздам"), stars);
    RefineStars = Button(QStringLiteral("Уточнить по звёздам"), stars);
    Residual = new QLabel(stars);
    Residual->setWordWrap(true);
    auto* name = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Звезда:"), stars);
    nameLabel->setBuddy(StarName);
    name->addWidget(nameLabel);
    name->addWidget(StarName, 1);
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
    starColumn->addLayout(name);
    starColumn->addWidget(Proposal);
    starColumn->addLayout(listButtons);
    starColumn->addWidget(StarList);
    auto* fitButtons = new QHBoxLayout;
    fitButtons->addWidget(FitStars);
    fitButtons->addWidget(RefineStars);
    starColumn->addLayout(fitButtons);
    starColumn->addWidget(Residual);

    auto* showers = new QGroupBox(QStringLiteral("Отнесение к потокам"), tab);
    Rule = new QComboBox(showers);
    Rule->addItem(QStringLiteral("по вероятности"));
    Rule->addItem(QStringLiteral("правило IMO"));
    PlotError = new QLineEdit(FieldText(AnalysisSettings{}.EndError), showers);
    auto* showerFields = new QFormLayout(showers);
    showerFields->addRow(QStringLiteral("Правило:"), Rule);
    showerFields->addRow(QStringLiteral("Ошибка нанесения концов (°):"), PlotError);
    Drift = new QLineEdit(showers);
    Drift->setPlaceholderText(QStringLiteral("нет; α,δ в °/сут или код"));
    DriftReference = new QLineEdit(showers);
    DriftReference->setPlaceholderText(QStringLiteral("середина дат"));
    showerFields->addRow(QStringLiteral("Дрейф радианта:"), Drift);
    showerFields->addRow(QStringLiteral("Опорная дата (Д.М):"), DriftReference);

    auto* column = new QVBoxLayout(tab);
    column->addLayout(typed);
    column->addWidget(EastLeft);
    column->addWidget(ApplyCalibration);
    column->addWidget(CalibrationState);
    column->addWidget(stars);
    column->addWidget(showers);
    column->addStretch();
    m_scroll->setWidget(tab);
    FitWidth();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

void CalibrationPanel::FitWidth() {
    QWidget* const tab = m_scroll->widget();
    tab->layout()->invalidate();
    // As wide as the tab's widest row in this font, beside the vertical scroll bar.
    m_scroll->setMinimumWidth(tab->minimumSizeHint().width() +
                              m_scroll->verticalScrollBar()->sizeHint().width());
}

void CalibrationPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_scroll != nullptr) {
        FitWidth();
    }
}

void CalibrationPanel::BindHandlers() {
    const auto bind = [this](auto* sender, auto signal, void (CalibrationPanel::*handler)()) {
        BindReported(this, m_ui, sender, signal, handler);
    };
    bind(ApplyCalibration, &QPushButton::clicked, &CalibrationPanel::ApplyCalibrationClick);
    bind(AddStar, &QPushButton::clicked, &CalibrationPanel::AddStarClick);
    bind(RemoveStar, &QPushButton::clicked, &CalibrationPanel::RemoveStarClick);
    bind(FitStars, &QPushButton::clicked, &CalibrationPanel::FitStarsClick);
    bind(StarName, &QLineEdit::returnPressed, &CalibrationPanel::NameStarClick);
    // Enter in a field of the star accepts it as it stands, a proposed star above all.
    for (QLineEdit* field : {StarX, StarY, StarRa, StarDec}) {
        bind(field, &QLineEdit::returnPressed, &CalibrationPanel::AddStarClick);
    }
    bind(Rule, &QComboBox::activated, &CalibrationPanel::SettingsChanged);
    bind(PlotError, &QLineEdit::editingFinished, &CalibrationPanel::SettingsChanged);
    bind(Drift, &QLineEdit::editingFinished, &CalibrationPanel::SettingsChanged);
    bind(DriftReference, &QLineEdit::editingFinished, &CalibrationPanel::SettingsChanged);
    connect(PickStars, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            m_newStar.reset();
        }
        emit StarsChanged();
    });
}

void CalibrationPanel::DescribeForScreenReaders() {
    const ScreenReaderText texts[] = {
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
         "Щелчок по карте ставит координаты звезды в поля x и y, а при калибровке предлагает "
         "звезду каталога, которую вероятнее всего означает щелчок: рядом, и из близких — "
         "яркую, а не слабую под её диском; Enter принимает её."},
        {StarName, "Обозначение звезды",
         "Обозначение или название звезды, например α Per или Мирфак; Enter ставит её координаты "
         "и добавляет звезду, если она отмечена на карте."},
        {Proposal, "Предложенная звезда каталога", ""},
        {RefineStars, "Уточнить калибровку по звёздам карты",
         "Найти звёзды на самой карте, сопоставить их с каталогом и уточнить калибровку по всем."},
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
        {Drift, "Дрейф радианта, градусы в сутки или код потока",
         "Следы разных ночей поворачиваются к опорной дате по движению радианта: ПВ,СКЛ в "
         "градусах за сутки или код потока из списка. Пусто: без дрейфа."},
        {DriftReference, "Опорная дата дрейфа",
         "Дата, на которую приводится радиант; пусто: середина дат следов."},
    };
    trailvane::DescribeForScreenReaders(texts);
    // Each field's unit, also where the mouse rests on it.
    const std::pair<QWidget*, const char*> tips[] = {
        {CentreRa,
         "Прямое восхождение точки касания, J2000: градусы от 0 до 360 или часы и "
         "минуты (3h24m)."},
        {CentreDec, "Склонение точки касания, J2000: градусы от -90 до +90, можно с минутами."},
        {Scale,
         "Пикселей карты на единицу касательной плоскости: пикселей на градус в центре, "
         "умноженные на 57,3."},
        {Rotation, "Градусы, на которые север карты повёрнут влево от верха, от -360 до 360."},
        {SiteLatitude, "Широта места наблюдения, градусы от -90 до +90; можно не указывать."},
        {StarX, "Пиксели от левого края карты."},
        {StarY, "Пиксели от верхнего края карты."},
        {StarRa, "Прямое восхождение звезды, J2000: градусы или часы и минуты."},
        {StarDec, "Склонение звезды, J2000: градусы, можно с минутами."},
        {StarName, "Обозначение (α Per, 33 Per, HR 1017) или название звезды."},
        {PlotError, "Ошибка нанесения каждого конца следа, градусы, больше 0 и не больше 20."},
        {Drift,
         "Смещение радианта за сутки, ПВ,СКЛ в градусах (1,35,0,12 пишется 1.35,0.12), или "
         "код потока (PER)."},
        {DriftReference, "Дата ДЕНЬ.МЕСЯЦ, к которой приводится радиант; пусто: середина дат."},
    };
    for (const auto& [field, tip] : tips) {
        field->setToolTip(QString::fromUtf8(tip));
    }
}

void CalibrationPanel::ShowChart() {
    m_newStar.reset();
    ShowCalibrationFields();
    ShowStars();
    Residual->clear();
    Proposal->clear();
}

bool CalibrationPanel::IsPickingStars() const {
    return PickStars->isChecked();
}

std::optional<ChartPoint> CalibrationPanel::MarkedStar() const {
    return PickStars->isChecked() ? m_newStar : std::nullopt;
}

void CalibrationPanel::StarClicked(ChartPoint pixel, bool onDot) {
    const ChartSize size = m_session.Size();
    if (pixel.X < -0.5 || pixel.Y < -0.5 || pixel.X > size.Width - 0.5 ||
        pixel.Y > size.Height - 0.5) {
        return;
    }
    const int digits = onDot ? 2 : 1;
    const double steps = onDot ? 100.0 : 10.0;
    m_newStar =
        ChartPoint{std::round(pixel.X * steps) / steps, std::round(pixel.Y * steps) / steps};
    StarX->setText(FromUtf8(DecimalText(m_newStar->X, digits)));
    StarY->setText(FromUtf8(DecimalText(m_newStar->Y, digits)));
    Proposal->clear();
    const auto& calibration = m_session.Calibration();
    const std::optional<ChartStar> likeliest =
        calibration ? BrightStars().LikeliestOnChart(*calibration, size, *m_newStar, ProposalReach,
                                                     ProposalFaintest)
                    : std::nullopt;
    // The star's fields and its button come into view: on a short tab they lie below. Where
    // both do not fit (larger fonts), the button wins: it is what must be pressed next.
    m_scroll->ensureWidgetVisible(StarX);
    m_scroll->ensureWidgetVisible(AddStar);
    if (likeliest) {
        ProposeStar(*likeliest->Entry);
        StarRa->setFocus();
        StarRa->selectAll();
    } else {
        // Without a proposal the star is named by its designation.
        StarName->setFocus();
        StarName->selectAll();
    }
    emit StarsChanged();
}

void CalibrationPanel::ProposeStar(const Star& star) {
    StarRa->setText(FieldText(star.Sky.Ra));
    StarDec->setText(FieldText(star.Sky.Dec));
    Proposal->setText(FromUtf8(DescribeStar(star)));
}

void CalibrationPanel::ShowCalibrationFields() {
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
            PathText(CalibrationPathFor(m_session.ChartFile()).filename()))));
    } else {
        for (QLineEdit* edit : {CentreRa, CentreDec, Scale, Rotation, SiteLatitude}) {
            edit->clear();
        }
        EastLeft->setChecked(true);
        CalibrationState->setText(FromUtf8(texts::ChartNotCalibrated));
    }
}

void CalibrationPanel::ShowStars() {
    StarList->clear();
    for (const StarMatch& star : m_session.Stars()) {
        StarList->addItem(
            QStringLiteral("%1. x = %2, y = %3 → α %4°, δ %5°")
                .arg(StarList->count() + 1)
                .arg(FromUtf8(DecimalText(star.Pixel.X, 1)), FromUtf8(DecimalText(star.Pixel.Y, 1)),
                     FromUtf8(DecimalText(star.Sky.Ra, 3)), FromUtf8(SignedText(star.Sky.Dec, 3))));
    }
    emit StarsChanged();
}

template <typename Apply>
void CalibrationPanel::ChangeCalibration(Apply apply) {
    try {
        apply();
    } catch (const TrailvaneError&) {
        // A calibration that could not be saved is used all the same: show what is in use.
        ShowCalibrationFields();
        emit AnalysisInputChanged();
        throw;
    }
    ShowCalibrationFields();
    emit AnalysisInputChanged();
}

void CalibrationPanel::ApplyCalibrationClick() {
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
    ChangeCalibration([&] { m_session.ApplyCalibration(calibration); });
}

void CalibrationPanel::SettingsChanged() {
    AnalysisSettings settings = m_session.Settings();
    settings.Rule = Rule->currentIndex() == 1 ? AssociationRule::Imo : AssociationRule::Likelihood;
    settings.EndError = TypedPlotError(FieldValue(PlotError));
    settings.Drift = TypedDrift(FieldValue(Drift), FieldValue(DriftReference), m_session.Showers());
    m_session.SetSettings(settings);
    emit AnalysisInputChanged();
}

void CalibrationPanel::AddStarClick() {
    const ChartPoint pixel = TypedPixel(FieldValue(StarX), FieldValue(StarY), m_session.Size());
    const SkyPoint sky = TypedSkyPoint(FieldValue(StarRa), FieldValue(StarDec));
    m_session.AddStar({pixel, sky});
    m_newStar.reset();
    for (QLineEdit* edit : {StarX, StarY, StarRa, StarDec, StarName}) {
        edit->clear();
    }
    Proposal->clear();
    ShowStars();
}

void CalibrationPanel::RemoveStarClick() {
    const int row = StarList->currentRow();
    if (row < 0) {
        return;
    }
    m_session.RemoveStar(static_cast<std::size_t>(row));
    ShowStars();
}

void CalibrationPanel::NameStarClick() {
    ProposeStar(BrightStars().Identify(FieldValue(StarName)));
    if (!StarX->text().isEmpty() && !StarY->text().isEmpty()) {
        AddStarClick();
    }
}

void CalibrationPanel::RefineOverDots(std::span<const StarDot> dots) {
    const StarRefinement refined = m_session.RefineOverDots(dots);
    Residual->setText(FromUtf8(texts::RefinedResidual(refined.Matches.size(),
                                                      DecimalText(refined.Fit.RmsResidual, 2),
                                                      DecimalText(refined.Fit.MaxResidual, 2))));
    ChangeCalibration([&] { m_session.ApplyCalibration(refined.Fit.Calibration); });
}

void CalibrationPanel::FitStarsClick() {
    const CalibrationFit fit = m_session.FitStars();
    Residual->setText(
        FromUtf8(texts::FitResidual(m_session.Stars().size(), DecimalText(fit.RmsResidual, 2),
                                    DecimalText(fit.MaxResidual, 2))));
    ChangeCalibration([&] { m_session.ApplyCalibration(fit.Calibration); });
}

}  // namespace trailvane
