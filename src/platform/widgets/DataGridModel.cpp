/*
 * Presents the records of a data source's active dataset as table rows, each column standing for
 * one field index in m_fields. Changes of dataset or column choice rebuild that list inside a
 * model reset, while edits to the current record only announce its row. Cursor moves are passed on
 * as a row number for the view to follow. Reads go through activeDataSet(), so a closed dataset or
 * a destroyed source gives an empty table.
 */
#include "DataGridModel.h"

#include "data/DataSource.h"

#include <QFont>

DataGridModel::DataGridModel(DataSource *source, QObject *parent) : QAbstractTableModel(parent), m_source(source)
{
    connect(source, &DataSource::dataSetChanged, this, &DataGridModel::reset);
    connect(source, &DataSource::dataSetScrolled, this, [this] {
        ClientDataSet *ds = activeDataSet();
        // recNo() counts from 1 and rows from 0: record 3 is row 2, and a recNo() of 0 becomes -1,
        // the value for no row.
        emit currentRowChanged(ds ? ds->recNo() - 1 : -1);
    });
    connect(source, &DataSource::recordChanged, this, &DataGridModel::currentRecordChanged);
    connect(source, &DataSource::stateChanged, this, &DataGridModel::currentRecordChanged);
    reset();
}

ClientDataSet *DataGridModel::activeDataSet() const
{
    // m_source turns null by itself when the source is destroyed, so callers must test the result
    // each time and not keep it.
    ClientDataSet *ds = m_source ? m_source->dataSet() : nullptr;
    return ds && ds->isActive() ? ds : nullptr;
}

void DataGridModel::setColumns(const QStringList &fieldNames)
{
    m_names = fieldNames;
    reset();
}

void DataGridModel::reset()
{
    // The column list changes only between beginResetModel() and endResetModel(), so views drop
    // their old indexes before they ask for the new columns.
    beginResetModel();
    m_fields.clear();
    if (ClientDataSet *ds = activeDataSet()) {
        if (m_names.isEmpty()) {
            for (int i = 0; i < ds->fieldCount(); ++i)
                if (ds->field(i).isVisible() && ds->field(i).kind() != FieldKind::Nested)
                    m_fields.push_back(i);
        } else {
            // Names the dataset does not have are skipped, so there can be fewer columns than
            // names, and a column number is not a position in m_names.
            for (const QString &name : m_names)
                if (const Field *f = ds->findField(name))
                    m_fields.push_back(f->index());
        }
    }
    endResetModel();
    ClientDataSet *ds = activeDataSet();
    // A view loses its current index in a reset, so the cursor's row is announced again, and only
    // after the reset has ended.
    emit currentRowChanged(ds ? ds->recNo() - 1 : -1);
}

void DataGridModel::currentRecordChanged()
{
    ClientDataSet *ds = activeDataSet();
    // Without these tests an empty dataset would give row -1, and an empty column list a last
    // column of -1.
    if (!ds || ds->recNo() < 1 || m_fields.empty())
        return;
    const int row = ds->recNo() - 1;
    // The whole row is announced, whichever field changed.
    emit dataChanged(index(row, 0), index(row, int(m_fields.size()) - 1));
}

QString DataGridModel::fieldNameAt(int column) const
{
    const Field *f = fieldAt(column);
    return f ? f->fieldName() : QString();
}

Field *DataGridModel::fieldAt(int column) const
{
    ClientDataSet *ds = activeDataSet();
    if (!ds || column < 0 || column >= int(m_fields.size()))
        return nullptr;
    return &ds->field(m_fields[size_t(column)]);
}

std::optional<Qt::SortOrder> DataGridModel::sortMarker(int column) const
{
    ClientDataSet *ds = activeDataSet();
    const Field *f = fieldAt(column);
    if (!ds || !f)
        return std::nullopt;
    // A named index, when the dataset finds one, takes precedence over the plain field list. Only
    // an index definition can make the order descending.
    QString fields = ds->indexFieldNames();
    bool descending = false;
    if (const IndexDef *def = ds->findIndex(ds->indexName())) {
        fields = def->fields;
        descending = def->options.testFlag(IndexOption::Descending);
    }
    // The whole field list is compared with one name, so an order over two fields marks neither of
    // their columns.
    if (fields.trimmed().compare(f->fieldName(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return descending ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void DataGridModel::setBoldColumn(int column)
{
    const Field *f = fieldAt(column);
    // Held by name, so the bold title stays with its field when a reset moves the columns. A
    // column out of range clears it.
    m_boldField = f ? f->fieldName() : QString();
    if (!m_fields.empty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_fields.size()) - 1);
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    const ClientDataSet *ds = activeDataSet();
    // The table is flat: a valid parent is a cell, and cells have no child rows.
    return parent.isValid() || !ds ? 0 : ds->recordCount();
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    ClientDataSet *ds = activeDataSet();
    // Row and column are checked against the present record count and column list, so an outdated
    // index yields an empty value instead of reading past m_fields.
    if (!ds || !index.isValid() || index.row() >= ds->recordCount() || index.column() >= int(m_fields.size()))
        return {};
    const Bookmark row = ds->bookmarkAt(index.row());
    const int field = m_fields[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return ds->displayTextAt(row, field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ds->field(field).alignment() | Qt::AlignVCenter);
    case BookmarkRole:
        return row;
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const Field *f = fieldAt(section);
    if (!f)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return f->displayLabel();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(f->alignment() | Qt::AlignVCenter);
    case Qt::FontRole: {
        // An empty answer leaves the other titles in the header's own font.
        if (m_boldField.isEmpty() || f->fieldName().compare(m_boldField, Qt::CaseInsensitive) != 0)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case SortMarkerRole: {
        // The order travels as an int. An empty variant means that this column does not order the
        // data, which differs from ascending, whose value is 0.
        const auto marker = sortMarker(section);
        return marker ? QVariant(int(*marker)) : QVariant();
    }
    default:
        return {};
    }
}
