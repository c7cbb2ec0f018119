// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtInteraction.h"

#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace trailvane {

namespace {

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QStringLiteral("Trailvane"), text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.adjustSize();
    // Centred on the screen, not on the window.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->geometry().center());
        box.move(frame.topLeft());
    }
    box.exec();
}

}  // namespace

QStringList QtInteraction::NameFilters(const QString& filter) {
    QStringList result;
    const QStringList fields = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        QString patterns = fields[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns == QLatin1String("*.*")) {
            patterns = QStringLiteral("*");
        }
        result << fields[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

bool QtInteraction::ExecuteFileDialog(TFileDialog& dialog) {
    QFileDialog box(m_owner);
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setOption(QFileDialog::DontConfirmOverwrite);
    box.setOption(QFileDialog::HideNameFilterDetails);
    const bool save = dialog.Kind() == FileDialogKind::Save;
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    box.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!dialog.Filter().isEmpty()) {
        box.setNameFilters(NameFilters(dialog.Filter()));
    }
    if (!dialog.FileName().isEmpty()) {
        const QFileInfo last(dialog.FileName());
        box.setDirectory(last.absolutePath());
        box.selectFile(last.fileName());
    }
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) {
        return false;
    }
    dialog.SetFileName(box.selectedFiles().constFirst());
    return true;
}

bool QtInteraction::ExecuteColorDialog(TColorDialog& dialog) {
    QColorDialog box(dialog.Color(), m_owner);
    box.setOption(QColorDialog::DontUseNativeDialog);
    if (box.exec() != QDialog::Accepted) {
        return false;
    }
    dialog.SetColor(box.selectedColor());
    return true;
}

void QtInteraction::ShowMessage(const QString& text) {
    ShowBox(m_owner, QMessageBox::NoIcon, text);
}

void QtInteraction::ShowError(const QString& text) {
    ShowBox(m_owner, QMessageBox::Critical, text);
}

QPoint QtInteraction::CursorPos() const {
    return QCursor::pos();
}

}  // namespace trailvane
