#pragma once

#include "DataSetError.h"
#include "Field.h"
#include "FieldDef.h"
#include "FilterExpression.h"
#include "OrderedRows.h"
#include "RowOrder.h"
#include "RowStore.h"
#include "SqlParams.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class DataSetProvider;
class DataSource;
class QSqlQuery;
class UpdateResolver;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// A bookmark is the row's id: stable across sorts and filters, never reused.
using Bookmark = RowId;

enum class UpdateKind { Insert, Modify, Delete };
enum class UpdateErrorKind { NotFound, KeyViolation, Other };
// What to do with a change the database refused: leave it pending (Skip),
// stop reconciling (Abort), take the database's row with the user's changed
// fields over it (Merge), take the database's row (Refresh), or undo the
// user's change (Cancel).
enum class ReconcileAction { Skip, Abort, Merge, Refresh, Cancel };

struct UpdateError
{
    ClientDataSet *dataSet;
    Bookmark row;
    UpdateKind kind;
    UpdateErrorKind errorKind;
    QString message;
};

// What to do when post fails: report the error (Fail) or stop silently
// after the handler has told the user (Abort, which throws SilentAbort).
enum class PostErrorAction { Fail, Abort };

// Kinds of notices sent to the data sources.
enum class DataEvent { DataSetChange, Scroll, RecordChange, StateChange, UpdateRecord };

// An in-memory dataset fed by a SELECT through a provider, edited with the
// classic state machine and events, with a change log written back in one
// batch by applyUpdates. Nested detail datasets hold the rows of every
// master row and show those of the current one.
class ClientDataSet
{
public:
    using Event = std::function<void(ClientDataSet &)>;

    explicit ClientDataSet(const QString &name = QString());
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet &) = delete;
    ClientDataSet &operator=(const ClientDataSet &) = delete;

    QString name() const { return m_name; }

    // Fields. Declared before open; see FieldDef.
    Field &addField(const FieldDef &def);
    Field &fieldByName(const QString &name) const; // throws DataSetError
    Field &fieldByName(QLatin1StringView name) const;
    Field *findField(const QString &name) const;   // names are not case-sensitive
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int index) const { return *m_fields[index].field; }
    const FieldDef &fieldDef(int index) const { return m_fields[index].def; }
    // The value the field of that index takes when set to value: converted
    // to its type (an empty text is null), a text cut to the field's size.
    // Throws DataSetError for a value the type cannot take.
    QVariant valueFor(int index, const QVariant &value) const;

    // Feeding and lifetime.
    void setProvider(DataSetProvider *provider) { m_provider = provider; }
    DataSetProvider *provider() const { return m_provider; }
    // Replaces the provider's statement when not empty.
    void setCommandText(const QString &sql) { m_commandText = sql; }
    QString commandText() const { return m_commandText; }
    QString effectiveSql() const;
    Params &params() { return m_params; }
    const Params &params() const { return m_params; }
    // Takes the parameter names from the statement, keeping known values.
    void fetchParams();
    // An empty dataset with the declared fields, fed by the program.
    void createDataSet();
    void open();
    void close();
    // Re-reads the data; refused while changes are pending.
    void refresh();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // A free mark for the program's own use (a lookup source that must not
    // be refreshed carries a non-zero tag).
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // Cursor over the current view (index order, filter, master row).
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_cursor + 1; } // 1-based; 0 when empty
    void setRecNo(int recNo);
    int recordCount() const { return m_view.size(); }
    Bookmark bookmark() const;
    void gotoBookmark(Bookmark bookmark); // throws when the row is not in the view
    bool bookmarkValid(Bookmark bookmark) const;
    // Moves to the first row of the view whose fields ("a;b") hold the values.
    // On the fields of the active index or of a named one, this is a search
    // in the index; on other fields, a walk through the view.
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});
    // Moves to the first row whose first fields of the active index hold the
    // values, compared as the index compares them.
    bool findKey(const QVariantList &values);
    // The result field(s) of the first matching row without moving; null when none.
    QVariant lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultField) const;

    // Editing.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    // Posts a pending edit or insert.
    void checkBrowseMode();
    // The record being edited has been changed by the user.
    bool isModified() const { return m_modified; }

    // Change log. The counts and undo of a master include its details.
    int changeCount() const;
    UpdateStatus updateStatus() const;
    void revertRecord();
    void cancelUpdates();
    // Accepts every change as if written.
    void mergeChangeLog();
    // A dataset that logs no changes (a staging table that is never written
    // to a database) takes each post and delete as final and keeps nothing
    // to undo or apply for it. Set before the first post.
    void setLogChanges(bool log) { m_store.setLogging(log); }
    // Writes every pending change (details included) in one transaction;
    // gives the number of refused records. With more than maxErrors refusals
    // (-1: no limit) nothing is written and every change stays pending.
    int applyUpdates(int maxErrors);

    // Views.
    static const QString DefaultOrder; // "DEFAULT_ORDER"
    static const QString ChangeIndex;  // "CHANGEINDEX"
    void setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const { return m_indexFieldNames; }
    void addIndex(const QString &name, const QString &fields, IndexOptions options = {});
    void deleteIndex(const QString &name);
    QStringList indexNames() const;
    const IndexDef *findIndex(const QString &name) const;
    void setIndexName(const QString &name);
    QString indexName() const { return m_indexName; }
    void setFilter(const QString &filter);
    QString filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool caseInsensitive);

    // Nesting: the detail's rows live inside this dataset's rows and follow
    // its cursor; its statement's parameters are read from this dataset's
    // fields of the same names, which also link the detail's fields.
    void addNestedDetail(ClientDataSet &detail, const QString &fieldName);
    ClientDataSet *master() const { return m_master; }
    ClientDataSet *nestedDetail(int fieldIndex) const;
    // A nested detail read in one statement instead of one run of its own
    // per master row: sql selects the rows of every master row, each master
    // row's rows in the order its own run would give them (the order across
    // master rows is free); each row goes to the master row whose link fields
    // hold the same whole numbers, and rows of no master row are left out.
    void setWholeReadSql(const QString &sql) { m_wholeReadSql = sql; }

    // Rows by position in the view or by bookmark, without moving (grids).
    Bookmark bookmarkAt(int position) const { return m_view.at(position); }
    int positionOf(Bookmark bookmark) const;
    QVariant valueAt(Bookmark row, int fieldIndex) const;
    QString displayTextAt(Bookmark row, int fieldIndex) const;
    UpdateStatus updateStatusAt(Bookmark row) const { return m_store.status(row); }

    // Bound controls stop following while disabled; enabling the last time
    // sends one change notice.
    void disableControls() { ++m_disableCount; }
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Events, called in the classic order. An exception thrown by a before-
    // event (SilentAbort to stop quietly) cancels the operation and leaves
    // the dataset as it was.
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, onNewRecord, afterInsert;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    Event onCalcFields;
    std::function<PostErrorAction(ClientDataSet &, const DataSetError &)> onPostError;
    // Told the number of rows read so far, every LoadProgressStep rows, while
    // a large statement is being read.
    std::function<void(int rows)> onLoadProgress;
    static constexpr int LoadProgressStep = 4096;
    // Decides per refused record; without a handler the change stays pending.
    std::function<ReconcileAction(const UpdateError &)> onReconcileError;

