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

// Written to the error output at start when Qt's Russian translation is not installed.
inline constexpr std::string_view QtTranslationMissing =
    "Перевод Qt на русский язык (qtbase_ru) не установлен: окна выбора файла и цвета будут на "
    "английском.";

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
inline constexpr std::string_view AlreadyExists = "такой файл уже существует";
inline constexpr std::string_view Busy = "файл или устройство занято";
inline constexpr std::string_view ProgramRunning = "файл занят выполняемой программой";
inline constexpr std::string_view TooManyOpenInProgram = "программа открыла слишком много файлов";
inline constexpr std::string_view TooManyOpenInSystem = "в системе открыто слишком много файлов";
inline constexpr std::string_view OutOfMemory = "не хватает памяти";
inline constexpr std::string_view FileTooLarge = "файл слишком велик";
inline constexpr std::string_view QuotaExceeded = "превышена дисковая квота";
inline constexpr std::string_view LinkLoop = "слишком много символических ссылок в пути";
inline constexpr std::string_view OtherFileSystem = "файлы лежат на разных файловых системах";
inline constexpr std::string_view InvalidOperation = "недопустимая операция для этого файла";
inline constexpr std::string_view TemporarilyUnavailable = "файл временно недоступен";
inline constexpr std::string_view Interrupted = "операция прервана";
inline constexpr std::string_view NoSuchDeviceOrAddress = "нет такого устройства или адреса";
inline constexpr std::string_view NoSuchDevice = "нет такого устройства";
inline constexpr std::string_view NotSeekable = "по файлу нельзя перемещаться";
inline constexpr std::string_view BadAddress = "неверный адрес в памяти";
inline constexpr std::string_view TooLargeForOperation = "файл слишком велик для этой операции";
inline constexpr std::string_view StaleHandle = "файл на сетевом диске больше недоступен";
inline constexpr std::string_view BadHandle = "неверный дескриптор файла";
inline constexpr std::string_view FolderNotEmpty = "папка не пуста";
inline constexpr std::string_view TooManyLinks = "слишком много ссылок на файл";
inline constexpr std::string_view NoLocks = "нет свободных блокировок файлов";
inline constexpr std::string_view LockDeadlock =
    "блокировка файла привела бы к взаимной блокировке";
inline constexpr std::string_view NotSupported = "операция не поддерживается файловой системой";
inline constexpr std::string_view NotImplemented = "функция не поддерживается системой";
inline constexpr std::string_view TimedOut = "истекло время ожидания";
inline constexpr std::string_view PipeClosed = "канал закрыт";
inline constexpr std::string_view Cancelled = "операция отменена";
inline constexpr std::string_view RemoteIo = "ошибка ввода-вывода на удалённом устройстве";
inline constexpr std::string_view NoConnection = "нет соединения с сетевым диском";
// An errno value without a wording of its own.
std::string UnknownSystemError(int errorNumber);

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
