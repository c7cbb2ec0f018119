// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Texts.h"

namespace trailvane::texts {

namespace {

std::string Quoted(std::string_view name) {
    return "«" + std::string(name) + "»";
}

std::string FileMessage(std::string_view start, std::string_view file, std::string_view reason) {
    return std::string(start) + Quoted(file) + ": " + std::string(reason) + ".";
}

}  // namespace

std::string ListFull(int capacity) {
    return "Список заполнен: можно добавить не более " + std::to_string(capacity) + " метеоров.";
}

std::string FileCut(int capacity) {
    const std::string count = std::to_string(capacity);
    return "Файл содержит больше " + count + " метеоров: загружены первые " + count + ".";
}

std::string NotAWholeNumber(std::string_view text) {
    return Quoted(text) + " не является целым числом.";
}

std::string NumberOutOfRange(std::string_view text) {
    return Quoted(text) + " выходит за пределы допустимых чисел.";
}

std::string NotRoundable(std::string_view number) {
    return "Число " + std::string(number) + " нельзя округлить до целого.";
}

std::string SaveFailed(std::string_view file, std::string_view reason) {
    return FileMessage("Не удалось сохранить файл ", file, reason);
}

std::string OpenFailed(std::string_view file, std::string_view reason) {
    return FileMessage("Не удалось открыть файл ", file, reason);
}

std::string ReadFailed(std::string_view file, std::string_view reason) {
    return FileMessage("Не удалось прочитать файл ", file, reason);
}

std::string BadValue(std::string_view file, int line, std::string_view value) {
    return "Неверный формат числа в файле " + Quoted(file) + ", строка " + std::to_string(line) +
           ": " + Quoted(value) + " не является целым 32-битным числом.";
}

std::string PictureOpenFailed(std::string_view file, std::string_view reason) {
    return FileMessage("Не удалось открыть рисунок ", file, reason);
}

namespace reason {

std::string PictureTooLarge(std::int64_t width, std::int64_t height) {
    return "рисунок слишком велик (" + std::to_string(width) + " × " + std::to_string(height) +
           " точек)";
}

}  // namespace reason

}  // namespace trailvane::texts
