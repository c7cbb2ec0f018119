// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "platform/DesignFont.h"
#include "platform/RunReported.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TTabbedNotebook.h"
#include "platform/TTrackBar.h"

namespace trailvane {

namespace {

// The design's frame around the client area, and where the window opens.
constexpr int FrameSide = 4;
constexpr int FrameTop = 23;
// Position on the screen and size of the client area without the frame, which is what setGeometry
// takes for a window.
constexpr QRect DesignClientArea(110, 136, 822, 516);

const QString ImageFilter = QStringLiteral("Рисунки (*.bmp)|*.bmp|Все файлы|*.*");
const QString ViewerFilter =
    QStringLiteral("Рисунки (*.bmp)|*.bmp|Файлы Trailvane (*.tv)|*.tvd|Все файлы|*.*");

// Returns the control with its own type, so it can be created, placed and stored in its member in
// one expression. Coordinates are relative to the control's parent.
template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    return control;
}

// Labels keep their designed place and height and size their width to their text.
TLabel* PlaceLabel(const QString& caption, QWidget* page, int left, int top) {
    auto* label = Place(new TLabel(caption, page), left, top, 0, 13);
    label->AutoSize();
    return label;
}

QFrame* MakePanel(QWidget* page) {
    auto* panel = Place(new QFrame(page), 0, 0, 641, 481);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setFocusPolicy(Qt::NoFocus);
    // Opaque, so a widened panel covers the readout beside it instead of showing it through.
    panel->setAutoFillBackground(true);
    return panel;
}

}  // namespace

// CustomizeWindowHint drops the default title bar buttons, so only those listed appear and there
// is no maximize button. The order of the body matters: the pages create the controls that the tab
// order and the handlers then use through their pointers, and FormCreate comes last, on a complete
// window.
TForm1::TForm1(Interaction& ui, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_ui(ui),
      OpenDialog1(ui, FileDialogKind::Open, ImageFilter),
      SaveDialog1(ui, FileDialogKind::Save, QString()),
      OpenDialog2(ui, FileDialogKind::Open, ViewerFilter),
      ColorDialog1(ui) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Trailvane"));
    setFont(DesignFont());
    setGeometry(DesignClientArea);

    TabbedNotebook1 = Place(new TTabbedNotebook(this), 3, 3, 817, 510);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    // The order of these calls is the order of the pages in the notebook.
    BuildEntryPage(TabbedNotebook1->AddPage(QStringLiteral("Данные о метеорах")));
    BuildViewerPage(TabbedNotebook1->AddPage(QStringLiteral("Просмотр результатов")));
    BuildAnalysisPage(TabbedNotebook1->AddPage(QStringLiteral("Анализ")));
    SetTabOrder();
    DescribeForScreenReaders();
    BindHandlers();
    FormCreate();
}

void TForm1::BuildEntryPage(QWidget* page) {
    // Labels first, so they lie beneath every other control of the page.
    Label2 = PlaceLabel(QStringLiteral("Число (ЧЧ) :"), page, 648, 84);
    Label3 = PlaceLabel(QStringLiteral("Месяц (ММ) :"), page, 648, 108);
    Label4 = PlaceLabel(QStringLiteral("Год (ГГГГ) :"), page, 648, 132);

    Panel1 = MakePanel(page);
    // A child of the panel rather than of the page, so it moves with the panel and is clipped to
    // it; both are 641 by 481.
    Image1 = Place(new TImage(Panel1), 0, 0, 641, 481);
    Button1 = Place(new QPushButton(QStringLiteral("Открыть файл"), page), 648, 6, 153, 25);
    Button2 = Place(new QPushButton(QStringLiteral("Сохранить данные"), page), 648, 40, 153, 25);
    Edit1 = Place(new QLineEdit(page), 720, 80, 81, 21);
    Edit2 = Place(new QLineEdit(page), 720, 104, 81, 21);
    Edit3 = Place(new QLineEdit(page), 720, 128, 81, 21);
    Button3 = Place(new QPushButton(QStringLiteral("Добавить метеор"), page), 648, 152, 153, 25);

    const std::pair<QWidget*, const char*> names[] = {
        {Panel1, "Panel1"}, {Image1, "Image1"}, {Button1, "Button1"}, {Button2, "Button2"},
        {Label2, "Label2"}, {Edit1, "Edit1"},   {Label3, "Label3"},   {Edit2, "Edit2"},
        {Label4, "Label4"}, {Edit3, "Edit3"},   {Button3, "Button3"},
    };
    // Names each control after its member. The table copies the pointers, so it has to come after
    // every control in it has been created.
    for (const auto& [control, name] : names) {
        control->setObjectName(QLatin1String(name));
    }
}

