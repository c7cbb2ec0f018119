// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

class QDialog;

namespace trailvane {

class TFileDialog;
class TColorDialog;

// Everything a handler asks of the user or the screen. The program uses the real dialogs; tests
// script the answers, so they can drive the real window without modal boxes.
class Interaction {
public:
    virtual ~Interaction() = default;

    // True when the user confirmed; the dialog then holds the chosen name or colour.
    virtual bool ExecuteFileDialog(TFileDialog& dialog) = 0;
    virtual bool ExecuteColorDialog(TColorDialog& dialog) = 0;
    // The program's own dialog, filled in by the user; true when the user confirmed it.
    virtual bool ExecuteDialog(QDialog& dialog) = 0;

    // The program's own message: no icon, one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // An error that ended a handler: error icon, one OK button.
    virtual void ShowError(const QString& text) = 0;

    // The pointer's position in screen pixels.
    virtual QPoint CursorPos() const = 0;
};

enum class FileDialogKind { Open, Save };

// A file dialog that remembers the last name chosen (and with it the folder) for the run.
class TFileDialog {
public:
    TFileDialog(Interaction& ui, FileDialogKind kind, QString filter)
        : m_ui(ui), m_kind(kind), m_filter(std::move(filter)) {}

    bool Execute() { return m_ui.ExecuteFileDialog(*this); }

    FileDialogKind Kind() const { return m_kind; }
    // Pairs of shown text and pattern separated by "|", as in "Рисунки (*.bmp)|*.bmp".
    const QString& Filter() const { return m_filter; }
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }

private:
    Interaction& m_ui;
    const FileDialogKind m_kind;
    const QString m_filter;
    QString m_fileName;
};

// A colour dialog whose colour, black at first, changes only when the user confirms a choice.
class TColorDialog {
public:
    explicit TColorDialog(Interaction& ui) : m_ui(ui) {}

    bool Execute() { return m_ui.ExecuteColorDialog(*this); }

    QColor Color() const { return m_color; }
    void SetColor(QColor color) { m_color = color; }

private:
    Interaction& m_ui;
    QColor m_color = Qt::black;
};

}  // namespace trailvane
