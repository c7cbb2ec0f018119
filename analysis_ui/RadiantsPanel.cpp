// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis_ui/RadiantsPanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <string>

#include "analysis/Night.h"
#include "analysis_ui/NightPainter.h"
#include "base/NumberText.h"
#include "base/Texts.h"
#include "picture/QtStrings.h"
#include "platform/ScreenReader.h"

namespace trailvane {

// Fills a six-column table with one row for each radiant found, in the result's order, so a row
// number is also an index into its Radiants. A selection made in the table reaches
// TableSelectionChanged, which stores the row in m_selected and emits SelectionChanged.
// ShowRadiants and ForgetSelection also change the table's selection, but block signals first so
// that their own changes are not announced. ShowMapScale works apart from the table: it draws the
// colour bar into an image and hands it to a label.
RadiantsPanel::RadiantsPanel(QWidget* parent) : QWidget(parent) {
    Table = new QTableWidget(0, 6, this);
    Table->setHorizontalHeaderLabels({QStringLiteral("Поток"), QStringLiteral("α, °"),
                                      QStringLiteral("δ, °"), QStringLiteral("Ошибка, °"),
                                      QStringLiteral("Следов"), QStringLiteral("p")});
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this off, Tab moves the focus on to the next control instead of stepping through the
    // cells.
    Table->setTabKeyNavigation(false);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setHighlightSections(false);
    // Each column as wide as its heading and rows, the last taking the rest: columns stretched
    // alike cut the longest heading first.
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setStretchLastSection(true);
    // Indexed by column, so the order must match the heading labels above, and a new column needs
    // an entry here as well.
    const std::array<const char*, 6> tips{
        "Код потока из списка IMO или «—» для радианта не из списка.",
        "Прямое восхождение радианта, J2000, градусы.",
        "Склонение радианта, J2000, градусы.",
        "Погрешность места радианта (1σ, большая полуось эллипса), градусы.",
        "Число следов, на которых основан радиант.",
        "Вероятность, от 0 до 1, что случайные направления сошлись бы не хуже; «не выделяется», "
        "когда радиант не отличим от случайного схождения."};
    for (int column = 0; column < Table->columnCount(); ++column) {
        Table->horizontalHeaderItem(column)->setToolTip(
            QString::fromUtf8(tips[static_cast<std::size_t>(column)]));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Table);

    MapScale = new QLabel(this);
    // ShowMapScale sets the picture but does not show the label, so making it visible is left to
    // its user.
    MapScale->hide();
    MapScale->setToolTip(FromUtf8(texts::MapScaleMeaning));
    // This signal comes for changes made by code as well as by the user, which is why the methods
    // that alter the selection themselves put a blocker in place first.
    connect(Table, &QTableWidget::itemSelectionChanged, this,
            &RadiantsPanel::TableSelectionChanged);
    DescribeForScreenReaders();
}

void RadiantsPanel::DescribeForScreenReaders() {
    const ScreenReaderText texts[] = {
        {MapScale, "Шкала карты радиантов", ""},
        {Table, "Таблица радиантов",
         "Радианты ночи, самый сильный первым: поток или «—», координаты, ошибка, число следов и "
         "вероятность случайного схождения. Выбранная строка выделяет свои следы на карте."},
    };
    // The qualification is needed: the member of the same name hides the free function, and an
    // unqualified call would find only the member, which takes no arguments.
    trailvane::DescribeForScreenReaders(texts);
}

void RadiantsPanel::ForgetSelection() {
    m_selected = -1;
    // The blocker sits on the selection model, not the table, so the view is not told of the
    // change either. That is why the viewport is asked to repaint below: without it the old
    // highlight could stay on screen.
    const QSignalBlocker quiet(Table->selectionModel());
    Table->clearSelection();
    Table->viewport()->update();
}

void RadiantsPanel::TableSelectionChanged() {
    const auto rows = Table->selectionModel()->selectedRows();
    // Single selection leaves at most one row here; an empty list means the row was let go of,
    // stored as -1.
    m_selected = rows.isEmpty() ? -1 : rows.first().row();
    emit SelectionChanged();
}

void RadiantsPanel::ShowRadiants(const AnalysisResult* shown) {
    // Emptying the table drops its selection. Unblocked, that would run TableSelectionChanged,
    // which sets m_selected to -1, and the row to restore at the end would be lost. The selection
    // model itself is not blocked, so the view still follows selectRow.
    const QSignalBlocker quiet(Table);
    Table->setRowCount(0);
    if (shown == nullptr) {
        m_selected = -1;
        return;
    }
    const AnalysisResult& result = *shown;
    for (std::size_t k = 0; k < result.Radiants.size(); ++k) {
        const FoundRadiant& found = result.Radiants[k];
        const RadiantSolution& s = found.Solution;
        const QString name = found.Match != nullptr ? QString::fromStdString(found.Match->Code)
                                                    : QStringLiteral("—");
        // In the order of the headings. The calibration is tested before FirstAnswer, so a first
        // answer without a calibration shows a dash for the error but "not yet known" for the
        // chance. The code below counts on the trail count being cell 4 and the chance being the
        // last cell.
        const QStringList cells{
            name,
            result.Calibrated ? FromUtf8(DecimalText(s.Sky.Ra, 1)) : QStringLiteral("—"),
            result.Calibrated ? FromUtf8(SignedText(s.Sky.Dec, 1)) : QStringLiteral("—"),
            !result.Calibrated   ? QStringLiteral("—")
            : result.FirstAnswer ? FromUtf8(texts::NotYetKnown)
                                 : FromUtf8(DecimalText(s.Error.Major, 1)),
            QString::number(s.Used),
            result.FirstAnswer ? FromUtf8(texts::NotYetKnown)
                               : FromUtf8(texts::RadiantChanceCell(
                                     found.Test == RadiantTest::None ? texts::Chance(s.P)
                                     : found.Test == RadiantTest::Listed
                                         ? texts::ChanceByTest(s.P, texts::ListedTestWord)
                                         : texts::ChanceByTest(s.P, texts::SkyTestWord),
                                     s.Significant)),
        };
        // The whole row said at once, as the command line lists it, for a screen reader.
        const std::string shower = found.Match != nullptr
                                       ? found.Match->Code + " (" + found.Match->RussianName + ")"
                                       : UnlistedRadiantCode(static_cast<int>(k) + 1) + " (" +
                                             std::string(texts::UnknownRadiant) + ")";
        // Three wordings: a calibrated first answer leaves out the error and the chance, a
        // calibrated full answer gives both, and without a calibration the sky place is left out.
        // In that last case mid(4) takes only the cells of the trail count and the chance,
        // skipping the name, already said, and three dashes. Numbers spoken start at 1, so index 0
        // is read as radiant 1.
        const QString spoken =
            result.Calibrated && result.FirstAnswer
                ? FromUtf8(texts::FirstAnswerRadiantLine(static_cast<int>(k) + 1, shower,
                                                         DecimalText(s.Sky.Ra, 1),
                                                         SignedText(s.Sky.Dec, 1), s.Used))
            : result.Calibrated
                ? FromUtf8(texts::ReportRadiantLine(
                               static_cast<int>(k) + 1, shower, DecimalText(s.Sky.Ra, 1),
                               SignedText(s.Sky.Dec, 1), DecimalText(s.Error.Major, 1), s.Used,
                               texts::Chance(s.P), s.Significant))
                      .trimmed()
                : FromUtf8(shower) + QStringLiteral(": ") + cells.mid(4).join(QStringLiteral(", "));
        // The table was emptied before the loop and each pass adds one row, so this equals k.
        // Skipping a radiant or sorting the rows would break Selected() as an index of the
        // result's radiants.
        const int row = Table->rowCount();
        Table->insertRow(row);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setData(Qt::AccessibleTextRole, spoken);
            item->setToolTip(spoken);
            if (!s.Significant) {
                // A peak that does not stand out is listed greyed, after those that do.
                item->setForeground(Table->palette().color(QPalette::Disabled, QPalette::Text));
            }
            // The table takes ownership of the item.
            Table->setItem(row, column, item);
        }
        // The chance cell says which test the radiant stood out by, to the eye and aloud.
        if (found.Test != RadiantTest::None) {
            // Never null here, as the loop above has just filled the row: with six cells this is
            // column 5.
            QTableWidgetItem* chance = Table->item(row, static_cast<int>(cells.size()) - 1);
            const QString test = FromUtf8(found.Test == RadiantTest::Listed ? texts::ListedTestText
                                                                            : texts::SkyTestText);
            // Replaces the text set in the loop for this one cell; the row's other cells keep the
            // plain sentence.
            chance->setToolTip(spoken + QStringLiteral("\n") + test);
            chance->setData(Qt::AccessibleTextRole, spoken + QStringLiteral(". ") + test);
        }
    }
    Table->resizeRowsToContents();
    Table->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    // The selection is kept by row number. With row 3 selected, a new list of two rows resets it
    // to -1, while one of five rows selects row 3 again. Neither case emits SelectionChanged, so a
    // caller reads Selected() afterwards.
    if (m_selected >= Table->rowCount()) {
        m_selected = -1;
    }
    if (m_selected >= 0) {
        Table->selectRow(m_selected);
    }
}

void RadiantsPanel::ShowMapScale(float peak) {
    // The viridis scale from no crowding on the left to the map's peak on the right, with both
    // values written at its ends.
    const QSize size = MapScaleSize(MapScale->font(), peak).toSize() + QSize(1, 1);
    // toSize rounds to the nearest pixel and may cut off up to half of one; the extra pixel makes
    // room for it, so a width of 80.4 becomes 81.
    QImage scale(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting; transparent lets the
    // label's surroundings show through.
    scale.fill(Qt::transparent);
    QPainter painter(&scale);
    // Must be the font the size was measured with, or the values would not fit the image.
    painter.setFont(MapScale->font());
    PaintMapScale(painter, {0, 0}, peak, MapScale->palette().color(QPalette::WindowText));
    // Painting has to be finished before the image is converted to a pixmap.
    painter.end();
    MapScale->setPixmap(QPixmap::fromImage(scale));
    // A pixmap has no text for a screen reader, so the range is put into words, again at each new
    // peak.
    MapScale->setAccessibleDescription(
        QStringLiteral("От 0 до %1. ").arg(FromUtf8(DecimalText(peak, 1))) +
        FromUtf8(texts::MapScaleMeaning));
}

}  // namespace trailvane
