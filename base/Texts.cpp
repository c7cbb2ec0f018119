// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Texts.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace trailvane::texts {

namespace {

// The length of the well-formed UTF-8 sequence that starts the text, or 0 when it starts with a
// byte that begins none (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead >= 0x01 && lead <= 0x7F) {
        return 1;
    }
    // The allowed range of the second byte depends on the first (Unicode's table 3-7).
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Text taken from a file into a message: a byte that is not UTF-8, or a zero that would end the
// message early, shows as the replacement character.
std::string Quoted(std::string_view name) {
    std::string out = "«";
    while (!name.empty()) {
        const std::size_t length = SequenceLength(name);
        out += length == 0 ? std::string_view("\uFFFD") : name.substr(0, length);
        name.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return out + "»";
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

std::string TooFewStars(std::size_t count) {
    return "Для калибровки карты нужны хотя бы три звезды, а указано " + std::to_string(count) +
           ".";
}

std::string CalibrationRefused(std::string_view rms, std::string_view limit) {
    return "Калибровка отклонена: звёзды отстоят от своих мест на карте в среднем на " +
           std::string(rms) + " пикс., допустимо не больше " + std::string(limit) +
           ". Проверьте, те ли звёзды отмечены.";
}

std::string CalibrationLine(std::string_view file, int line, std::string_view why) {
    return "Файл калибровки " + std::string(file) + ", строка " + std::to_string(line) + ": " +
           std::string(why);
}

std::string CalibrationIncomplete(std::string_view file, bool hasCentre) {
    return "Файл калибровки " + std::string(file) + ": не указаны " +
           (hasCentre ? "масштаб (scale)." : "центр карты (centre).");
}

std::string NumbersWanted(std::string_view key, std::size_t count) {
    // A number agrees with its count as Russian says it: "одно число", "два числа", "пять чисел".
    static constexpr std::array<std::string_view, 5> Counted{"", "одно число", "два числа",
                                                             "три числа", "четыре числа"};
    const std::string wanted = count >= 1 && count < Counted.size()
                                   ? std::string(Counted[count])
                                   : std::to_string(count) + " чисел";
    return "после " + Quoted(key) + " нужно " + wanted + ".";
}

std::string NotANumber(std::string_view text) {
    return Quoted(text) + " не является числом.";
}

std::string UnknownKey(std::string_view key) {
    return "неизвестный параметр " + Quoted(key) + ".";
}

std::string FieldCount(std::size_t count) {
    return "нужно 13 полей через «|», а их " + std::to_string(count) + ".";
}

std::string NotADayMonth(std::string_view text) {
    return Quoted(text) + " не является датой вида Д.М.";
}

std::string ShowerTableLine(int line, std::string_view why) {
    return "Таблица потоков, строка " + std::to_string(line) + ": " + std::string(why);
}

std::string TooFewTrails(int usable) {
    return "Для поиска радианта нужны хотя бы два следа ненулевой длины, а их " +
           std::to_string(usable) + ".";
}

std::string OptionNotNumber(std::string_view option, std::string_view text) {
    return "Значение " + Quoted(text) + " параметра " + std::string(option) +
           " не является числом.";
}

std::string OptionNotDayMonth(std::string_view option, std::string_view text) {
    return "Значение " + Quoted(text) + " параметра " + std::string(option) +
           " не является датой вида ДЕНЬ.МЕСЯЦ, например 11.8.";
}

std::string ExtraArgument(std::string_view argument) {
    return "Лишний аргумент " + Quoted(argument) + ": файл данных уже указан.";
}

std::string UnknownOption(std::string_view option) {
    return "Неизвестный параметр " + Quoted(option) + ".";
}

std::string OptionWantsValue(std::string_view option) {
    return "После параметра " + std::string(option) + " нужно значение.";
}

std::string OptionTwice(std::string_view option) {
    return "Параметр " + std::string(option) + " указан дважды.";
}

std::string CentreNotRaDec(std::string_view text) {
    return "Значение " + Quoted(text) +
           " параметра --centre должно быть вида ПВ,СКЛ в градусах, например 40,50.";
}

std::string UnknownRule(std::string_view rule) {
    return "Неизвестное правило " + Quoted(rule) +
           ": нужно likelihood (по вероятности) или imo (правило IMO).";
}

std::string SiteOutOfRange(std::string_view text) {
    return "Место наблюдения " + Quoted(text) +
           " параметра --site: нужна широта от -90 до 90 градусов и, если указана, долгота от "
           "-180 до 180.";
}

std::string PlotErrorOutOfRange(std::string_view text) {
    return "Ошибка нанесения " + Quoted(text) +
           " параметра --plot-error: нужно число градусов больше 0 и не больше 20.";
}

std::string DriftNotUnderstood(std::string_view text) {
    return "Дрейф " + Quoted(text) +
           " параметра --drift: нужно смещение радианта за сутки ПВ,СКЛ в градусах или код "
           "потока из списка (например PER).";
}

std::string MapNotPng(std::string_view text) {
    return "Карта радиантов " + Quoted(text) +
           " параметра --map записывается рисунком PNG: имя должно оканчиваться на .png.";
}

std::string UnknownFormat(std::string_view format) {
    return "Неизвестный формат " + Quoted(format) + ": допустимы text, csv и json.";
}

std::string NotADataFile(std::string_view file) {
    return "Файл " + std::string(file) +
           " не является файлом данных Trailvane: его первая строка не «Trailvane file».";
}

std::string ReportRadiant(std::string_view ra, std::string_view dec, std::string_view x,
                          std::string_view y) {
    return "Радиант: прямое восхождение " + std::string(ra) + "°, склонение " + std::string(dec) +
           "° (J2000); на карте x = " + std::string(x) + ", y = " + std::string(y) + ".\n";
}

std::string ReportError(std::string_view major, std::string_view minor, std::string_view angle) {
    return "Погрешность (1σ): " + std::string(major) + "° × " + std::string(minor) +
           "°, позиционный угол большой оси " + std::string(angle) + "°.\n";
}

std::string ReportUsed(int used, std::size_t total) {
    return "Радиант найден по " + std::to_string(used) + " следам из " + std::to_string(total) +
           ".\n";
}

std::string Chance(double p) {
    // Below a thousandth the figure says only that the chance is negligible.
    if (p < 0.001) {
        return "p < 0,001";
    }
    char text[32];
    std::snprintf(text, sizeof text, "p = %.3f", p);
    std::string out = text;
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

std::string NotDistinctWhy(double p) {
    return std::string(RadiantNotDistinct) +
           ": следы сходятся не лучше, чем сходились бы следы тех же мест и длин со случайными "
           "направлениями (" +
           Chance(p) + ").";
}

std::string ChanceByTest(double p, std::string_view test) {
    return Chance(p) + ", " + std::string(test);
}

std::string Significance(double p) {
    return "Вероятность такого схождения при случайных направлениях " + Chance(p) + ".";
}

std::string ReportRadiantLine(int number, std::string_view name, std::string_view ra,
                              std::string_view dec, std::string_view error, int support,
                              std::string_view chance, bool significant) {
    return std::to_string(number) + ". " + std::string(name) + ": прямое восхождение " +
           std::string(ra) + "°, склонение " + std::string(dec) + "°, погрешность (1σ) " +
           std::string(error) + "°, по " + std::to_string(support) + " следам, " +
           std::string(chance) + (significant ? "." : "; не выделяется.") + "\n";
}

std::string ReportReference(std::string_view date) {
    return "Следы повёрнуты с учётом дрейфа радианта на " + std::string(date) + ".\n";
}

std::string ReportZeroLength(int count) {
    return "Следы нулевой длины не учтены: " + std::to_string(count) + ".\n";
}

std::string AnalysisNeedsViewer(bool hasChart, bool hasData) {
    const char* missing = !hasChart && !hasData ? "не открыты карта и файл метеоров"
                          : !hasChart ? "не открыта карта"
                                      : "не открыт файл метеоров";
    return std::string("Для анализа на странице «Просмотр результатов» ") + missing + ".";
}

std::string AnalysisRadiant(std::string_view ra, std::string_view dec, std::string_view major,
                            std::string_view minor, std::string_view x, std::string_view y,
                            int used, std::size_t total) {
    return "Радиант: α = " + std::string(ra) + "°, δ = " + std::string(dec) + "° (J2000), ошибка " +
           std::string(major) + "° × " + std::string(minor) + "°; на карте x = " + std::string(x) +
           ", y = " + std::string(y) + ". Найден по " + std::to_string(used) + " следам из " +
           std::to_string(total) + ".";
}

std::string AnalysisRadiantFirst(std::string_view ra, std::string_view dec, std::string_view x,
                                 std::string_view y, int used, std::size_t total) {
    return "Радиант: α = " + std::string(ra) + "°, δ = " + std::string(dec) +
           "° (J2000); на карте x = " + std::string(x) + ", y = " + std::string(y) +
           ". Найден по " + std::to_string(used) + " следам из " + std::to_string(total) + ".";
}

std::string FirstAnswerRadiantLine(int number, std::string_view name, std::string_view ra,
                                   std::string_view dec, int support) {
    return std::to_string(number) + ". " + std::string(name) + ": прямое восхождение " +
           std::string(ra) + "°, склонение " + std::string(dec) + "°, по " +
           std::to_string(support) + " следам; погрешность и p ещё считаются.";
}

std::string AnalysisConvergence(std::string_view x, std::string_view y, int used,
                                std::size_t total) {
    return "Точка схождения на карте: x = " + std::string(x) + ", y = " + std::string(y) + ", по " +
           std::to_string(used) + " следам из " + std::to_string(total) +
           ". Чтобы узнать радиант на небе и потоки, нужна калибровка карты (вкладка "
           "«Калибровка»).";
}

std::string AnalysisNoRadiant(std::string_view why, bool calibrated) {
    return "Радиант не найден. " + std::string(why) +
           (calibrated ? "" : " Карта не откалибрована.");
}

std::string AnalysisZeroLength(int count) {
    return " Следы нулевой длины не учтены: " + std::to_string(count) + ".";
}

std::string CalibrationKeptIn(std::string_view file) {
    return "Калибровка карты хранится в файле «" + std::string(file) + "».";
}

std::string FitResidual(std::size_t stars, std::string_view rms, std::string_view largest) {
    return "Невязка по " + std::to_string(stars) + " звёздам: " + std::string(rms) +
           " пикс. (наибольшая " + std::string(largest) + " пикс.).";
}

std::string RefinedResidual(std::size_t stars, std::string_view rms, std::string_view largest) {
    return "Уточнено по звёздам карты, звёзд: " + std::to_string(stars) + "; невязка " +
           std::string(rms) + " пикс. (наибольшая " + std::string(largest) + " пикс.).";
}

std::string FieldNotGiven(std::string_view field, std::string_view wanted) {
    return std::string(field) + " не указано: нужно " + std::string(wanted) + ".";
}

std::string FieldRefused(std::string_view field, std::string_view text, std::string_view wanted) {
    return std::string(field) + " «" + std::string(text) + "»: нужно " + std::string(wanted) + ".";
}

std::string WantPixel(int largest) {
    return "число от 0 до " + std::to_string(largest);
}

std::string FieldOutOfRange(std::string_view field, std::string_view text, std::string_view why) {
    return std::string(field) + " " + Quoted(text) + ": " + std::string(why) + ".";
}

std::string StarCatalogueLine(int line, std::string_view why) {
    return "Каталог звёзд, строка " + std::to_string(line) + ": " + std::string(why);
}

std::string UnknownBayerLetter(std::string_view text) {
    return Quoted(text) + " не является буквой Байера.";
}

std::string StarNotFound(std::string_view text) {
    return "Звезды " + Quoted(text) +
           " нет в каталоге. Укажите обозначение Байера («α Per», «alf Per»), Флемстида "
           "(«33 Per»), номер по каталогу («HR 1017») или название яркой звезды («Мирфак»).";
}

std::string StarDescription(std::string_view designation, std::string_view name,
                            std::string_view magnitude) {
    std::string text(designation);
    if (!name.empty()) {
        text += " (" + std::string(name) + ")";
    }
    return text + ", " + std::string(magnitude) + "ᵐ";
}

std::string NoStarDots(std::size_t count) {
    return "На рисунке нет звёзд-точек, по которым можно уточнить калибровку: найдено " +
           std::to_string(count) +
           ", нужно хотя бы 8. Уточнение работает на картах, где звёзды нарисованы точками, "
           "светлыми на тёмном фоне или тёмными на светлом.";
}

std::string TooFewStarsMatched(std::size_t matched, std::size_t dots) {
    return "Звёзды каталога не легли на точки рисунка: совпало " + std::to_string(matched) +
           " из " + std::to_string(dots) +
           " найденных точек, нужно хотя бы 8. Проверьте грубую калибровку: центр, масштаб, "
           "поворот и сторону востока.";
}

std::string RefinementRefused(std::string_view rms, std::string_view limit) {
    return "Уточнение отклонено: звёзды каталога отстоят от точек рисунка в среднем на " +
           std::string(rms) + " пикс., допустимо не больше " + std::string(limit) +
           ". Возможно, карта построена не в гномонической проекции.";
}

std::string ChartSideOutOfRange(int width, int height) {
    return "Размер карты " + std::to_string(width) + " × " + std::to_string(height) +
           " пикселей: каждая сторона должна быть от 100 до 10000 пикселей.";
}

std::string ChartFieldTooWide(std::string_view degrees) {
    return "Карта слишком широка: её углы в " + std::string(degrees) +
           "° от центра, а гномоническая карта показывает не дальше 70°. Уменьшите размер карты "
           "или увеличьте масштаб.";
}

std::string ChartMargin(std::string_view ra, std::string_view dec, std::string_view millimetres,
                        std::string_view limit, std::string_view raStep, std::string_view decStep) {
    return "Trailvane: гномоническая проекция, J2000. Центр: α = " + std::string(ra) +
           ", δ = " + std::string(dec) + ". Север вверху, восток слева.\n" +
           "Масштаб в центре карты: " + std::string(millimetres) +
           " мм на 1°; печатайте в натуральную величину (100 %, без подгонки под размер "
           "страницы). Звёзды до " +
           std::string(limit) + "ᵐ.\n" + "Сетка: прямое восхождение через " + std::string(raStep) +
           ", склонение через " + std::string(decStep) +
           "°. Звёзды из Йельского каталога ярких звёзд (BSC, 5-е издание).";
}

std::string ChartCommandWanted(std::string_view command) {
    const std::string start =
        command.empty() ? "Не указано действие" : "Неизвестное действие " + Quoted(command);
    return start + ": нужно make (сделать карту) или fit (уточнить калибровку карты по звёздам).";
}

std::string ChartExtraArgument(std::string_view argument) {
    return "Лишний аргумент " + Quoted(argument) + ".";
}

std::string ChartOptionMissing(std::string_view option) {
    return "Не указан параметр " + std::string(option) + ".";
}

std::string ChartCentreNotRaDec(std::string_view text) {
    return "Значение " + Quoted(text) +
           " параметра --centre должно быть вида ПВ,СКЛ, например 51.08,49.86 или "
           "3h24.3m,+49°51' (дробная часть через точку).";
}

std::string SizeNotWidthByHeight(std::string_view text) {
    return "Значение " + Quoted(text) +
           " параметра --size должно быть вида ШИРИНАxВЫСОТА в пикселях, например 1200x900.";
}

std::string UnknownPaper(std::string_view text) {
    return "Неизвестный формат бумаги " + Quoted(text) + ": нужно A4 или A3.";
}

std::string ChartWritten(std::string_view bmp, std::string_view calibration, std::string_view pdf,
                         std::string_view millimetres, std::string_view paper) {
    return "Карта записана: " + Quoted(bmp) + " для отметки следов, " + Quoted(calibration) +
           " с её калибровкой, " + Quoted(pdf) + " для печати на " + std::string(paper) +
           " в масштабе " + std::string(millimetres) + " мм на 1° в центре.";
}

std::string RefinedCalibrationWritten(std::string_view file) {
    return "Уточнённая калибровка записана в файл " + Quoted(file) + ".";
}

std::string RadiantChanceCell(std::string_view chance, bool significant) {
    return std::string(chance) + (significant ? "" : "\nне выделяется");
}

namespace {

// Months as "в ..." names them.
constexpr std::array<std::string_view, 12> InMonth{"январе",   "феврале", "марте",  "апреле",
                                                   "мае",      "июне",    "июле",   "августе",
                                                   "сентябре", "октябре", "ноябре", "декабре"};

}  // namespace

std::string OptionDayNotInMonth(std::string_view option, std::string_view text, int day,
                                int month) {
    const bool known = month >= 1 && month <= 12;
    return "Значение " + Quoted(text) + " параметра " + std::string(option) + ": в " +
           (known ? std::string(InMonth[static_cast<std::size_t>(month - 1)]) : "этом месяце") +
           " нет " + std::to_string(day) + "-го числа.";
}

std::string OptionNoSuchMonth(std::string_view option, std::string_view text, int month) {
    return "Значение " + Quoted(text) + " параметра " + std::string(option) +
           ": месяца с номером " + std::to_string(month) + " нет, месяцы от 1 до 12.";
}

std::string NoMeteorsInRange(std::string_view from, std::string_view to) {
    return "С " + std::string(from) + " по " + std::string(to) +
           " в файле данных нет ни одного метеора.";
}

std::string RadiantHelp() {
    return std::string(RadiantUsage) +
           "\n\n"
           "Находит радиант следов, нанесённых на карту, и поток каждого метеора.\n\n"
           "Параметры:\n"
           "  ДАННЫЕ.tvd              файл данных Trailvane; обязателен\n"
           "  --chart КАРТА.bmp       карта, на которую нанесены следы; обязательна\n"
           "  --calibration ФАЙЛ      калибровка карты (файл .cal); либо она, либо --centre и "
           "масштаб\n"
           "  --centre ПВ,СКЛ         центр карты, J2000: прямое восхождение и склонение в "
           "градусах\n"
           "  --scale F               масштаб карты, пикселей на единицу тангенса, как в файле "
           "калибровки (на радиан в центре)\n"
           "  --pixels-per-degree N   или масштаб в пикселях на градус в центре карты\n"
           "  --rotation ГРАД         поворот севера карты влево от верха, градусы; по умолчанию "
           "0\n"
           "  --from Д.М --to Д.М     только метеоры с этого дня по этот, ДЕНЬ.МЕСЯЦ; по умолчанию "
           "все\n"
           "  --site ШИР[,ДОЛ]        широта и долгота места наблюдения, градусы; по умолчанию из "
           "калибровки, иначе без места\n"
           "  --rule likelihood|imo   правило отнесения метеоров к потокам; по умолчанию "
           "likelihood\n"
           "  --plot-error ГРАД       ошибка нанесения каждого конца следа, градусы, больше 0 и не "
           "больше 20; по умолчанию 1\n"
           "  --drift ПВ,СКЛ|КОД      дрейф радианта, градусы в сутки, или код потока из таблицы "
           "(PER); по умолчанию без дрейфа\n"
           "  --reference Д.М         дата, к которой приводится дрейфующий радиант; по умолчанию "
           "середина дат следов\n"
           "  --map РИСУНОК.png       записать карту с картой радиантов поверх; по умолчанию нет\n"
           "  --format text|csv|json  вид вывода; по умолчанию text\n"
           "  -h, --help              эта справка\n\n"
           "Пример:\n"
           "  trailvane-radiant perseids.tvd --chart perseids-chart.bmp --centre 40,50 --scale "
           "430 --from 11.8 --to 13.8";
}

std::string ChartHelp() {
    return std::string(ChartUsage) +
           "\n\n"
           "make делает гномоническую карту неба для нанесения следов: рисунок BMP, его калибровку "
           "(.cal) и PDF для печати.\n"
           "fit уточняет грубую калибровку карты по звёздам на её рисунке.\n\n"
           "Параметры make:\n"
           "  --centre ПВ,СКЛ         центр карты, J2000: прямое восхождение в градусах или часах "
           "и "
           "минутах (3h24m), склонение в градусах, можно с минутами (+49°51'); обязателен\n"
           "  --pixels-per-degree N   масштаб в центре карты, пикселей на градус; он или --scale "
           "обязателен\n"
           "  --scale F               или масштаб в пикселях на единицу тангенса, как в файле "
           "калибровки (F = N × 57,3)\n"
           "  --size ШИРИНАxВЫСОТА    размер рисунка в пикселях, каждая сторона от 100 до 10000; "
           "обязателен\n"
           "  --limit ЗВЁЗДНАЯ_ВЕЛИЧИНА  самые слабые звёзды на карте, от -1 до 8; по умолчанию "
           "6,5\n"
           "  --paper A4|A3           лист для PDF; по умолчанию A4\n"
           "  --out ИМЯ               имя файлов: ИМЯ.bmp, ИМЯ.cal и ИМЯ.pdf; обязателен\n\n"
           "Параметры fit:\n"
           "  КАРТА.bmp               рисунок карты со звёздами; обязателен\n"
           "  --calibration ГРУБАЯ.cal  грубая калибровка карты; обязательна\n"
           "  --write                 записать уточнённую калибровку рядом с картой (КАРТА.cal); "
           "по умолчанию она печатается\n"
           "  -h, --help              эта справка\n\n"
           "Примеры:\n"
           "  trailvane-chart make --centre 15h20m,+50 --pixels-per-degree 12 --size 1200x900 "
           "--out bootes\n"
           "  trailvane-chart fit bootes.bmp --calibration rough.cal --write";
}

std::string ScaleOptionNotAboveZero(std::string_view option) {
    return "Масштаб " + std::string(option) + " должен быть больше нуля.";
}

namespace reason {

std::string UnknownSystemError(int errorNumber) {
    return "системная ошибка номер " + std::to_string(errorNumber);
}

std::string PictureTooLarge(std::int64_t width, std::int64_t height) {
    return "рисунок слишком велик (" + std::to_string(width) + " × " + std::to_string(height) +
           " точек)";
}

}  // namespace reason

}  // namespace trailvane::texts
