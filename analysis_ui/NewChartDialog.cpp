// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis_ui/NewChartDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>
#include <utility>

#include "base/NumberText.h"
#include "platform/ScreenReader.h"
#include "sky/AngleText.h"

namespace trailvane {

// Builds the form for a new chart, fills it with starting values and hands its contents back as
// typed. The constructor sets the defaults, and StartAt replaces five of them with values worked
// out from a calibrated chart, leaving the faintest magnitude and the paper as they were. Texts
// and ChosenPaper read the controls at the moment they are called. No text is parsed or checked
// against its range here: the ranges appear in the tooltips alone, and OK accepts whatever has
// been typed.
NewChartDialog::NewChartDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Новая карта"));
    // Perseus and Cassiopeia at a scale that fits an A4 page: the sky of the August nights.
    CentreRa = new QLineEdit(QStringLiteral("3h00m"), this);
    CentreDec = new QLineEdit(QStringLiteral("+55°"), this);
    PixelsPerDegree = new QLineEdit(QStringLiteral("12"), this);
    ChartWidth = new QLineEdit(QStringLiteral("1200"), this);
    ChartHeight = new QLineEdit(QStringLiteral("900"), this);
    // Written with a decimal comma, and Texts() passes it on that way, so whatever reads the text
    // has to accept a comma.
    Limit = new QLineEdit(QStringLiteral("6,0"), this);
    PaperSize = new QComboBox(this);
    // The order of the items matters: ChosenPaper() takes index 1 for A3.
    PaperSize->addItem(QStringLiteral("A4"));
    PaperSize->addItem(QStringLiteral("A3"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // button() returns null for a button the box was not built with, so Ok has to stay among the
    // flags above.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Сделать карту…"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Центр, α (ч м или °):"), CentreRa);
    fields->addRow(QStringLiteral("Центр, δ (°):"), CentreDec);
    fields->addRow(QStringLiteral("Масштаб (пикс. на градус):"), PixelsPerDegree);
    fields->addRow(QStringLiteral("Ширина (пикс.):"), ChartWidth);
    fields->addRow(QStringLiteral("Высота (пикс.):"), ChartHeight);
    fields->addRow(QStringLiteral("Звёзды до величины (ᵐ):"), Limit);
    fields->addRow(QStringLiteral("Бумага:"), PaperSize);
    // Giving the dialog as parent installs this layout on it, and the form layout added next
    // becomes its child.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Filled after the controls are created: the entries copy the member pointers, which are null
    // until then.
    const ScreenReaderText texts[] = {
        {CentreRa, "Прямое восхождение центра новой карты",
         "Градусы или часы и минуты, например 3h24m."},
        {CentreDec, "Склонение центра новой карты", "Градусы, можно с минутами, например +49°51'."},
        {PixelsPerDegree, "Масштаб новой карты, пикселей на градус", ""},
        {ChartWidth, "Ширина новой карты, пикселей", ""},
        {ChartHeight, "Высота новой карты, пикселей", ""},
        {Limit, "Предельная звёздная величина новой карты", ""},
        {PaperSize, "Формат бумаги для печати", ""},
    };
    DescribeForScreenReaders(texts);
    // Each field's unit and range, also where the mouse rests on it.
    const std::pair<QWidget*, const char*> tips[] = {
        {CentreRa,
         "Прямое восхождение центра, J2000: часы и минуты (3h24m) или градусы от 0 до "
         "360."},
        {CentreDec, "Склонение центра, J2000: градусы от -90 до +90, можно с минутами (+49°51')."},
        {PixelsPerDegree, "Пикселей на градус неба в центре карты."},
        {ChartWidth, "Ширина рисунка в пикселях, от 100 до 10000."},
        {ChartHeight, "Высота рисунка в пикселях, от 100 до 10000."},
        {Limit, "Самые слабые звёзды карты, звёздная величина от -1 до 8."},
        {PaperSize, "Лист, на котором печатается PDF."},
    };
    for (const auto& [field, tip] : tips) {
        // The tips are narrow literals with Cyrillic letters, so they are decoded as UTF-8
        // explicitly.
        field->setToolTip(QString::fromUtf8(tip));
    }
}

void NewChartDialog::StartAt(const ChartCalibration& calibration, ChartSize size) {
    // Whole pixel coordinates stand for pixel centres, so the middle of a chart 1200 pixels wide
    // is 599.5, not 600.
    const SkyPoint middle =
        PixelToSky(calibration, size, {(size.Width - 1) / 2.0, (size.Height - 1) / 2.0});
    CentreRa->setText(QString::fromStdString(FormatRightAscension(middle.Ra)));
    CentreDec->setText(QString::fromStdString(FormatDeclination(middle.Dec)));
    // A degree at the tangent point is π/180 of the tangent plane.
    const double perDegree = calibration.Scale * std::numbers::pi / 180.0;
    // Rounded to hundredths to keep the field readable: a scale of 700 gives 12.217 pixels per
    // degree, shown as 12.22. A chart made from the unchanged text can therefore differ slightly
    // in scale from the one in view.
    PixelsPerDegree->setText(
        QString::fromStdString(DecimalText(std::round(perDegree * 100.0) / 100.0, -1)));
    // QString::number ignores the locale, so 1200 gets no thousands separator.
    ChartWidth->setText(QString::number(size.Width));
    ChartHeight->setText(QString::number(size.Height));
}

// The texts go out as UTF-8, so a degree sign typed in a field is kept. The paper is not among
// them and is asked for through ChosenPaper().
ChartRequestTexts NewChartDialog::Texts() const {
    return {
        .CentreRa = CentreRa->text().toStdString(),
        .CentreDec = CentreDec->text().toStdString(),
        .PixelsPerDegree = PixelsPerDegree->text().toStdString(),
        .Width = ChartWidth->text().toStdString(),
        .Height = ChartHeight->text().toStdString(),
        .LimitingMagnitude = Limit->text().toStdString(),
    };
}

Paper NewChartDialog::ChosenPaper() const {
    // Any index but 1 means A4, including the -1 of a combo box with nothing selected.
    return PaperSize->currentIndex() == 1 ? Paper::A3 : Paper::A4;
}

}  // namespace trailvane
