// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <optional>
#include <span>

#include "platform/Interaction.h"
#include "sky/Calibration.h"
#include "sky/StarDots.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace trailvane {

class AnalysisSession;
struct Star;

// The analysis page's "Калибровка" tab: the chart's calibration typed or fitted to stars marked on
// the chart, and how the trails are read. Works on the page's session; tells the page when what
// the analysis rests on has changed, so that it analyses again.
class CalibrationPanel : public QWidget {
    Q_OBJECT

public:
    // The session must outlive the panel's handlers; the panel touches it in no destructor.
    CalibrationPanel(AnalysisSession& session, Interaction& ui, QWidget* parent = nullptr);

    // Shows the calibration and the stars of the session's chart, newly set; forgets a star being
    // marked and the last fit's residual.
    void ShowChart();
    // Whether a click on the chart marks a star now.
    bool IsPickingStars() const;
    // A click on the chart at this pixel while marking stars (onDot: the centre of a star dot,
    // kept to a hundredth of a pixel, otherwise to a tenth): its place goes into the star fields,
    // and with a calibration the catalogue star it puts nearest is proposed for the sky fields.
    void StarClicked(ChartPoint pixel, bool onDot = false);
    // Refines the calibration in use over these star dots of the chart, applies and saves it, and
    // shows how many stars it rests on and their residual. Throws CalibrationError with the
    // reason when it is refused; the calibration is then kept.
    void RefineOverDots(std::span<const StarDot> dots);
    // The star being marked, drawn on the chart until it is added.
    std::optional<ChartPoint> MarkedStar() const;

    // Handlers, run to completion under the error box.
    void ApplyCalibrationClick();
    void AddStarClick();
    void RemoveStarClick();
    void FitStarsClick();
    void NameStarClick();
    void SettingsChanged();

    // Controls, named as in the accessibility tree.
    QLineEdit* CentreRa = nullptr;
    QLineEdit* CentreDec = nullptr;
    QLineEdit* Scale = nullptr;
    QLineEdit* Rotation = nullptr;
    QLineEdit* SiteLatitude = nullptr;
    QCheckBox* EastLeft = nullptr;
    QPushButton* ApplyCalibration = nullptr;
    QLabel* CalibrationState = nullptr;
    QCheckBox* PickStars = nullptr;
    QLineEdit* StarName = nullptr;  // a designation or name, for the sky fields
    QLabel* Proposal = nullptr;     // the catalogue star in the sky fields
    QLineEdit* StarX = nullptr;
    QLineEdit* StarY = nullptr;
    QLineEdit* StarRa = nullptr;
    QLineEdit* StarDec = nullptr;
    QPushButton* AddStar = nullptr;
    QListWidget* StarList = nullptr;
    QPushButton* RemoveStar = nullptr;
    QPushButton* FitStars = nullptr;
    QPushButton* RefineStars = nullptr;
    QLabel* Residual = nullptr;
    QComboBox* Rule = nullptr;
    QLineEdit* PlotError = nullptr;
    QLineEdit* Drift = nullptr;           // the radiant's drift: "RA,DEC" degrees a day or a code
    QLineEdit* DriftReference = nullptr;  // the date the drifting radiant is reported for

signals:
    // The chart's calibration or the way the trails are read has changed: analyse again.
    void AnalysisInputChanged();
    // The stars marked, or the one being marked, have changed: draw them again.
    void StarsChanged();

protected:
    // Another font refits the tab's width.
    void changeEvent(QEvent* event) override;

private:
    void Build();
    // Gives the scrolled tab the width its widest row needs.
    void FitWidth();
    void BindHandlers();
    void DescribeForScreenReaders();
    void ShowCalibrationFields();
    void ShowStars();
    // Puts a catalogue star's place into the sky fields and describes it.
    void ProposeStar(const Star& star);
    // Applies a calibration through `apply` and shows it; the fields and the analysis follow
    // what the session holds afterwards even when `apply` throws, and the error goes on.
    template <typename Apply>
    void ChangeCalibration(Apply apply);

    AnalysisSession& m_session;
    Interaction& m_ui;
    std::optional<ChartPoint> m_newStar;
    QScrollArea* m_scroll = nullptr;  // holds the tab's controls
};

}  // namespace trailvane
