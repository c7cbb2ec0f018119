// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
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

// --- Radiant analysis -------------------------------------------------------------------------

// Chart calibration.
inline constexpr std::string_view ScaleNotPositive =
    "Масштаб карты должен быть положительным числом пикселей на единицу касательной плоскости.";
std::string TooFewStars(std::size_t count);
inline constexpr std::string_view StarsTooClose =
    "Звёзды для калибровки отмечены слишком близко друг к другу.";
inline constexpr std::string_view StarsInLine =
    "Звёзды для калибровки лежат почти на одной прямой; выберите звёзды в разных частях карты.";
inline constexpr std::string_view StarsAllOverSky =
    "Звёзды для калибровки разбросаны по всему небу.";
inline constexpr std::string_view StarsBeyondChart =
    "Звёзды для калибровки не помещаются на одну карту: некоторые дальше 90° от её центра.";
inline constexpr std::string_view ScaleUndecided =
    "Калибровка не удалась: по этим звёздам масштаб карты не определяется.";
// A star fit refused; `rms` and `limit` in pixels, already written with one decimal.
std::string CalibrationRefused(std::string_view rms, std::string_view limit);
// The comment line that opens a calibration file, with its line end.
inline constexpr std::string_view CalibrationFileComment =
    "# Калибровка карты Trailvane: гномоническая проекция, J2000\n";
// A calibration file line that cannot be read; `why` is one of the line faults below.
std::string CalibrationLine(std::string_view file, int line, std::string_view why);
// A calibration file without a centre (then `hasCentre` is false) or without a scale.
std::string CalibrationIncomplete(std::string_view file, bool hasCentre);

// Line faults of the calibration file and the shower table: lower-case complete sentences.
std::string NumbersWanted(std::string_view key, std::size_t count);
std::string NotANumber(std::string_view text);
inline constexpr std::string_view CentreDecOutOfRange =
    "склонение центра должно быть от -90 до 90 градусов.";
inline constexpr std::string_view ScaleNotAboveZero = "масштаб должен быть больше нуля.";
inline constexpr std::string_view EastLeftOrRight = "после «east» нужно «left» или «right».";
inline constexpr std::string_view SiteOutOfRangeLine =
    "широта места должна быть от -90 до 90 градусов, долгота от -180 до 180.";
std::string UnknownKey(std::string_view key);
std::string FieldCount(std::size_t count);
std::string NotADayMonth(std::string_view text);
inline constexpr std::string_view BadShowerCode =
    "код потока должен состоять из 2-4 заглавных латинских букв или цифр, а названия не могут "
    "быть пустыми.";
inline constexpr std::string_view ZhrNotWhole = "ZHR должно быть целым числом или «var».";
inline constexpr std::string_view RadiantDecOutOfRange =
    "склонение радианта должно быть от -90 до 90 градусов.";
// A shower table line that cannot be read; `why` is one of the line faults above.
std::string ShowerTableLine(int line, std::string_view why);
// Line faults of the table of radiant positions, besides the number, date and declination above.
inline constexpr std::string_view RadiantFieldCount =
    "нужно 4 поля через «|»: код потока, дата, прямое восхождение и склонение.";
inline constexpr std::string_view UnknownShowerCode = "потока с таким кодом нет в таблице потоков.";
inline constexpr std::string_view RepeatedRadiantDate =
    "положение радианта этого потока на эту дату уже дано.";
inline constexpr std::string_view ExtentOutOfRange =
    "размер радианта должен быть от 0 до 90 градусов.";
// A line of the table of radiant positions that cannot be read; `why` is a line fault above.
inline std::string RadiantTableLine(int line, std::string_view why) {
    return "Таблица радиантов потоков, строка " + std::to_string(line) + ": " + std::string(why);
}

// The radiant solver.
std::string TooFewTrails(int usable);
inline constexpr std::string_view TrailsOnOneLine =
    "Следы не сходятся: все они лежат на одной прямой, и радиант на ней не определяется.";
inline constexpr std::string_view ConvergeAhead =
    "Следы сходятся впереди своих концов, а не позади начал: радиант дальше 90° от центра карты, "
    "или начало и конец следов перепутаны.";
