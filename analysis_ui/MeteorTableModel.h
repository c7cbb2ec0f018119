// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <map>

#include "analysis/AnalysisSession.h"

namespace trailvane {

// The analysis page's table of meteors over the rows of a result: slot, date, shower, miss and
// length. Qt::UserRole gives each cell's sort key.
class MeteorTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Slot, Date, ShowerColumn, Miss, Length, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows the rows of the result, which must stay valid until the next call, in these colours.
    void SetResult(const AnalysisResult* result, std::map<const Shower*, QColor> colours);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const AnalysisResult* m_result = nullptr;
    std::map<const Shower*, QColor> m_colours;
};

}  // namespace trailvane
