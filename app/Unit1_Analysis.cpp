// SPDX-License-Identifier: GPL-3.0-or-later
#include <QVBoxLayout>

#include "analysis_ui/AnalysisPage.h"
#include "app/Unit1.h"
#include "platform/TTabbedNotebook.h"

namespace trailvane {

namespace {

constexpr int ViewerPageIndex = 1;

}  // namespace

void TForm1::BuildAnalysisPage(QWidget* page) {
    AnalysisPage1 = new AnalysisPage(m_ui, page);
    AnalysisPage1->setObjectName(QStringLiteral("AnalysisPage1"));
    // Unlike the designed pages, this one is laid out, so it follows the window's size.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AnalysisPage1);
    connect(AnalysisPage1, &AnalysisPage::ViewerRequested, this,
            [this] { TabbedNotebook1->SetPageIndex(ViewerPageIndex); });
}

void TForm1::RefreshAnalysis(std::span<const NumberedRecord> inRange, bool newFile) {
    if (!m_state.Loaded.DataFilePath.empty()) {
        AnalysisPage1->SetTrails(inRange, newFile ? AnalysisPage::TrailsChange::NewNight
                                                  : AnalysisPage::TrailsChange::Range);
    }
}

}  // namespace trailvane