inline constexpr std::string_view TrailsParallel =
    "Следы не сходятся: на карте они параллельны, и радиант лежит в 90° от её центра.";
// The trails converge no better than trails of random directions would.
inline constexpr std::string_view RadiantNotDistinct = "Радиант не выделяется";
// A chance as "p = 0,012", or "p < 0,001" when it is smaller.
std::string Chance(double p);
// Why a radiant does not stand out.
std::string NotDistinctWhy(double p);
// The chance that random directions converge as well.
std::string Significance(double p);

// Which test a radiant stood out by: over the whole sky, or where the shower table puts a listed
// shower. Short words for the page's radiants table and the report's radiant lines; the longer
// sentences for the table cell's accessible text.
inline constexpr std::string_view SkyTestWord = "по всему небу";
inline constexpr std::string_view ListedTestWord = "на месте потока";
inline constexpr std::string_view SkyTestText =
    "Радиант выделяется среди лучших схождений по всему небу у случайных направлений";
inline constexpr std::string_view ListedTestText =
    "Радиант выделяется на месте, где его ждёт список потоков, с поправкой на число проверенных "
    "потоков";
// A chance with the test it passed: "p < 0,001, на месте потока".
std::string ChanceByTest(double p, std::string_view test);

// --- Analysis page ------------------------------------------------------------------------------

// The meteors of no shower, in the legend and in the chart's description.
inline constexpr std::string_view Sporadic = "Спорадические";

// What is missing on the viewer page for an analysis.
std::string AnalysisNeedsViewer(bool hasChart, bool hasData);
// The radiant found, in the page's summary; numbers already written with a decimal comma, `dec`
// with its sign.
std::string AnalysisRadiant(std::string_view ra, std::string_view dec, std::string_view major,
                            std::string_view minor, std::string_view x, std::string_view y,
                            int used, std::size_t total);
// The convergence point of a chart without a calibration, in chart pixels.
std::string AnalysisConvergence(std::string_view x, std::string_view y, int used,
                                std::size_t total);
// No radiant; `why` is the solver's complete sentence.
std::string AnalysisNoRadiant(std::string_view why, bool calibrated);
// Trails in range left out because their ends coincide; begins with a blank.
std::string AnalysisZeroLength(int count);
inline constexpr std::string_view NoTrailsInRange = "В выбранном диапазоне дат нет следов.";
// Shown while an analysis runs.
inline constexpr std::string_view AnalysisRunning = "Анализ…";
// The radiant of a first answer, before its error is known; numbers as in AnalysisRadiant.
std::string AnalysisRadiantFirst(std::string_view ra, std::string_view dec, std::string_view x,
                                 std::string_view y, int used, std::size_t total);
// Says which part of a first answer stands and which is still being worked out.
inline constexpr std::string_view FirstAnswerNote =
    "Предварительный ответ: места радиантов, их имена и потоки метеоров найдены, а их значимость "
    "взята из прошлого окончательного ответа; ошибки, вероятности p и проверка ожидаемых потоков "
    "ещё считаются, и ответ может уточниться.";
// A radiant's error or chance not yet worked out, in the radiants' table.
inline constexpr std::string_view NotYetKnown = "…";
// A radiant of a first answer said whole for a screen reader: its number, name and place.
std::string FirstAnswerRadiantLine(int number, std::string_view name, std::string_view ra,
                                   std::string_view dec, int support);
// Where the chart's calibration is kept: the file's name.
std::string CalibrationKeptIn(std::string_view file);
inline constexpr std::string_view ChartNotCalibrated =
    "Карта не откалибрована: радиант ищется как точка схождения в пикселях карты.";
// The residual of a star fit; numbers already written with a decimal comma.
std::string FitResidual(std::size_t stars, std::string_view rms, std::string_view largest);
// The residual of a calibration refined over the chart's star dots; numbers as above.
std::string RefinedResidual(std::size_t stars, std::string_view rms, std::string_view largest);

