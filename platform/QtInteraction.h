// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/Interaction.h"

namespace trailvane {

// The real dialogs and message boxes, modal to the main window.
class QtInteraction final : public Interaction {
public:
    void SetOwner(QWidget* owner) { m_owner = owner; }

    bool ExecuteFileDialog(TFileDialog& dialog) override;
    bool ExecuteColorDialog(TColorDialog& dialog) override;
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    QPoint CursorPos() const override;

    // "Text|pattern|Text|pattern" as Qt name filters that show only the text.
    static QStringList NameFilters(const QString& filter);

private:
    QPointer<QWidget> m_owner;
};

}  // namespace trailvane
