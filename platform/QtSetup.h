// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

class QCoreApplication;

namespace trailvane {

// Qt's own texts (the file and colour dialogs, the boxes' buttons) in Russian like the program's,
// whatever the system's language: installs Qt's Russian translation from Qt's translations folder
// into `app`. False when that translation is not installed; Qt's texts then stay English. The
// locale stays the system's: the file dialog writes dates and sizes in it whatever the default.
bool UseRussianQtTexts(QCoreApplication& app);

// Qt's dialogs keep their history, view and custom colours in Qt's user settings and read them
// back. While this object lives, those settings lie in a folder of its own (in the session's
// runtime folder, else the temporary one), removed with it, so a run neither inherits another's
// state nor writes into the user's configuration. Create it before the first dialog and keep it
// until the last one is gone.
class RunOnlySettings {
public:
    RunOnlySettings();
    RunOnlySettings(const RunOnlySettings&) = delete;
    RunOnlySettings& operator=(const RunOnlySettings&) = delete;

    // The folder the settings lie in; empty when no temporary folder could be made, and Qt's
    // settings then stay where they were.
    QString Folder() const { return m_folder.isValid() ? m_folder.path() : QString(); }

private:
    QTemporaryDir m_folder;
};

}  // namespace trailvane
