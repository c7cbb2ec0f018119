// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <span>

#include "app/WindowState.h"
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

    // Unit1.cpp: the window's start.
    void FormCreate();

    // Unit1_Layout.cpp: following the window's size.
    void FormResize();

    // Unit1_Entry.cpp: the entry page.
    void Button1Click();
    void Image1DblClick();
    void Button2Click();
    void Button3Click();

    // Unit1_Viewer.cpp: the viewer page.
    void Button4Click();
    void TrackBar1Change();
    void TrackBar2Change();
    void Image2MouseMove();

    // Unit1_Analysis.cpp: the analysis page. Gives it the viewer's records in range, with their
    // slots, when a data file is open, and whether they come from a data file just opened (a new
    // night) or a slider step; it analyses them at once, shown or not.
    void RefreshAnalysis(std::span<const NumberedRecord> inRange, bool newFile = false);

private:
    Interaction& m_ui;
    SharedState m_state;

public:
    TTabbedNotebook* TabbedNotebook1 = nullptr;  // the pages' tabs, Ctrl+Tab between them

    // Entry page: marking trails on a chart and saving them.
    QFrame* Panel1 = nullptr;        // the sunken frame around Image1
    TImage* Image1 = nullptr;        // the chart; double-clicks mark a trail's start and end
    QPushButton* Button1 = nullptr;  // "Открыть файл": opens a chart
    QPushButton* Button2 = nullptr;  // "Сохранить данные": saves the list as a data file
    TLabel* Label2 = nullptr;        // "Число (ЧЧ) :"
    QLineEdit* Edit1 = nullptr;      // the day
    TLabel* Label3 = nullptr;        // "Месяц (ММ) :"
    QLineEdit* Edit2 = nullptr;      // the month
    TLabel* Label4 = nullptr;        // "Год (ГГГГ) :"
    QLineEdit* Edit3 = nullptr;      // the year
    QPushButton* Button3 = nullptr;  // "Добавить метеор": adds the marked trail to the list

    // Viewer page: a data file's trails over the chart, narrowed to a range of dates.
    QFrame* Panel2 = nullptr;        // the sunken frame around Image2
    TImage* Image2 = nullptr;        // the chart with the trails in range; hovering shows a date
    QPushButton* Button4 = nullptr;  // "Открыть файл": opens a chart or a data file
    TTrackBar* TrackBar1 = nullptr;  // the range's start
    TTrackBar* TrackBar2 = nullptr;  // the range's end
    TLabel* Label1 = nullptr;        // the file's earliest date
    TLabel* Label7 = nullptr;        // the file's latest date
    TLabel* Label11 = nullptr;       // the range's start date
    TLabel* Label12 = nullptr;       // the range's end date
    QCheckBox* CheckBox2 = nullptr;  // leap year for the range's end, only its box shows
    QCheckBox* CheckBox1 = nullptr;  // "Високосный год": leap year for the range's start
    TLabel* Label5 = nullptr;        // the date of the trail under the pointer

    // Analysis page, laid out to the window's size.
    AnalysisPage* AnalysisPage1 = nullptr;

    TFileDialog OpenDialog1;    // the entry page's chart
    TFileDialog SaveDialog1;    // the entry page's data file
    TFileDialog OpenDialog2;    // the viewer page's chart or data file
    TColorDialog ColorDialog1;  // the viewer page's trail colour

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Unit1.cpp: building the designed pages and binding their handlers.
    void BuildEntryPage(QWidget* page);
    void BuildViewerPage(QWidget* page);
    void BindHandlers();
    void SetTabOrder();
    void ShowMessage(const QString& text);
    TrailPoint PointerOnChart() const;

    // Unit1_Analysis.cpp.
    void BuildAnalysisPage(QWidget* page);

    // Unit1_Accessibility.cpp.
    void DescribeForScreenReaders();

    // Unit1_Viewer.cpp.
    void ReadDataFile(class DataFileReader& reader, const QString& fileName);
    // The slider positions and leap-year choices the viewer's range is computed from.
    RangeControls SliderControls() const;
    void ComputeRange();
    // Draws the trails in the range and hands the same records to the analysis page.
    void ShowTrailsInRange();
};

}  // namespace trailvane
