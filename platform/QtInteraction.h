// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColorDialog>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/Interaction.h"

namespace trailvane {

// The real dialogs and message boxes, modal to the main window.
class QtInteraction final : public Interaction {
public:
    void SetOwner(QWidget* owner) { m_owner = owner; }

    bool ExecuteFileDialog(TFileDialog& dialog) override;
    bool ExecuteColorDialog(TColorDialog& dialog) override;
    bool ExecuteDialog(QDialog& dialog) override;
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    QPoint CursorPos() const override;

    // "Text|pattern|Text|pattern" as Qt name filters that show only the text.
    static QStringList NameFilters(const QString& filter);

    // The Qt dialog that stands for `dialog`, not yet shown: Qt's own widgets (not the desktop's),
    // its filters, an open or a save mode that takes any typed name (the handler reports a missing
    // file in its own words), no question before overwriting, and the folder and name of the last
    // choice.
    static std::unique_ptr<QFileDialog> MakeFileDialog(const TFileDialog& dialog, QWidget* owner);
    // The Qt colour dialog that stands for `dialog`, not yet shown, starting at its colour.
    static std::unique_ptr<QColorDialog> MakeColorDialog(const TColorDialog& dialog,
                                                         QWidget* owner);

private:
    QPointer<QWidget> m_owner;
};

}  // namespace trailvane
