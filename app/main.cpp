// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <cstdio>
#include <string_view>

#include "app/Unit1.h"
#include "base/Texts.h"
#include "platform/DesignFont.h"
#include "platform/QtInteraction.h"
#include "platform/QtSetup.h"

int main(int argc, char* argv[]) {
    // The program keeps no settings; this outlives the application and every dialog.
    const trailvane::RunOnlySettings settings;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trailvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Trailvane"));
    QApplication::setApplicationVersion(QStringLiteral(TRAILVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.trailvane.Trailvane"));
    QApplication::setFont(trailvane::DesignFont());
    if (!trailvane::UseRussianQtTexts(app)) {
        const std::string_view text = trailvane::texts::QtTranslationMissing;
        std::fprintf(stderr, "trailvane: %.*s\n", static_cast<int>(text.size()), text.data());
    }

    trailvane::QtInteraction ui;
    trailvane::TForm1 form(ui);
    ui.SetOwner(&form);
    form.show();
    return QApplication::exec();
}
