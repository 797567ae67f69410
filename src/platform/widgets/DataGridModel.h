#pragma once

#include "data/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/DataSource.h"

// The rows of a data source's current view as a read-only table: visible
// fields (or the ones named) as columns, with their labels, alignment and
// display formats; the header knows which column orders the data.
class DataGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role { BookmarkRole = Qt::UserRole + 1, SortMarkerRole };

    explicit DataGridModel(DataSource *source, QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    // Shows these fields in this order; empty shows every visible field.
    void setColumns(const QStringList &fieldNames);
    QString fieldNameAt(int column) const;
    Field *fieldAt(int column) const;
    // Up (ascending) or down when the dataset is ordered by this column's field alone.
    std::optional<Qt::SortOrder> sortMarker(int column) const;
    // Shows this column's title in bold and the others in normal weight.
    void setBoldColumn(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The dataset's cursor is now on this row (-1 when there is none).
    void currentRowChanged(int row);

private:
    void reset();
    void currentRecordChanged();
    ClientDataSet *activeDataSet() const;

    // A window may destroy its data source before the grid that shows it.
    QPointer<DataSource> m_source;
    QStringList m_names;
    QString m_boldField;
    std::vector<int> m_fields; // field index of each column
};
