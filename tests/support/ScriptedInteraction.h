// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "platform/Interaction.h"

namespace trailvane::support {

// Answers the handlers' dialogs from a script and records every box shown, so tests drive the real
// window without modal dialogs. An unscripted dialog counts as cancelled.
class ScriptedInteraction final : public Interaction {
public:
    // Next file dialog: confirm this name (nullopt: cancel).
    void QueueFile(std::optional<QString> fileName) { m_files.push_back(std::move(fileName)); }
    // Next colour dialog: confirm this colour (nullopt: cancel).
    void QueueColor(std::optional<QColor> color) { m_colors.push_back(color); }
    // Next dialog of the program's own: this step fills it in and says whether it is confirmed.
    void QueueDialog(std::function<bool(QDialog&)> answer) {
        m_dialogs.push_back(std::move(answer));
    }
    void SetCursor(QPoint position) { m_cursor = position; }

    bool ExecuteFileDialog(TFileDialog& dialog) override {
        ++FileDialogsShown;
        LastFilter = dialog.Filter();
        LastOffered = dialog.FileName();
        if (m_files.empty()) {
            return false;
        }
        const std::optional<QString> answer = m_files.front();
        m_files.pop_front();
        if (!answer) {
            return false;
        }
        dialog.SetFileName(*answer);
        return true;
    }

    bool ExecuteColorDialog(TColorDialog& dialog) override {
        ++ColorDialogsShown;
        if (m_colors.empty()) {
            return false;
        }
        const std::optional<QColor> answer = m_colors.front();
        m_colors.pop_front();
        if (!answer) {
            return false;
        }
        dialog.SetColor(*answer);
        return true;
    }

    bool ExecuteDialog(QDialog& dialog) override {
        if (m_dialogs.empty()) {
            return false;
        }
        const std::function<bool(QDialog&)> answer = std::move(m_dialogs.front());
        m_dialogs.pop_front();
        return answer(dialog);
    }
    void ShowMessage(const QString& text) override { Messages << text; }
    void ShowError(const QString& text) override { Errors << text; }
    QPoint CursorPos() const override { return m_cursor; }

    QStringList Messages;
    QStringList Errors;
    QString LastFilter;
    QString LastOffered;  // the file name the last file dialog opened with
    int FileDialogsShown = 0;
    int ColorDialogsShown = 0;

private:
    std::deque<std::optional<QString>> m_files;
    std::deque<std::optional<QColor>> m_colors;
    std::deque<std::function<bool(QDialog&)>> m_dialogs;
    QPoint m_cursor;
};

}  // namespace trailvane::support
