// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>

#include "analysis_ui/AnalysisPage.h"
#include "app/Unit1.h"
#include "base/Conversions.h"
#include "base/Int32.h"
#include "base/Texts.h"
#include "model/DataFile.h"
#include "picture/QtStrings.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TTrackBar.h"
#include "viewer/DateRange.h"
#include "viewer/Hover.h"

namespace trailvane {

void TForm1::Button4Click() {
    if (!OpenDialog2.Execute()) {
        return;
    }
    m_state.Loaded.LoadedCount = 0;
    m_state.Loaded.EarliestDate = {31, 12};
    m_state.Loaded.LatestDate = {1, 1};

    const QString fileName = OpenDialog2.FileName();
    DataFileReader reader(ToPath(fileName));
    if (reader.IsDataFile()) {
        ReadDataFile(reader, fileName);
        // Opening a file moves no slider: the analysis gets the range the sliders select now.
        RefreshAnalysis(
            RecordsInRange(m_state.Loaded.Records(),
                           trailvane::ComputeRange(m_state.Loaded.EarliestDate,
                                                   m_state.Loaded.LatestDate, SliderControls())),
            true);
        return;
    }
    reader.Close();
    if (!HasFileEnding(fileName.toStdU16String(), u".bmp")) {
        ShowMessage(FromUtf8(texts::OnlyBmp));
        return;
    }
    Image2->LoadFromFile(fileName);
    m_state.Loaded.ChartPath = ToPath(fileName);
    // The picture as opened, before any trail is drawn on it.
    AnalysisPage1->SetChart(m_state.Loaded.ChartPath, Image2->Picture());
}

void TForm1::ReadDataFile(DataFileReader& reader, const QString& fileName) {
    m_state.Loaded.DataFilePath = ToPath(fileName);
    if (ColorDialog1.Execute()) {
        Image2->SetPenColor(ColorDialog1.Color());
    }
    const DataFileReader::Visitor visitor{
        .OnCoordinates =
            [this](const MeteorRecord& r) {
                Image2->MoveTo(r.StartX, r.StartY);
                Image2->LineTo(r.EndX, r.EndY);
            },
        .OnRecord =
            [this](const MeteorRecord& r) {
                UpdateDates(r, m_state.Loaded.EarliestDate, m_state.Loaded.LatestDate);
            },
    };
    const auto end =
        reader.ReadRecords(m_state.Loaded.LoadedTable, m_state.Loaded.LoadedCount, visitor);

    Label1->SetCaption(FromUtf8(TwoDigitDateText(m_state.Loaded.EarliestDate)));
    Label7->SetCaption(FromUtf8(TwoDigitDateText(m_state.Loaded.LatestDate)));
    Label11->SetCaption(Label1->Caption());
    Label12->SetCaption(Label7->Caption());
    m_state.Loaded.FileRecordCount = m_state.Loaded.LoadedCount;
    if (end == DataFileReader::ReadEnd::CapacityReached) {
        ShowMessage(FromUtf8(texts::FileCut(MeteorCapacity)));
    }
}

void TForm1::TrackBar1Change() {
    if (m_state.Loaded.ChartPath.empty()) {
        ShowMessage(FromUtf8(texts::NoChart));
        return;
    }
    TrackBar1->SetSelStart(TrackBar1->Position());
    TrackBar2->SetSelStart(TrackBar1->Position());
    TrackBar1->SetSelEnd(TrackBar2->Position());
    // The start may not pass the end. The correction runs this handler again at once, which does
    // the whole work at the corrected position: doing it twice would report a failure twice.
    if (TrackBar2->Position() < TrackBar1->Position() &&
        TrackBar1->SetPosition(TrackBar2->Position())) {
        return;
    }
    ComputeRange();
    Label11->SetCaption(FromUtf8(RangeDateText(m_state.Range.RangeStart)));
    Image2->LoadFromFile(FromPath(m_state.Loaded.ChartPath));
    Label12->SetCaption(FromUtf8(RangeDateText(m_state.Range.RangeEnd)));
    ShowTrailsInRange();
}

void TForm1::TrackBar2Change() {
    if (m_state.Loaded.ChartPath.empty()) {
        ShowMessage(FromUtf8(texts::NoChart));
        return;
    }
    TrackBar2->SetSelStart(TrackBar1->Position());
    TrackBar2->SetSelEnd(TrackBar2->Position());
    TrackBar1->SetSelEnd(TrackBar2->Position());
    // The end may not pass the start; the correction runs this handler again at once, as above.
    if (TrackBar1->Position() > TrackBar2->Position() &&
        TrackBar2->SetPosition(TrackBar1->Position())) {
        return;
    }
    ComputeRange();
    Label12->SetCaption(FromUtf8(RangeDateText(m_state.Range.RangeEnd)));
    Image2->LoadFromFile(FromPath(m_state.Loaded.ChartPath));
    ShowTrailsInRange();
}

RangeControls TForm1::SliderControls() const {
    return {
        .StartPosition = TrackBar1->Position(),
        .StartMaximum = TrackBar1->Max(),
        .StartLeap = CheckBox1->isChecked(),
        .EndPosition = TrackBar2->Position(),
        .EndMaximum = TrackBar2->Max(),
        .EndLeap = CheckBox2->isChecked(),
    };
}

void TForm1::ComputeRange() {
    m_state.Range = trailvane::ComputeRange(m_state.Loaded.EarliestDate, m_state.Loaded.LatestDate,
                                            SliderControls());
}

void TForm1::ShowTrailsInRange() {
    const std::vector<NumberedRecord> inRange =
        RecordsInRange(m_state.Loaded.Records(), m_state.Range);
    for (const auto& [slot, r] : inRange) {
        Image2->SetPenColor(ColorDialog1.Color());
        Image2->MoveTo(r.StartX, r.StartY);
        Image2->LineTo(r.EndX, r.EndY);
    }
    RefreshAnalysis(inRange);
}

void TForm1::Image2MouseMove() {
    SharedState& s = m_state;
    if (s.Loaded.ChartPath.empty() || s.Loaded.DataFilePath.empty()) {
        return;
    }
    s.Hover.HoverMoveCount = WrapAdd(s.Hover.HoverMoveCount, 1);
    const TrailPoint pointer = PointerOnChart();
    // The readout is repainted at once, not at the next idle moment.
    const auto readout = [this](const QString& text) {
        Label5->SetCaption(text);
        Label5->repaint();
    };
    HoverPass(s.Hover, s.Loaded.Records(), pointer.X, pointer.Y,
              {
                  .Show = [&](const MeteorRecord& r) { readout(FromUtf8(HoverDateText(r))); },
                  .Clear = [&] { readout(QString()); },
              });
}

}  // namespace trailvane
