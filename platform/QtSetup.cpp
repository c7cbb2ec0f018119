// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

namespace trailvane {

bool UseRussianQtTexts(QCoreApplication& app) {
    auto* const translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

namespace {

// The session's runtime folder goes at logout, so a run that is killed leaves nothing for long.
QString RunFolderPlace() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

RunOnlySettings::RunOnlySettings()
    : m_folder(RunFolderPlace() + QStringLiteral("/trailvane-settings-XXXXXX")) {
    if (!m_folder.isValid()) {
        return;
    }
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, m_folder.path());
        }
    }
}

}  // namespace trailvane
