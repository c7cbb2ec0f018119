// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis_ui/MeteorTableModel.h"

#include <optional>
#include <tuple>
#include <utility>

#include "base/NumberText.h"
#include "picture/QtStrings.h"

#include "analysis_ui/NightPainter.h"

namespace trailvane {

namespace {

// Presents an analysis result as a read-only table of meteors and sorts it by value instead of by
// the text shown. SetResult hands over the result, which the model only points to, and data turns
// a row's fields into text, colour, alignment or a tip according to the role asked for. The
// sorting proxy passes its comparisons back to Less, which reads the same rows, so the result must
// stay valid and its rows unchanged until the next SetResult. Without a result the table has its
// columns but no rows.
QString DateText(const MeteorRecord& r) {
    return QStringLiteral("%1.%2.%3")
        .arg(r.Day, 2, 10, QLatin1Char('0'))
        .arg(r.Month, 2, 10, QLatin1Char('0'))
        .arg(r.Year);
}

}  // namespace

void MeteorTableModel::SetResult(const AnalysisResult* result, ShowerColourMap colours) {
    // The pointer and the colours change between the two reset calls, so views drop their old
    // indexes and never pair new rows with old colours.
    beginResetModel();
    m_result = result;
    m_colours = std::move(colours);
    endResetModel();
}

int MeteorTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells in a flat table have no children.
    return parent.isValid() || m_result == nullptr ? 0 : static_cast<int>(m_result->Rows.size());
}

int MeteorTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MeteorTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || m_result == nullptr) {
        return {};
    }
    // The row is an index into the source's Rows, not a position in a sorted view; at() throws if
    // it is out of range.
    const MeteorRow& row = m_result->Rows.at(static_cast<std::size_t>(index.row()));
    const MeteorRecord& r = row.Record;
    const bool calibrated = m_result->Calibrated;
    // Tells a missing value from a zero: no value gives a dash, while 0.0 is written out with the
    // given number of digits.
    const auto optional = [](const std::optional<double>& value, int digits) -> QVariant {
        return value ? QVariant(FromUtf8(DecimalText(*value, digits)))
                     : QVariant(QStringLiteral("—"));
    };
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case Slot:
                    return row.Slot;
                case Date:
                    return DateText(r);
                case ShowerColumn: {
                    const std::string code = ShowerCodeText(row, calibrated);
                    return code.empty() ? QStringLiteral("—") : QString::fromStdString(code);
                }
                case Miss:
                    return optional(row.Miss, 2);
                case Length:
                    return optional(row.Length, 1);
                case Probability:
                    return optional(row.P, 2);
                default:
                    return {};
            }
        case Qt::DecorationRole:
            if (index.column() == ShowerColumn) {
                // A colour returned for this role is drawn by Qt's standard delegate as a small
                // swatch beside the code.
                return TrailColour(*m_result, m_colours, row);
            }
            return {};
        case Qt::TextAlignmentRole:
            return index.column() == ShowerColumn || index.column() == Date
                       ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ToolTipRole:
            if (index.column() == ShowerColumn && row.Match != nullptr) {
                return QString::fromStdString(row.Match->RussianName);
            }
            return {};
        default:
            return {};
    }
}

// Compares the stored values because text would order them wrongly: as text "10.0" comes before
// "9.5". Both rows are source rows, and a result must be set.
bool MeteorTableModel::Less(int left, int right, int column) const {
    const MeteorRow& a = m_result->Rows.at(static_cast<std::size_t>(left));
    const MeteorRow& b = m_result->Rows.at(static_cast<std::size_t>(right));
    // Year first, so 31.12.2023 comes before 01.01.2024, which the displayed text would reverse.
    const auto date = [](const MeteorRecord& r) { return std::tuple(r.Year, r.Month, r.Day); };
    // A meteor without the value sorts after every meteor with one.
    const auto value = [](const std::optional<double>& v) {
        return std::pair(!v.has_value(), v.value_or(0.0));
    };
    switch (column) {
        case Date:
            return date(a.Record) < date(b.Record);
        case ShowerColumn:
            // An empty code, shown as a dash, compares less than any other code, unlike the
            // missing numbers below.
            return ShowerCodeText(a, m_result->Calibrated) <
                   ShowerCodeText(b, m_result->Calibrated);
        case Miss:
            return value(a.Miss) < value(b.Miss);
        case Length:
            return value(a.Length) < value(b.Length);
        case Probability:
            return value(a.P) < value(b.P);
        default:
            return a.Slot < b.Slot;
    }
}

MeteorSortModel::MeteorSortModel(MeteorTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), m_source(source) {
    setSourceModel(source);
}

bool MeteorSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // Qt passes indexes of the source model here, so their rows go to Less without mapping. Both
    // indexes are in the column being sorted.
    return m_source->Less(left.row(), right.row(), left.column());
}

QVariant MeteorTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        return HeaderTip(section);
    }
    // Row headers and the remaining roles keep Qt's default, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case Slot:
            return QStringLiteral("Слот");
        case Date:
            return QStringLiteral("Дата");
        case ShowerColumn:
            return QStringLiteral("Поток");
        case Miss:
            return QStringLiteral("Промах, °");
        case Length:
            return QStringLiteral("Длина, °");
        case Probability:
            return QStringLiteral("p");
        default:
            return {};
    }
}

// Sections are matched by the same column constants as in headerData and data, so a new column
// needs a case in each; otherwise its tip is empty.
QString MeteorTableModel::HeaderTip(int section) {
    switch (section) {
        case Slot:
            return QStringLiteral("Номер метеора в файле данных.");
        case Date:
            return QStringLiteral("День и месяц метеора.");
        case ShowerColumn:
            return QStringLiteral("Код потока IMO, SPO для спорадических.");
        case Miss:
            return QStringLiteral(
                "Промах: угол в градусах между продолжением следа назад и радиантом потока.");
        case Length:
            return QStringLiteral("Длина следа на небе, градусы.");
        case Probability:
            return QStringLiteral("Вероятность, от 0 до 1, что метеор принадлежит своему потоку.");
        default:
            return {};
    }
}

}  // namespace trailvane
