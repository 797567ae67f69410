#pragma once

#include "ClientDataSet.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Connection;
class PreparedStatement;
struct TableInfo;

// Writes the change log of a dataset and of its nested details in one
// transaction, a savepoint around each record: inserts and updates of a
// master row before its detail rows, detail deletes before the master's
// delete, new keys read back and copied into the details. Refused records
// are collected; with more than maxErrors of them everything is rolled back,
// values read back included, and every change stays pending.
class UpdateResolver
{
public:
    UpdateResolver(ClientDataSet &root, int maxErrors);
    ~UpdateResolver();
    UpdateResolver(const UpdateResolver &) = delete;
    UpdateResolver &operator=(const UpdateResolver &) = delete;
    QList<UpdateError> run();

    // Tells the datasets of the tree that their rows changed.
    static void announce(ClientDataSet &root);

    // The table a dataset writes to, its written fields and the fields that
    // find a row: those marked inKey, else the table's primary key, else
    // every column but long texts.
    struct TableMap
    {
        QString table;
        const TableInfo *info = nullptr;
        std::vector<int> writable;  // cells of written fields that are columns of the table
        std::vector<int> key;       // cells of the key fields
        std::vector<int> compared;  // cells of the other columns
        std::vector<QString> names; // column name of each cell, empty when not a column
        std::vector<FieldType> types;
    };
    static TableMap tableMap(const ClientDataSet &ds);
    // "a = ? AND b IS NULL" for the values in cells of the cells given,
    // adding the values to bind.
    static QString whereClause(const TableMap &map, const std::vector<int> &where, const QVariant *cells,
                               QVariantList &binds);

private:
    struct Written
    {
        ClientDataSet *dataSet;
        RowId row;
    };
    struct JournalEntry
    {
        ClientDataSet *dataSet;
        RowId row;
        int cell;
        QVariant old;
    };

    static std::vector<int> whereCells(const ClientDataSet &ds, const TableMap &map, const QVariant *cells,
                                       const QVariant *originals);
    const TableMap &mapOf(const ClientDataSet &ds);
    void collectDirty(ClientDataSet &ds);
    void applyLevel(ClientDataSet &ds, RowId owner);
    void writeRow(ClientDataSet &ds, RowId row);
    void setCell(ClientDataSet &ds, RowId row, int cell, const QVariant &value);
    void takeNewKey(ClientDataSet &ds, RowId row);
    QSqlQuery &statement(const QString &sql);
    // The number the engine gave the row the insert wrote.
    QVariant insertedNumber(QSqlQuery &insert) const;
    void exec(const QString &sql);
    // The savepoint around each record, run straight on the engine: it is
    // as frequent as the records themselves.
    void rowSavepoint(int which);
    void undoJournal();

    ClientDataSet &m_root;
    Connection &m_connection;
    int m_maxErrors;
    bool m_stopped = false;
    std::unordered_map<QString, QSqlQuery> m_statements;
    // Inserts of a dataset by the columns they write, so that a batch of
    // rows alike builds its statement once.
    std::unordered_map<const ClientDataSet *, QHash<QByteArray, QSqlQuery *>> m_inserts;
    std::unique_ptr<PreparedStatement> m_rowStatements[3];
    // The rows to write of each dataset, by master row, in the default order.
    std::unordered_map<const ClientDataSet *, std::unordered_map<RowId, std::vector<RowId>>> m_dirty;
    std::unordered_map<const ClientDataSet *, TableMap> m_maps;
    std::vector<Written> m_written;
    std::vector<JournalEntry> m_journal;
    QList<UpdateError> m_errors;
};
