// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "model/SharedState.h"
#include "platform/Interaction.h"
#include "viewer/DateRange.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace trailvane {

class AnalysisPage;
class TImage;
class TLabel;
class TTabbedNotebook;
class TTrackBar;

// The one window: a notebook with the entry page, the viewer page and the analysis page. Every
// piece of behaviour is one of its handlers, run to completion on the UI thread, sharing one block
// of state.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(Interaction& ui, QWidget* parent = nullptr);

    // The design's outer frame around the client area (4 px at the sides and bottom, 23 px at the
    // top), whatever frame the window manager draws: the pointer-to-chart offsets rely on it.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    // Where the charts' pixel (0, 0) lies from the corner of that outer frame (Left(), Top()): the
    // pointer's screen position less the frame corner and this offset is the chart pixel marked.
    static constexpr TrailPoint ChartOrigin{11, 50};

    SharedState& State() { return m_state; }
    const SharedState& State() const { return m_state; }

    void FormCreate();
    void FormResize();
    void Button1Click();
    void Image1DblClick();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void TrackBar1Change();
    void TrackBar2Change();
    void Image2MouseMove();

    // Gives the analysis page the viewer's records in the range the sliders select now; it
    // analyses them at once when shown, otherwise when next shown.
    void RefreshAnalysis();

private:
    Interaction& m_ui;
    SharedState m_state;

public:
    TTabbedNotebook* TabbedNotebook1 = nullptr;

    // Entry page.
    QFrame* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    TLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TLabel* Label3 = nullptr;
    QLineEdit* Edit2 = nullptr;
    TLabel* Label4 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* Button3 = nullptr;

    // Viewer page.
    QFrame* Panel2 = nullptr;
    TImage* Image2 = nullptr;
    QPushButton* Button4 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    TTrackBar* TrackBar2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TLabel* Label5 = nullptr;

    // Analysis page, laid out to the window's size.
    AnalysisPage* AnalysisPage1 = nullptr;

    TFileDialog OpenDialog1;
    TFileDialog SaveDialog1;
    TFileDialog OpenDialog2;
    TColorDialog ColorDialog1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildEntryPage(QWidget* page);
    void BuildViewerPage(QWidget* page);
    void BuildAnalysisPage(QWidget* page);
    void BindHandlers();
    void SetTabOrder();
    void DescribeForScreenReaders();

    void ShowMessage(const QString& text);
    TrailPoint PointerOnChart() const;
    void ReadDataFile(class DataFileReader& reader, const QString& fileName);
    // The slider positions and leap-year choices the viewer's range is computed from.
    RangeControls SliderControls() const;
    void ComputeRange();
    void DrawTrailsInRange();
};

}  // namespace trailvane
