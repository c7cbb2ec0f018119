// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "app/Unit1.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TTabbedNotebook.h"
#include "platform/TTrackBar.h"

namespace trailvane {

namespace {

// Each sets one bound and keeps the other three; Qt treats negative sizes as zero.
void SetLeft(QWidget* w, int left) {
    w->move(left, w->y());
}
void SetWidth(QWidget* w, int width) {
    w->resize(width, w->height());
}
void SetHeight(QWidget* w, int height) {
    w->resize(w->width(), height);
}

}  // namespace

void TForm1::FormResize() {
    const int w = Width();
    const int h = Height();
    SetWidth(TabbedNotebook1, w - 13);
    SetHeight(TabbedNotebook1, h - 33);
    SetLeft(Button1, w - 182);
    SetLeft(Button2, w - 182);
    SetLeft(Button3, w - 182);
    SetLeft(Button4, w - 182);
    SetLeft(Label1, w - 118);
    SetLeft(Label2, w - 182);
    SetLeft(Label3, w - 182);
    SetLeft(Label4, w - 182);
    SetLeft(Label7, w - 118);
    SetLeft(Label11, w - 174);
    SetLeft(Label12, w - 70);
    SetLeft(Edit1, w - 110);
    SetLeft(Edit2, w - 110);
    SetLeft(Edit3, w - 110);
    SetWidth(Image1, w - 189);
    SetHeight(Image1, h - 62);
    SetWidth(Panel1, w - 189);
    SetHeight(Panel1, h - 62);
    SetWidth(Image2, w - 189);
    SetHeight(Image2, h - 62);
    SetWidth(Panel2, w - 189);
    SetHeight(Panel2, h - 62);
    SetLeft(TrackBar1, w - 166);
    SetLeft(TrackBar2, w - 70);
    SetLeft(CheckBox1, w - 162);
    SetLeft(CheckBox2, w - 142);
}

}  // namespace trailvane
