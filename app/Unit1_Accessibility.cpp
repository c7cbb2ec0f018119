// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/Unit1.h"
#include "platform/ScreenReader.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TTrackBar.h"

namespace trailvane {

// Screen readers cannot tell apart controls that look alike or have no caption of their own:
// the date fields, the two sliders, the two leap-year boxes and the chart areas.
void TForm1::DescribeForScreenReaders() {
    const ScreenReaderText texts[] = {
        {Image1, "Карта для ввода метеоров",
         "Двойной щелчок отмечает начало следа метеора, второй двойной щелчок — его конец."},
        {Button1, "", "Открыть карту звёздного неба в формате BMP."},
        {Button2, "", "Сохранить список добавленных метеоров в файл Trailvane."},
        {Edit1, "Число (ЧЧ)", "День месяца наблюдения, не больше 31."},
        {Edit2, "Месяц (ММ)", "Месяц наблюдения, не больше 12."},
        {Edit3, "Год (ГГГГ)", "Год наблюдения, ровно четыре цифры."},
        {Button3, "", "Добавить отмеченный след с указанной датой в список и нарисовать его."},
        {Image2, "Карта просмотра результатов",
         "Наведите указатель на след метеора, чтобы узнать его дату."},
        {Button4, "", "Открыть карту в формате BMP или файл метеоров Trailvane."},
        {TrackBar1, "Начало диапазона дат",
         "Следы метеоров, наблюдавшихся раньше выбранной даты, не рисуются."},
        {TrackBar2, "Конец диапазона дат",
         "Следы метеоров, наблюдавшихся позже выбранной даты, не рисуются."},
        {CheckBox1, "Високосный год для начала диапазона",
         "Считать раннюю дату и начало диапазона по календарю високосного года."},
        {CheckBox2, "Високосный год для конца диапазона",
         "Считать позднюю дату и конец диапазона по календарю високосного года."},
        {Label1, "", "Самая ранняя дата в открытом файле метеоров."},
        {Label7, "", "Самая поздняя дата в открытом файле метеоров."},
        {Label11, "", "Начало выбранного диапазона дат."},
        {Label12, "", "Конец выбранного диапазона дат."},
        {Label5, "", "Дата метеора, след которого под указателем."},
    };
    trailvane::DescribeForScreenReaders(texts);
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    Label4->setBuddy(Edit3);
}

}  // namespace trailvane
