// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis_ui/MeteorTableModel.h"

#include "analysis_ui/AnalysisTexts.h"
#include "analysis_ui/NightPainter.h"

namespace trailvane {

namespace {

using analysis_text::Decimal;

QString DateText(const MeteorRecord& r) {
    return QStringLiteral("%1.%2.%3")
        .arg(r.Day, 2, 10, QLatin1Char('0'))
        .arg(r.Month, 2, 10, QLatin1Char('0'))
        .arg(r.Year);
}

}  // namespace

void MeteorTableModel::SetResult(const AnalysisResult* result,
                                 std::map<const Shower*, QColor> colours) {
    beginResetModel();
    m_result = result;
    m_colours = std::move(colours);
    endResetModel();
}

int MeteorTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || m_result == nullptr ? 0 : static_cast<int>(m_result->Rows.size());
}

int MeteorTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MeteorTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || m_result == nullptr) {
        return {};
    }
    const MeteorRow& row = m_result->Rows.at(static_cast<std::size_t>(index.row()));
    const MeteorRecord& r = row.Record;
    const bool calibrated = m_result->Calibrated;
    const auto optional = [](const std::optional<double>& value, int digits) -> QVariant {
        return value ? QVariant(Decimal(*value, digits)) : QVariant(QStringLiteral("—"));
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
                default:
                    return {};
            }
        case Qt::UserRole:
            switch (index.column()) {
                case Slot:
                    return row.Slot;
                case Date:
                    return (static_cast<qint64>(r.Year) * 100 + r.Month) * 100 + r.Day;
                case ShowerColumn:
                    return QString::fromStdString(ShowerCodeText(row, calibrated));
                case Miss:
                    return row.Miss.value_or(1e9);
                case Length:
                    return row.Length.value_or(1e9);
                default:
                    return {};
            }
        case Qt::DecorationRole:
            if (index.column() == ShowerColumn) {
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

QVariant MeteorTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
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
        default:
            return {};
    }
}

}  // namespace trailvane