// A typed field of the analysis page: not filled in, or not a number in its range. `field` is one
// of the names, `wanted` one of the wants below.
std::string FieldNotGiven(std::string_view field, std::string_view wanted);
std::string FieldRefused(std::string_view field, std::string_view text, std::string_view wanted);
inline constexpr std::string_view CentreRaField = "Прямое восхождение центра";
inline constexpr std::string_view CentreDecField = "Склонение центра";
inline constexpr std::string_view ScaleField = "Масштаб";
inline constexpr std::string_view RotationField = "Поворот";
inline constexpr std::string_view SiteLatitudeField = "Широта места";
inline constexpr std::string_view PlotErrorField = "Ошибка нанесения концов";
inline constexpr std::string_view WantPlotError = "число градусов больше 0 и не больше 20";
inline constexpr std::string_view DriftField = "Дрейф радианта";
inline constexpr std::string_view WantDrift =
    "смещение радианта за сутки ПВ,СКЛ в градусах (например 1.35,0.12) или код потока из списка "
    "(например PER)";
inline constexpr std::string_view ReferenceField = "Опорная дата";
inline constexpr std::string_view WantReference = "число и месяц через точку, например 12.8";
inline constexpr std::string_view StarRaField = "Прямое восхождение звезды";
inline constexpr std::string_view StarDecField = "Склонение звезды";
inline constexpr std::string_view StarXField = "Координата x звезды";
inline constexpr std::string_view StarYField = "Координата y звезды";
inline constexpr std::string_view WantDec = "число градусов от -90 до +90";
inline constexpr std::string_view WantScale = "положительное число пикселей на единицу тангенса";
inline constexpr std::string_view WantRotation = "число градусов от -360 до 360";
// A pixel coordinate from 0 to `largest`.
std::string WantPixel(int largest);

// --- Star catalogue, angles, star dots and made charts ---------------------------------------

// A typed angle whose parts are out of range; `why` is one of the reasons below.
std::string FieldOutOfRange(std::string_view field, std::string_view text, std::string_view why);
inline constexpr std::string_view WantRaAngle =
    "градусы от 0 до 360 или часы и минуты, например 51,08, 3h24,3m, 3h24m19s или 3:24:19";
inline constexpr std::string_view WantDecAngle =
    "градусы от -90 до +90, можно с минутами, например 49,86, +49°51', +49°51'40\" или 49:51";
inline constexpr std::string_view RaDegreesBeyond360 = "градусов должно быть от 0 до 360";
inline constexpr std::string_view MinutesBeyond60 = "минут и секунд должно быть меньше 60";
inline constexpr std::string_view HoursBeyond24 = "часов должно быть меньше 24";
inline constexpr std::string_view DecBeyond90 = "склонение должно быть от -90° до +90°";

// A line of the star catalogue that cannot be read; `why` is a line fault.
std::string StarCatalogueLine(int line, std::string_view why);
inline constexpr std::string_view StarFieldCount =
    "нужно 8 полей: номер HR, прямое восхождение, склонение, блеск, номер Флемстида, буква "
    "Байера, созвездие и название.";
inline constexpr std::string_view StarPlaceOutOfRange =
    "прямое восхождение должно быть от 0 до 360 градусов, склонение от -90 до 90.";
std::string UnknownBayerLetter(std::string_view text);
// A designation that names no star of the catalogue.
std::string StarNotFound(std::string_view text);
// A star for display: `name` may be empty, `magnitude` is written with a decimal comma.
std::string StarDescription(std::string_view designation, std::string_view name,
                            std::string_view magnitude);

// Refining a calibration over the star dots of a chart.
inline constexpr std::string_view NoRoughCalibration =
    "Для уточнения по звёздам нужна грубая калибровка: отметьте хотя бы три звезды или введите "
    "центр и масштаб карты.";
// A picture with fewer than eight dots that may be stars; `count` were found.
std::string NoStarDots(std::size_t count);
// Too few catalogue stars met a dot: `matched` of them, with `dots` dots found.
std::string TooFewStarsMatched(std::size_t matched, std::size_t dots);
// A refinement refused; `rms` and `limit` in pixels, already written with a decimal comma.
std::string RefinementRefused(std::string_view rms, std::string_view limit);

