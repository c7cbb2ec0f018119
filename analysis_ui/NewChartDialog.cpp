// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis_ui/NewChartDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ScreenReader.h"

namespace trailvane {

NewChartDialog::NewChartDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Новая карта"));
    // Perseus and Cassiopeia at a scale that fits an A4 page: the sky of the August nights.
    CentreRa = new QLineEdit(QStringLiteral("3h00m"), this);
    CentreDec = new QLineEdit(QStringLiteral("+55°"), this);
    PixelsPerDegree = new QLineEdit(QStringLiteral("12"), this);
    ChartWidth = new QLineEdit(QStringLiteral("1200"), this);
    ChartHeight = new QLineEdit(QStringLiteral("900"), this);
    Limit = new QLineEdit(QStringLiteral("6,0"), this);
    PaperSize = new QComboBox(this);
    PaperSize->addItem(QStringLiteral("A4"));
    PaperSize->addItem(QStringLiteral("A3"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Сделать карту…"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Центр, α:"), CentreRa);
    fields->addRow(QStringLiteral("Центр, δ:"), CentreDec);
    fields->addRow(QStringLiteral("Пикселей на градус:"), PixelsPerDegree);
    fields->addRow(QStringLiteral("Ширина (пикс.):"), ChartWidth);
    fields->addRow(QStringLiteral("Высота (пикс.):"), ChartHeight);
    fields->addRow(QStringLiteral("Звёзды до величины:"), Limit);
    fields->addRow(QStringLiteral("Бумага:"), PaperSize);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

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
}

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
    return PaperSize->currentIndex() == 1 ? Paper::A3 : Paper::A4;
}

}  // namespace trailvane
