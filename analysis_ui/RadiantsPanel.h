// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;

namespace trailvane {

struct AnalysisResult;

// The analysis page's "Радианты" tab: the night's radiants, strongest first, with which test
// each stood out by, the one selected, and the radiant map's colour scale, which the page lays out
// beside the chart's map switch.
class RadiantsPanel : public QWidget {
    Q_OBJECT

public:
    explicit RadiantsPanel(QWidget* parent = nullptr);

    // Lists the result's radiants (none for nullptr); the selected row stays while the new list
    // still has it.
    void ShowRadiants(const AnalysisResult* result);
    // Draws the viridis scale from no crowding to the map's peak, with both values at its ends.
    void ShowMapScale(float peak);
    // An index of the result's radiants, -1 for none.
    int Selected() const { return m_selected; }
    // Lets go of the selection without telling anyone: a meteor's row took its place.
    void ForgetSelection();

    // Controls, named as in the accessibility tree.
    QTableWidget* Table = nullptr;
    QLabel* MapScale = nullptr;  // owned by whatever the page lays it out in

signals:
    // The user selected a radiant or let go of one.
    void SelectionChanged();

private:
    void DescribeForScreenReaders();
    void TableSelectionChanged();

    int m_selected = -1;
};

}  // namespace trailvane