// A chart to plot on, made by the program.
inline constexpr std::string_view ChartScaleField = "Масштаб карты";
inline constexpr std::string_view ChartWidthField = "Ширина карты";
inline constexpr std::string_view ChartHeightField = "Высота карты";
inline constexpr std::string_view ChartLimitField = "Предельная звёздная величина";
inline constexpr std::string_view FaintestStarField = "Звёзды каталога до величины";
inline constexpr std::string_view WantChartScale = "положительное число пикселей на градус";
inline constexpr std::string_view WantChartSide = "целое число пикселей от 100 до 10000";
inline constexpr std::string_view WantChartLimit = "число от -1 до 8";
inline constexpr std::string_view ChartScaleNotPositive =
    "Масштаб карты должен быть больше нуля пикселей на градус.";
std::string ChartSideOutOfRange(int width, int height);
// A chart whose corners lie `degrees` from its centre, more than a gnomonic chart can show well.
std::string ChartFieldTooWide(std::string_view degrees);
inline constexpr std::string_view ChartLimitOutOfRange =
    "Предельная звёздная величина карты должна быть от -1 до 8.";

// The legend below a printed chart, three lines: the centre as atlases write it, the scale at the
// centre in millimetres per degree and the limiting magnitude (decimal commas), the grid's steps.
std::string ChartMargin(std::string_view ra, std::string_view dec, std::string_view millimetres,
                        std::string_view limit, std::string_view raStep, std::string_view decStep);

// --- Command line trailvane-radiant ------------------------------------------------------------

inline constexpr std::string_view RadiantUsage =
    "Использование: trailvane-radiant ДАННЫЕ.tvd --chart КАРТА.bmp (--calibration ФАЙЛ | "
    "--centre ПВ,СКЛ (--scale F | --pixels-per-degree N) [--rotation ГРАД]) [--from Д.М --to Д.М] "
    "[--site ШИР[,ДОЛ]] "
    "[--rule likelihood|imo] [--plot-error ГРАД] [--drift ПВ,СКЛ|КОД [--reference Д.М]] "
    "[--map РИСУНОК.png] [--format text|csv|json]";
std::string OptionNotNumber(std::string_view option, std::string_view text);
std::string OptionNotDayMonth(std::string_view option, std::string_view text);
std::string ExtraArgument(std::string_view argument);
std::string UnknownOption(std::string_view option);
std::string OptionWantsValue(std::string_view option);
std::string OptionTwice(std::string_view option);
inline constexpr std::string_view NoDataFile = "Не указан файл данных.";
inline constexpr std::string_view NoChartOption =
    "Не указана карта: нужен параметр --chart КАРТА.bmp.";
inline constexpr std::string_view CalibrationTwice =
    "Калибровка указана дважды: либо --calibration, либо --centre с масштабом (--scale или "
    "--pixels-per-degree).";
// The scale is given in both units: F pixels per tangent unit and N pixels per degree.
inline constexpr std::string_view ScaleTwice =
    "Масштаб указан дважды: либо --scale F (пикселей на единицу тангенса, как в файле калибровки), "
    "либо --pixels-per-degree N (пикселей на градус в центре карты).";
std::string CentreNotRaDec(std::string_view text);
inline constexpr std::string_view ChartDecOutOfRange =
    "Склонение центра карты должно быть от -90 до 90 градусов.";
// `option` is --scale or --pixels-per-degree.
std::string ScaleOptionNotAboveZero(std::string_view option);
inline constexpr std::string_view NoCalibration =
    "Не указана калибровка карты: нужен --calibration ФАЙЛ или --centre ПВ,СКЛ вместе с --scale F "
    "или --pixels-per-degree N.";
inline constexpr std::string_view FromAndToTogether = "Параметры --from и --to указываются вместе.";
std::string UnknownFormat(std::string_view format);
std::string UnknownRule(std::string_view rule);
std::string SiteOutOfRange(std::string_view text);
std::string PlotErrorOutOfRange(std::string_view text);
// A --drift value that is neither two numbers nor the code of a listed shower.
std::string DriftNotUnderstood(std::string_view text);
inline constexpr std::string_view ReferenceWithoutDrift =
    "Параметр --reference указывается вместе с --drift.";
// A --map name that does not end in .png.
std::string MapNotPng(std::string_view text);
// A file whose first line does not mark a Trailvane data file.
std::string NotADataFile(std::string_view file);

// The text report; numbers already written with a decimal comma, `dec` with its sign. Each ends
// its line.
std::string ReportRadiant(std::string_view ra, std::string_view dec, std::string_view x,
                          std::string_view y);
