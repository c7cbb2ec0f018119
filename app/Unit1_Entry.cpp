// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>

#include "app/Unit1.h"
#include "base/Conversions.h"
#include "base/Texts.h"
#include "entry/DateChecks.h"
#include "model/DataFile.h"
#include "picture/QtStrings.h"
#include "platform/TImage.h"

namespace trailvane {

void TForm1::Button1Click() {
    if (!OpenDialog1.Execute()) {
        return;
    }
    const QString fileName = OpenDialog1.FileName();
    if (!HasFileEnding(fileName.toStdU16String(), u".bmp")) {
        ShowMessage(FromUtf8(texts::OnlyBmp));
        return;
    }
    Image1->LoadFromFile(fileName);
}

void TForm1::Image1DblClick() {
    const TrailPoint point = PointerOnChart();
    if (!m_state.Entry.MarkingEnd) {
        m_state.Entry.MarkStart = point;
        m_state.Entry.MarkingEnd = true;
    } else {
        m_state.Entry.MarkEnd = point;
        m_state.Entry.MarkingEnd = false;
    }
}

void TForm1::Button3Click() {
    const auto checked = CheckEntryDate(Edit1->text().toStdString(), Edit2->text().toStdString(),
                                        Edit3->text().toStdString());
    if (const auto* refusal = std::get_if<std::string>(&checked)) {
        ShowMessage(FromUtf8(*refusal));
        return;
    }
    if (m_state.Entry.EntryCount >= MeteorCapacity) {
        ShowMessage(FromUtf8(texts::ListFull(MeteorCapacity)));
        return;
    }
    const CheckedDate& date = std::get<CheckedDate>(checked);
    const TrailPoint start = m_state.Entry.MarkStart;
    const TrailPoint end = m_state.Entry.MarkEnd;
    m_state.Entry.EntryTable[static_cast<std::size_t>(m_state.Entry.EntryCount)] = {
        start.X, start.Y, end.X, end.Y, date.Day, date.Month, date.Year};
    ++m_state.Entry.EntryCount;

    Image1->SetPenColor(Qt::white);
    Image1->MoveTo(start.X, start.Y);
    Image1->LineTo(end.X, end.Y);
}

void TForm1::Button2Click() {
    if (!SaveDialog1.Execute()) {
        return;
    }
    const QString fileName =
        QString::fromStdU16String(DataFileName(SaveDialog1.FileName().toStdU16String()));
    WriteDataFile(ToPath(fileName), m_state.Entry.EntryTable, m_state.Entry.EntryCount);
}

}  // namespace trailvane
