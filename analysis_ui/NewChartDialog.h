// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "analysis/AnalysisSession.h"
#include "sky/ChartPlan.h"

class QComboBox;
class QLineEdit;

namespace trailvane {

// "Новая карта": where a chart to plot on is centred, its scale, size, faintest stars and paper.
// Kept by the page between uses, so that a value refused can be corrected in place.
class NewChartDialog : public QDialog {
public:
    explicit NewChartDialog(QWidget* parent = nullptr);

    // The fields as typed, for TypedChartRequest.
    ChartRequestTexts Texts() const;
    Paper ChosenPaper() const;
    // Fills the fields with the chart in view: the sky at its middle, its scale there and its
    // size, so that a new chart starts from the part of the sky the observer is looking at.
    void StartAt(const ChartCalibration& calibration, ChartSize size);

    // Controls, named as in the accessibility tree.
    QLineEdit* CentreRa = nullptr;
    QLineEdit* CentreDec = nullptr;
    QLineEdit* PixelsPerDegree = nullptr;
    QLineEdit* ChartWidth = nullptr;
    QLineEdit* ChartHeight = nullptr;
    QLineEdit* Limit = nullptr;
    QComboBox* PaperSize = nullptr;
};

}  // namespace trailvane
