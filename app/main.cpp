// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "app/Unit1.h"
#include "platform/DesignFont.h"
#include "platform/QtInteraction.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trailvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Trailvane"));
    QApplication::setApplicationVersion(QStringLiteral(TRAILVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.trailvane.Trailvane"));
    QApplication::setFont(trailvane::DesignFont());

    trailvane::QtInteraction ui;
    trailvane::TForm1 form(ui);
    ui.SetOwner(&form);
    form.show();
    return QApplication::exec();
}
