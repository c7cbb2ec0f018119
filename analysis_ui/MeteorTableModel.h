// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QSortFilterProxyModel>
#include <map>

#include "analysis/AnalysisSession.h"
#include "analysis_ui/NightPainter.h"

namespace trailvane {

// The analysis page's table of meteors over the rows of a result: slot, date, shower, miss and
// length.
class MeteorTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Slot, Date, ShowerColumn, Miss, Length, Probability, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows the rows of the result, which must stay valid until the next call, in these colours.
    void SetResult(const AnalysisResult* result, ShowerColourMap colours);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // What a column holds and in which unit, in Russian.
    static QString HeaderTip(int section);

    // Whether row `left` comes before row `right` in the column's ascending order: by number,
    // date, shower code, and meteors without a miss or length after all others.
    bool Less(int left, int right, int column) const;

private:
    const AnalysisResult* m_result = nullptr;
    ShowerColourMap m_colours;
};

// Sorts the meteor table by comparing its rows' values directly rather than through QVariant: a
// table of 1024 meteors is sorted again at every recomputation.
class MeteorSortModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    MeteorSortModel(MeteorTableModel* source, QObject* parent);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const MeteorTableModel* m_source;
};

}  // namespace trailvane
