#pragma once

#include "data/ClientDataSet.h"

#include <QList>
#include <QSet>
#include <QTableView>

class DataGridModel;
class DataSource;

// A read-only grid over a data source: whole rows selected, several at a
// time, the current row kept in step with the dataset's cursor, clickable
// titles with the order's marker, widths from the fields.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataGridModel *gridModel() const { return m_model; }
    void setColumnPixelWidth(const QString &fieldName, int pixels);

    // The grid's columns in grid order, hidden ones included: the fields
    // named with DataGridModel::setColumns, or else the visible fields.
    int gridColumnCount() const;
    QString columnTitle(int column) const;
    QString columnFieldName(int column) const;
    bool isColumnVisible(int column) const;
    // Kept by field name while the data is re-read or re-sorted.
    void setColumnVisible(int column, bool visible);

    // The rows the user picked, in the order they were picked.
    QList<Bookmark> selectedBookmarks() const { return m_picked; }
    void selectAllRows();
    void clearRowSelection();

signals:
    void titleClicked(const QString &fieldName);

private:
    void modelReset();
    void followCursor(int row);
    void moveCursor(const QModelIndex &current);
    void trackSelection(const QItemSelection &selected, const QItemSelection &deselected);
    void showSortMarker();

    DataGridModel *m_model = nullptr;
    QList<Bookmark> m_picked;
    QHash<QString, int> m_widths;
    QSet<QString> m_hidden; // field names, upper case
    bool m_syncing = false;
};
