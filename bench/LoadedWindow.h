// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <string>

#include "app/Unit1.h"
#include "bench/Fixtures.h"
#include "support/ScriptedInteraction.h"

namespace trailvane::bench {

// A window with a chart and 1024 trails opened on the viewer page, as a user would: the chart
// through Button4, then the data file through Button4 with a colour chosen.
struct LoadedWindow {
    support::ScriptedInteraction Ui;
    TForm1 Form{Ui};

    // Returns an empty string on success, otherwise what went wrong.
    std::string Open(const QString& chart, const QString& data) {
        Ui.QueueFile(chart);
        Form.Button4Click();
        Ui.QueueFile(data);
        Ui.QueueColor(QColor(255, 220, 0));
        Form.Button4Click();
        if (!Ui.Errors.isEmpty() || !Ui.Messages.isEmpty()) {
            return "opening showed a box: " + (Ui.Errors + Ui.Messages).join(" / ").toStdString();
        }
        if (Form.State().Loaded.ChartPath.empty() ||
            Form.State().Loaded.FileRecordCount != TrailCount) {
            return "the chart or the 1024 trails did not load";
        }
        return {};
    }
};

}  // namespace trailvane::bench
