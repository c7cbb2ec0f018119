// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <filesystem>
#include <string_view>

namespace trailvane {

// A file name from a Qt dialog as the path the Qt-free code opens: in the file system's encoding,
// or UTF-16 on Windows, whose file names are.
inline std::filesystem::path ToPath(const QString& fileName) {
#ifdef Q_OS_WIN
    return std::filesystem::path(fileName.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

// A path of the Qt-free code as Qt names the file.
inline QString FromPath(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

// A UTF-8 text of the Qt-free code, for a control or a box.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace trailvane
