// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every message the program shows, in Russian, in one place. Whole messages are complete sentences;
// reasons are the lower-case middle parts that a message names after a file.
namespace trailvane::texts {

// --- Entry page ---------------------------------------------------------------------------------

// A chart whose name does not end in ".bmp"; shown on both pages.
inline constexpr std::string_view OnlyBmp = "Поддерживается только формат BMP";
inline constexpr std::string_view DayRefused = "Неправильно указано число.";
inline constexpr std::string_view MonthRefused = "Неправильно указан месяц.";
inline constexpr std::string_view YearRefused = "Неправильно указан год.";

// The list already holds `capacity` meteors.
std::string ListFull(int capacity);

// --- Viewer page --------------------------------------------------------------------------------

// A slider moved before a chart was opened on the viewer page.
inline constexpr std::string_view NoChart = "Рисунок не загружен";

// A data file holds more meteors than the `capacity` that were loaded.
std::string FileCut(int capacity);

// --- Errors -------------------------------------------------------------------------------------

// An error that is not one of the program's own.
inline constexpr std::string_view UnexpectedError = "Непредвиденная ошибка.";

// Text that is not an optional sign and decimal digits.
std::string NotAWholeNumber(std::string_view text);
// A whole number beyond the 32-bit range.
std::string NumberOutOfRange(std::string_view text);
// A number that has no nearest 64-bit whole number; `number` as FloatToStr writes it.
std::string NotRoundable(std::string_view number);

// File messages: `file` as the user chose it, `reason` one of the reasons below or SystemReason.
std::string SaveFailed(std::string_view file, std::string_view reason);
std::string OpenFailed(std::string_view file, std::string_view reason);
std::string ReadFailed(std::string_view file, std::string_view reason);
// A data file value that is not a 32-bit whole number; `value` is the start of its text.
std::string BadValue(std::string_view file, int line, std::string_view value);
std::string PictureOpenFailed(std::string_view file, std::string_view reason);

// --- Reasons ------------------------------------------------------------------------------------

namespace reason {

// Wordings of errno values.
inline constexpr std::string_view NoSuchFileOrFolder = "нет такого файла или папки";
inline constexpr std::string_view NoAccess = "нет прав доступа";
inline constexpr std::string_view IsAFolder = "это папка, а не файл";
inline constexpr std::string_view NotAFolderOnPath = "часть пути не является папкой";
inline constexpr std::string_view DiskFull = "на диске нет места";
inline constexpr std::string_view ReadOnlyFileSystem = "файловая система только для чтения";
inline constexpr std::string_view NameTooLong = "слишком длинное имя";
inline constexpr std::string_view InputOutput = "ошибка ввода-вывода";

// A path that exists but is neither a folder nor a regular file (a pipe, a device).
inline constexpr std::string_view NotARegularFile = "это не обычный файл";

// Why a chart could not be loaded.
inline constexpr std::string_view NoSuchFile = "нет такого файла";
inline constexpr std::string_view NoReadPermission = "нет прав на чтение";
inline constexpr std::string_view CannotRead = "файл не удаётся прочитать";
inline constexpr std::string_view NotBmpOrDamaged = "это не рисунок BMP, или он повреждён";
inline constexpr std::string_view PictureDamaged = "рисунок повреждён";
// The sides a picture's header declares are beyond what may be decoded.
std::string PictureTooLarge(std::int64_t width, std::int64_t height);

}  // namespace reason

}  // namespace trailvane::texts