std::string ReportError(std::string_view major, std::string_view minor, std::string_view angle);
std::string ReportUsed(int used, std::size_t total);
std::string ReportZeroLength(int count);
// The date a drift brings the radiants to, already written as ДД.ММ.ГГГГ.
std::string ReportReference(std::string_view date);
// The blank line and the head of the table of meteors.
inline constexpr std::string_view ReportTableHead = "\nСлот  Дата        Поток  Промах     p\n";
// The blank line and the head of the list of the night's radiants.
inline constexpr std::string_view ReportRadiantsHead = "\nРадианты, сильнейший первым:\n";
// What a radiant that no listed shower names may be.
inline constexpr std::string_view UnknownRadiant = "неизвестный радиант";
// One radiant of the list, with its line end: its number, its name (a shower's code and Russian
// name, or UnknownRadiant), numbers already written with a decimal comma, `dec` with its sign;
// `chance` as Chance writes it.
std::string ReportRadiantLine(int number, std::string_view name, std::string_view ra,
                              std::string_view dec, std::string_view error, int support,
                              std::string_view chance, bool significant);

// --- Command line trailvane-chart --------------------------------------------------------------

inline constexpr std::string_view ChartUsage =
    "Использование: trailvane-chart make --centre ПВ,СКЛ (--pixels-per-degree N | --scale F) "
    "--size ШИРИНАxВЫСОТА [--limit ЗВЁЗДНАЯ_ВЕЛИЧИНА] [--paper A4|A3] --out ИМЯ\n"
    "               trailvane-chart fit КАРТА.bmp --calibration ГРУБАЯ.cal [--write]";
// No action, or one other than make and fit; `command` is empty when none was given.
std::string ChartCommandWanted(std::string_view command);
std::string ChartExtraArgument(std::string_view argument);
// A required option missing, with what its value is: "--out ИМЯ".
std::string ChartOptionMissing(std::string_view option);
std::string ChartCentreNotRaDec(std::string_view text);
std::string SizeNotWidthByHeight(std::string_view text);
std::string UnknownPaper(std::string_view text);
inline constexpr std::string_view NoChartToFit =
    "Не указана карта: trailvane-chart fit КАРТА.bmp --calibration ГРУБАЯ.cal.";
// The files of a made chart, as written, and the scale of its printed page (decimal comma).
std::string ChartWritten(std::string_view bmp, std::string_view calibration, std::string_view pdf,
                         std::string_view millimetres, std::string_view paper);
std::string RefinedCalibrationWritten(std::string_view file);

// --- Units, ranges and help of the analysis page and the command lines -------------------------

// The chance cell of a radiant in the radiants tab: `chance` as Chance writes it, and for a peak
// that does not stand out, on a line of its own, the words the command line says of it.
std::string RadiantChanceCell(std::string_view chance, bool significant);
// A --from, --to or --reference value of the form ДЕНЬ.МЕСЯЦ whose month has no such day (31.2),
// or whose month is none of the twelve (5.13); `text` as typed.
std::string OptionDayNotInMonth(std::string_view option, std::string_view text, int day, int month);
std::string OptionNoSuchMonth(std::string_view option, std::string_view text, int month);
// A --from/--to range in which the data file has no meteor; the dates as typed.
std::string NoMeteorsInRange(std::string_view from, std::string_view to);
// What each program prints for --help: every option with its unit, default and an example.
std::string RadiantHelp();
std::string ChartHelp();
// The radiant map's scale: what its values are, beside the bar.
inline constexpr std::string_view MapScaleMeaning =
    "Значение карты радиантов: на сколько логарифм правдоподобия радианта в этой точке выше, чем "
    "в кольце 15-25° вокруг неё. Слева 0 (следы не сходятся), справа наибольшее значение карты.";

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
// The file ends before the rows its headers declare.
inline constexpr std::string_view PictureCutShort =
    "рисунок повреждён: файл обрезан, в нём меньше данных, чем указано в заголовке";
// The sides a picture's header declares are beyond what may be decoded.
std::string PictureTooLarge(std::int64_t width, std::int64_t height);

}  // namespace reason

}  // namespace trailvane::texts