private:
    friend class Field;
    friend class DataSource;
    friend class UpdateResolver;
    friend class DataPacketReader;

    struct FieldSlot
    {
        FieldDef def;
        std::unique_ptr<Field> field;
        int cell = -1; // stored fields: position in the row; lookup and nested: -1
        bool declared = false;
        ClientDataSet *nested = nullptr;
        mutable QHash<QString, QVariant> lookupCache;
        mutable quint64 lookupGeneration = 0;
    };
    struct LinkPair
    {
        int masterCell;
        int detailCell;
    };
    // A named index, kept in order over the visible rows of every master
    // row from its first use until the dataset closes.
    struct NamedIndex
    {
        IndexDef def;
        std::unique_ptr<RowOrdering> ordering; // owner row first
        OrderedRows rows;
        bool built = false;
        // Where the unique check found room for the row being inserted.
        RowId checkedRow = NoRow;
        int checkedPosition = -1;
    };

    // Fields and values (ClientDataSet.cpp, ClientDataSetEditing.cpp).
    FieldDef &mutableFieldDef(int index) { return m_fields[index].def; }
    int fieldIndex(const QString &name) const;
    std::vector<int> fieldIndexes(const QString &names) const;
    void rebuildCells();
    int addDynamicField(const FieldDef &def);
    void dropDynamicFields();
    const QVariant *activeCells() const;
    QVariant fieldValue(int index) const;
    QVariant oldFieldValue(int index) const;
    void setFieldValue(int index, const QVariant &value);
    QVariant lookupValue(const FieldSlot &slot, const QVariant *cells) const;
    void calculate(QVariant *cells);
    void calculateAll(RowId from);
    void checkRequiredFields() const;
    void checkUniqueIndexes() const;
    void checkActive() const;
    void checkCanModify() const;
    void beginInsert(bool appending);
    std::int64_t insertOrderKey(RowId before);
    void leaveEditing();
    bool hasCalculatedFields() const;
    void detailPosted();

    // Rows (ClientDataSet.cpp).
    void resetRows();
    void commitLoaded(RowId id);
    std::int64_t nextOrderKey() { return m_lastOrderKey += OrderGap; }
    void renumberOrder();
    const std::vector<RowId> &rowsOf(RowId owner) const;
    std::vector<RowId> &mutableRowsOf(RowId owner);

    // Loading (ClientDataSet.cpp).
    void openFromProvider();
    void defineFieldsFromQuery(const QSqlQuery &query, const QString &table);
    // Rows: a QSqlQuery, or a PreparedStatement for details. ownerOf(rows)
    // gives the master row the current row goes to, or SkipRow.
    static constexpr RowId SkipRow = -2;
    template <class Rows, class OwnerOf>
    void loadRows(Rows &rows, OwnerOf ownerOf, const std::vector<int> &cellOfColumn);
    void loadDetailsByMaster(const QString &sql, const QStringList &names, const std::vector<int> &cellOfColumn);
    void loadDetailsWhole(const std::vector<int> &cellOfColumn);
    void openDetails();
    void closeDetails();
    void computeLinks();
    void startBrowse();
    void announceOpen();

    // Views, indexes and cursor (ClientDataSetNavigation.cpp, ClientDataSetIndexes.cpp).
    RowId ownerFilter() const;
    bool rowInView(RowId id) const;
    void rebuildView(Bookmark keep);
    // The rows in view of the owner, when the filter asks a field equal to a
    // value and an index is led by that field: taken from the index's range
    // for the value, in no set order. False when no index serves the filter.
    bool filteredRowsFromIndex(RowId owner, std::vector<RowId> &rows);
    void setViewOrdering();
    std::vector<SortKey> sortKeys(const QString &fields, IndexOptions options) const;
    NamedIndex *findNamedIndex(const QString &name) const;
    void buildIndex(NamedIndex &index) const;
    void rebuildIndexes();
    // Takes the row out of the view and the indexes, by the keys it was
    // placed with, before its cells or its state change.
    void withdrawRow(RowId id);
    // Puts the row back where its cells and state now place it; gives its
    // position in the view, -1 when the view does not show it.
    int placeRow(RowId id);
    // Gives a visible row new values, moving it only in the orders whose
    // keys change and in or out of the view as the filter now says.
    void updateRow(RowId id, const std::vector<QVariant> &values);
    // After rows moved: the cursor on the row, or near where it was.
    void keepCursorOn(RowId row, int fallback);
    void recompileFilter();
    void placeCursor(int position);
    void scrollTo(int position);
    void masterMoved();
    int findRow(const std::vector<int> &fields, const QVariantList &values, LocateOptions options) const;
    int findRowInIndex(const std::vector<int> &fields, const std::vector<QVariant> &wanted, bool caseInsensitive) const;
    bool rowMatches(RowId row, const std::vector<int> &fields, const std::vector<QVariant> &wanted,
                    LocateOptions options) const;
    RowId currentRow() const;

    // Change log and nesting (ClientDataSetChanges.cpp).
    int ownChangeCount() const { return m_store.changeCount(); }
    void revertRow(RowId id);
    void discardRow(RowId id);
    void discardOwnedBy(RowId owner);
    void removeOwnedBy(RowId owner);
    void revertOwnedBy(RowId owner);
    void propagateLinks(RowId masterRow);
    void setRowCell(RowId id, int cell, const QVariant &value);
    quint64 treeSession() const;
    void reconcile(const QList<UpdateError> &errors);
    void refreshRow(RowId id, bool merge);

    // Notices.
    void notify(DataEvent event, const Field *field = nullptr);
    void viewChanged(Bookmark keep);
    void fire(const Event &event) { if (event) event(*this); }

    // findRowInIndex: no index holds the fields sought.
    static constexpr int NotIndexed = -2;
    // Keys of the default order leave room for rows inserted between two.
    static constexpr std::int64_t OrderGap = std::int64_t(1) << 20;

    QString m_name;
    std::vector<FieldSlot> m_fields;
    // Field positions by name as declared and by case-folded name.
    QHash<QString, int> m_fieldsByName;
    QHash<QString, int> m_fieldsByFoldedName;
    int m_stride = 0;
    RowStore m_store;
    // Every row committed under each master row (index: owner + 1), deleted
    // ones included, in the order they came.
    std::vector<std::vector<RowId>> m_rowsOf;
    std::int64_t m_lastOrderKey = 0;
    RowOrdering m_defaultOrdering{m_store, RowOrdering::Kind::Default};
    RowOrdering m_changeOrdering{m_store, RowOrdering::Kind::Changes};
    std::unique_ptr<RowOrdering> m_ownViewOrdering; // a field list's order
    RowOrdering *m_viewOrdering = &m_defaultOrdering;
    OrderedRows m_view; // the rows shown, in the active order
    int m_cursor = -1;          // position in the view
    RowId m_cursorRow = NoRow;  // the row at that position
    bool m_bof = true, m_eof = true;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<QVariant> m_buffer; // the record being edited or inserted
    RowId m_editRow = NoRow;
    RowId m_insertBefore = NoRow; // insert: the row the new one goes before; NoRow appends
    bool m_modified = false;
    bool m_inNewRecord = false;
    bool m_readOnly = false;
    int m_tag = 0;
    QVariant *m_calcCells = nullptr;
    quint64 m_generation = 1;
    quint64 m_session = 0; // counts closes, so that work in progress sees one

    DataSetProvider *m_provider = nullptr;
    QString m_commandText;
    QString m_wholeReadSql;
    Params m_params;

    QString m_indexFieldNames;
    QString m_indexName;
    std::vector<std::unique_ptr<NamedIndex>> m_indexes;
    QString m_filterText;
    bool m_filtered = false;
    bool m_filterCaseInsensitive = false;
    FilterExpression m_filter;

    ClientDataSet *m_master = nullptr;
    std::vector<ClientDataSet *> m_details;
    std::vector<LinkPair> m_links;

    QList<DataSource *> m_sources;
    int m_disableCount = 0;
};
