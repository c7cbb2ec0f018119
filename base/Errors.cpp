#include "base/Errors.h"

#include <cerrno>
#include <cstring>

namespace trailvane {

std::string SystemReason(int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
            return "нет такого файла или папки";
        case EACCES:
        case EPERM:
            return "нет прав доступа";
        case EISDIR:
            return "это папка, а не файл";
        case ENOTDIR:
            return "часть пути не является папкой";
        case ENOSPC:
            return "на диске нет места";
        case EROFS:
            return "файловая система только для чтения";
        case ENAMETOOLONG:
            return "слишком длинное имя";
        case EIO:
            return "ошибка ввода-вывода";
        default:
            return std::strerror(errorNumber);
    }
}

std::string NotARegularFileReason(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        return SystemReason(EISDIR);
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return "это не обычный файл";
    }
    return {};
}

}  // namespace trailvane