void TForm1::BuildViewerPage(QWidget* page) {
    Label1 = PlaceLabel(QStringLiteral("дд.мм"), page, 712, 50);
    Label7 = PlaceLabel(QStringLiteral("дд.мм"), page, 712, 372);
    Label11 = PlaceLabel(QStringLiteral("дд.мм"), page, 656, 392);
    Label12 = PlaceLabel(QStringLiteral("дд.мм"), page, 760, 392);
    Label5 = Place(new TLabel(page), 656, 456, 3, 13);

    Panel2 = MakePanel(page);
    Image2 = Place(new TImage(Panel2), 0, 0, 641, 481);
    // Without tracking, Qt reports pointer moves only while a button is held, and Image2MouseMove
    // would not follow plain hovering.
    Image2->setMouseTracking(true);
    Button4 = Place(new QPushButton(QStringLiteral("Открыть файл"), page), 648, 6, 153, 25);
    TrackBar1 = Place(new TTrackBar(TickSide::Right, 1, page), 664, 48, 33, 345);
    TrackBar2 = Place(new TTrackBar(TickSide::Left, 0, page), 760, 48, 33, 345);
    // The range's end starts at the slider's far end. No handler is bound yet, so this does not
    // run TrackBar2Change.
    TrackBar2->SetPosition(TrackBar2->Max());

    // CheckBox2 shows only its box, at its right end; CheckBox1, created later, lies above it and
    // covers all of it but that box, so one caption stands between the two boxes.
    CheckBox2 = Place(new QCheckBox(page), 688, 408, 97, 17);
    // Right-to-left layout is what moves the box to the control's right end.
    CheckBox2->setLayoutDirection(Qt::RightToLeft);
    // Spans x from 668 to 773, while CheckBox2 spans 688 to 785, so a strip 12 pixels wide at the
    // right stays uncovered for the other box. Moving or widening either one, or creating them in
    // the other order, upsets this.
    CheckBox1 = Place(new QCheckBox(QStringLiteral("Високосный год"), page), 668, 408, 105, 17);

    const std::pair<QWidget*, const char*> names[] = {
        {Panel2, "Panel2"},       {Image2, "Image2"},       {Button4, "Button4"},
        {TrackBar1, "TrackBar1"}, {TrackBar2, "TrackBar2"}, {Label1, "Label1"},
        {Label7, "Label7"},       {Label11, "Label11"},     {Label12, "Label12"},
        {CheckBox2, "CheckBox2"}, {CheckBox1, "CheckBox1"}, {Label5, "Label5"},
    };
    for (const auto& [control, name] : names) {
        control->setObjectName(QLatin1String(name));
    }
}

void TForm1::SetTabOrder() {
    // Hidden controls of the other page are skipped, so each page cycles through its own.
    const QWidget* order[] = {TabbedNotebook1->TabBar(),
                              Button1,
                              Button2,
                              Edit1,
                              Edit2,
                              Edit3,
                              Button3,
                              Button4,
                              TrackBar1,
                              TrackBar2,
                              CheckBox2,
                              CheckBox1};
    // Links each control to the next: twelve entries make eleven calls, and the condition stops
    // before reading past the end. The links are made from first to last because each call places
    // the second control right after the first.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
    }
}

void TForm1::BindHandlers() {
    // Generic in the sender and the signal because buttons, images and sliders differ in type,
    // while each handler is a member without arguments. BindReported also gets m_ui, as
    // RunReported does in resizeEvent.
    const auto bind = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        BindReported(this, m_ui, sender, signal, handler);
    };
    bind(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    bind(Image1, &TImage::DoubleClicked, &TForm1::Image1DblClick);
    bind(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    bind(Button3, &QPushButton::clicked, &TForm1::Button3Click);
    bind(Button4, &QPushButton::clicked, &TForm1::Button4Click);
    bind(TrackBar1, &TTrackBar::Change, &TForm1::TrackBar1Change);
    bind(TrackBar2, &TTrackBar::Change, &TForm1::TrackBar2Change);
    bind(Image2, &TImage::PointerMoved, &TForm1::Image2MouseMove);
}

// Qt also sends this event when the window is first shown, so FormResize runs once before the user
// changes the size.
void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RunReported(m_ui, [this] { FormResize(); });
}

// Taken from the client area's corner on the screen, so it follows the window as it moves and does
// not depend on the real frame's thickness. With the client area at x = 110 this gives 106.
int TForm1::Left() const {
    return mapToGlobal(QPoint(0, 0)).x() - FrameSide;
}
int TForm1::Top() const {
    return mapToGlobal(QPoint(0, 0)).y() - FrameTop;
}
int TForm1::Width() const {
    return width() + 2 * FrameSide;
}
// The frame is uneven: 23 above and 4 below, so a client height of 516 gives 543, while the width
// adds 4 on both sides, 822 giving 830.
int TForm1::Height() const {
    return height() + FrameTop + FrameSide;
}

// Called at the end of the constructor, once the handlers are bound. The slider already stands at
// its maximum from BuildViewerPage, and setting it here again keeps the start state complete in
// one place.
void TForm1::FormCreate() {
    m_state.Entry.MarkingEnd = false;
    m_state.Entry.EntryCount = 0;
    m_state.Hover.HoverMoveCount = 0;
    TrackBar2->SetPosition(TrackBar2->Max());
}

void TForm1::ShowMessage(const QString& text) {
    m_ui.ShowMessage(text);
}

// With the client area at (110, 136) the frame's corner is (106, 113), so the chart's pixel (0, 0)
// lies at (117, 163) on the screen and a pointer at (217, 263) gives (100, 100). Nothing is
// clamped: a pointer left of or above the chart gives negative values, and one past its far edges
// gives values beyond its size.
TrailPoint TForm1::PointerOnChart() const {
    const QPoint pointer = m_ui.CursorPos();
    return {pointer.x() - Left() - ChartOrigin.X, pointer.y() - Top() - ChartOrigin.Y};
}

}  // namespace trailvane
