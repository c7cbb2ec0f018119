#include "model/Errors.h"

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

}  // namespace trailvane
