#pragma once

#include <QFile>
#include <QString>
#include <filesystem>
#include <string>

namespace trailvane {

// A file name from a Qt dialog as the path the Qt-free code opens, in the file system's encoding.
inline std::filesystem::path ToPath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

// A UTF-8 text of the Qt-free code, for a control or a box.
inline QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace trailvane
