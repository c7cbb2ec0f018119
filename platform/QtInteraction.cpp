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

std::unique_ptr<QFileDialog> QtInteraction::MakeFileDialog(const TFileDialog& dialog,
                                                           QWidget* owner) {
    auto box = std::make_unique<QFileDialog>(owner);
    box->setOption(QFileDialog::DontUseNativeDialog);
    box->setOption(QFileDialog::DontConfirmOverwrite);
    box->setOption(QFileDialog::HideNameFilterDetails);
    box->setAcceptMode(dialog.Kind() == FileDialogKind::Save ? QFileDialog::AcceptSave
                                                             : QFileDialog::AcceptOpen);
    // Qt's own check of an open name stops it with a box of Qt's words; the handler's is enough.
    box->setFileMode(QFileDialog::AnyFile);
    if (!dialog.Filter().isEmpty()) {
        box->setNameFilters(NameFilters(dialog.Filter()));
    }
    if (!dialog.FileName().isEmpty()) {
        const QFileInfo last(dialog.FileName());
        box->setDirectory(last.absolutePath());
        box->selectFile(last.fileName());
    }
    return box;
}

std::unique_ptr<QColorDialog> QtInteraction::MakeColorDialog(const TColorDialog& dialog,
                                                             QWidget* owner) {
    auto box = std::make_unique<QColorDialog>(dialog.Color(), owner);
    box->setOption(QColorDialog::DontUseNativeDialog);
    return box;
}

bool QtInteraction::ExecuteFileDialog(TFileDialog& dialog) {
    const std::unique_ptr<QFileDialog> box = MakeFileDialog(dialog, m_owner);
    if (box->exec() != QDialog::Accepted || box->selectedFiles().isEmpty()) {
        return false;
    }
    dialog.SetFileName(box->selectedFiles().constFirst());
    return true;
}

bool QtInteraction::ExecuteColorDialog(TColorDialog& dialog) {
    const std::unique_ptr<QColorDialog> box = MakeColorDialog(dialog, m_owner);
    if (box->exec() != QDialog::Accepted) {
        return false;
    }
    dialog.SetColor(box->selectedColor());
    return true;
}

bool QtInteraction::ExecuteDialog(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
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
