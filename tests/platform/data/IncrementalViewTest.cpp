// Random inserts, edits, deletes, undos, filters, orders and searches on a
// dataset, checked after every step against a model that rebuilds the view
// from scratch: the dataset keeps its view and its indexes up to date row by
// row, and must end up exactly where a full rebuild would.
#include "data/ClientDataSet.h"
#include "text/Collation.h"

#include <QRandomGenerator>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Many of these differ only in case or accents, so sorting often comes down to its tie rules. All
// fit the field's 10 characters, so nothing is cut.
const QStringList Names{"Ana", "ana", "ÁLVARO", "Álvaro", "alvaro", "bruno", "Bruno", "Élcio", "elcio",
                        "Zélia", "zelia", "ação", "AÇÃO", "acao"};
const QStringList Ufs{"SP", "sp", "RJ", "MG"};
// Each value is exact in binary, so the model can compare them with ==.
const QList<double> Values{0, 10, 25.5, 50, 75, 100};

// Doubles as the field index in the dataset, so it must keep the order in which SetUp adds the
// fields.
enum Column { Id, Nome, Uf, Valor, ColumnCount };

// The cells and status are what the dataset should show now; the originals are what an undo
// restores. An inserted row's originals stay null until a merge, and they are not needed before,
// since undoing an insert erases the row.
struct ModelRow
{
    Bookmark bookmark;
    QVariant cells[ColumnCount];
    QVariant originals[ColumnCount];
    enum Status { Unmodified, Inserted, Modified, Deleted } status = Unmodified;
};

// One sort field of the model's order.
struct ModelKey
{
    Column column;
    bool descending;
    bool caseInsensitive;
};

// Describes one order twice: by name or field list for the dataset, and as keys for the model. The
// two must agree, or every comparison fails for the wrong reason.
struct Order
{
    QString indexName;       // a named index, or empty
    QString indexFieldNames; // else a field list, or empty for the default order
    std::vector<ModelKey> keys;
};

// The named entries repeat the indexes added in SetUp: IdxNome ignores case, and IdxUfValor runs
// downwards on both fields.
const std::vector<Order> Orders{
    {{}, {}, {}},
    {{}, "nome", {{Nome, false, false}}},
    {{}, "uf;valor", {{Uf, false, false}, {Valor, false, false}}},
    {{}, "valor;nome", {{Valor, false, false}, {Nome, false, false}}},
    {"IdxNome", {}, {{Nome, false, true}}},
    {"IdxUfValor", {}, {{Uf, true, false}, {Valor, true, false}}},
    {"IdxId", {}, {{Id, false, false}}},
};

// The same condition written twice, as filter text for the dataset and as a function over the
// model's cells.
struct ModelFilter
{
    QString text;
    std::function<bool(const QVariant *)> matches;
};

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Text compares with case, so 'SP' does not match "sp". A null valor is not greater than 30, and a
// null nome counts as empty, so both rows are hidden.
const std::vector<ModelFilter> Filters{
    {"uf = 'SP'", [](const QVariant *c) { return textOf(c[Uf]) == QLatin1String("SP"); }},
    {"valor > 30", [](const QVariant *c) { return !c[Valor].isNull() && c[Valor].toDouble() > 30; }},
    {"nome <> ''", [](const QVariant *c) { return !textOf(c[Nome]).isEmpty(); }},
    {"uf = 'sp' or valor is null", [](const QVariant *c) { return textOf(c[Uf]) == QLatin1String("sp") || c[Valor].isNull(); }},
};

// A row of the view with the primary keys of its texts, computed once per sort.
struct SortEntry
{
    // Points into the model's rows, so an entry is good only until rows are added or erased.
    const ModelRow *row;
    QString primary[ColumnCount];
};

int compareKey(const SortEntry &a, const SortEntry &b, const ModelKey &key);

// The plain reference the dataset is measured against. It keeps each row in the default order with
// its status, and works out the filtered and sorted view anew on every call, so it has no stored
// view that could go stale.
class Model
{
public:
    std::vector<ModelRow> rows; // in the default order, deleted rows included
    // Points into Orders and is never null; a null filter, by contrast, means that all rows not
    // deleted are shown.
    const Order *order = &Orders[0];
    const ModelFilter *filter = nullptr;

    // Drops deleted and filtered rows, computes the text keys once per row, sorts, and returns
    // pointers into rows. Those pointers go stale as soon as a row is inserted or erased.
    std::vector<const ModelRow *> view() const
    {
        std::vector<SortEntry> entries;
        for (const ModelRow &row : rows) {
            if (row.status == ModelRow::Deleted || (filter && !filter->matches(row.cells)))
                continue;
            SortEntry entry{&row, {}};
            for (Column c : {Nome, Uf})
                entry.primary[c] = Collation::primaryKey(textOf(row.cells[c]));
            entries.push_back(entry);
        }
        // The sort is stable, so rows equal on all keys stay in the default order, also under a
        // descending index. With no keys nothing compares as less, and the rows keep their places.
        std::stable_sort(entries.begin(), entries.end(), [this](const SortEntry &a, const SortEntry &b) {
            for (const ModelKey &key : order->keys)
                if (const int r = compareKey(a, b, key); r != 0)
                    return r < 0;
            return false;
        });
        std::vector<const ModelRow *> out;
        for (const SortEntry &entry : entries)
            out.push_back(entry.row);
        return out;
    }

    // Finds deleted rows too. Callers use the result unchecked, so the bookmark must be one the
    // model knows.
    ModelRow *find(Bookmark bookmark)
    {
        for (ModelRow &row : rows)
            if (row.bookmark == bookmark)
                return &row;
        return nullptr;
    }

    // Ignores the filter, so it can be large while the view is empty.
    int visibleCount() const
    {
        return int(std::count_if(rows.begin(), rows.end(), [](const ModelRow &r) { return r.status != ModelRow::Deleted; }));
    }

    // Undoing an insert erases the row. Any other row gets its originals back, and a deleted one
    // reappears in its old place, since it never left the vector.
    void revert(ModelRow &row)
    {
        if (row.status == ModelRow::Inserted) {
            rows.erase(rows.begin() + (&row - rows.data()));
            // Must return here: after the erase the reference no longer means the row that was
            // reverted.
            return;
        }
        std::copy(std::begin(row.originals), std::end(row.originals), row.cells);
        row.status = ModelRow::Unmodified;
    }

    void cancelUpdates()
    {
        // Runs backwards because revert may erase the row. With five rows, erasing index 3 moves
        // row 4 down to 3, which has already been handled, and the loop goes on at 2.
        for (size_t i = rows.size(); i-- > 0;)
            if (rows[i].status != ModelRow::Unmodified)
                revert(rows[i]);
    }

    void merge()
    {
        // Deleted rows have to go first, as the loop below marks all that is left as Unmodified
        // and would bring them back.
        std::erase_if(rows, [](const ModelRow &r) { return r.status == ModelRow::Deleted; });
        for (ModelRow &row : rows) {
            std::copy(std::begin(row.cells), std::end(row.cells), row.originals);
            row.status = ModelRow::Unmodified;
        }
    }
};

int compareKey(const SortEntry &a, const SortEntry &b, const ModelKey &key)
{
    const QVariant &x = a.row->cells[key.column], &y = b.row->cells[key.column];
    int r;
    if (x.isNull() || y.isNull()) {
        // A null comes before any value: null against a value gives 0 - 1 = -1, and two nulls give
        // 0. The sign flip at the end puts nulls last in a descending order.
        r = int(!x.isNull()) - int(!y.isNull());
    } else if (key.column == Nome || key.column == Uf) {
        r = QString::compare(a.primary[key.column], b.primary[key.column]);
        // The tie rules count only when the primary keys are equal, and only they take the key's
        // case setting into account.
        r = r != 0 ? r : Collation::compareTies(x.toString(), y.toString(), key.caseInsensitive);
    } else {
        r = x.toDouble() < y.toDouble() ? -1 : (y.toDouble() < x.toDouble() ? 1 : 0);
    }
    return key.descending ? -r : r;
}

// Holds the dataset and the model side by side. Each step helper does the same thing to both, and
// the test then compares them, so a change to one half of a helper needs its match in the other.
class IncrementalView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.addField({.name = QStringLiteral("id"), .type = FieldType::Integer});
        ds.addField({.name = QStringLiteral("nome"), .type = FieldType::String, .size = 10});
        ds.addField({.name = QStringLiteral("uf"), .type = FieldType::String, .size = 2});
        ds.addField({.name = QStringLiteral("valor"), .type = FieldType::Float});
        ds.addIndex(QStringLiteral("IdxNome"), QStringLiteral("nome"), IndexOption::CaseInsensitive);
        ds.addIndex(QStringLiteral("IdxUfValor"), QStringLiteral("uf;valor"), IndexOption::Descending);
        ds.addIndex(QStringLiteral("IdxId"), QStringLiteral("id"), IndexOption::Unique);
        ds.createDataSet();
        // The row being posted, even one the filter then hides.
        ds.beforePost = [this](ClientDataSet &d) { posted = d.bookmark(); };
    }

    // Gives a null about once in eight calls, except for the id, which is always a fresh number.
    QVariant pick(Column column)
    {
        if (column != Id && random.bounded(8) == 0)
            return {};
        switch (column) {
        // Ids never repeat, so the unique index has no reason to refuse a post except in clash,
        // which reuses one on purpose.
        case Id: return ++lastId;
        case Nome: return Names.at(random.bounded(int(Names.size())));
        case Uf: return Ufs.at(random.bounded(int(Ufs.size())));
        default: return Values.at(random.bounded(int(Values.size())));
        }
    }

    void write(const QVariant *cells)
    {
        for (int c = 0; c < ColumnCount; ++c)
            ds.field(c).setValue(cells[c]);
    }

    // Adds a random row to both sides, by insert about one time in four and otherwise by append.
    void add()
    {
        const bool defaultOrder = model.order->keys.empty();
        // In the default order with a filter on it only appends, so the model need not decide
        // where a new row falls among hidden ones.
        const bool inserting = random.bounded(4) == 0 && !(defaultOrder && model.filter);
        // Read before the insert, because the new row then becomes the current one.
        const Bookmark before = ds.isEmpty() ? NoRow : ds.bookmark();
        ModelRow row;
        for (int c = 0; c < ColumnCount; ++c)
            row.cells[c] = pick(Column(c));
        row.status = ModelRow::Inserted;
        inserting ? ds.insert() : ds.append();
        write(row.cells);
        ds.post();
        row.bookmark = posted;
        // Inserted in the default order's view, the row goes before the one
        // it was inserted at; otherwise it is added at the end.
        auto at = model.rows.end();
        if (inserting && defaultOrder && before != NoRow)
            at = model.rows.begin() + (model.find(before) - model.rows.data());
        // This may move the whole vector, so row pointers taken earlier are no longer valid.
        model.rows.insert(at, row);
        expectCurrent(row.bookmark);
    }

    // Needs a current row. Each cell has an even chance of a new value, so an edit can touch all
    // of them or none.
    void change()
    {
        ModelRow &row = *model.find(ds.bookmark());
        // An inserted row stays Inserted. A row whose edit changes nothing is still marked
        // Modified, which does no harm: its originals equal its cells, so an undo gives the same
        // row.
        if (row.status == ModelRow::Unmodified)
            row.status = ModelRow::Modified;
        ds.edit();
        for (int c = 0; c < ColumnCount; ++c) {
            if (random.bounded(2) == 0) {
                row.cells[c] = pick(Column(c));
                ds.field(c).setValue(row.cells[c]);
            }
        }
        ds.post();
        expectCurrent(row.bookmark);
    }

    void clash()
    {
        // An id that another row holds is refused by the unique index.
        const auto view = model.view();
        const QVariant taken = view[random.bounded(int(view.size()))]->cells[Id];
        // The model is left alone here, so the comparison after this step shows whether the
        // refused row left traces in the view.
        ds.append();
        ds.field(Id).setValue(taken);
        EXPECT_THROW(ds.post(), DataSetError);
        ds.cancel();
    }

    void remove()
    {
        // Read before the delete and turned from a record number, which starts at 1, into an index
        // from 0.
        const int position = ds.recNo() - 1;
        ModelRow &row = *model.find(ds.bookmark());
        ds.remove();
        // An inserted row is gone for good, while a loaded one is only marked, so that an undo can
        // restore it.
        if (row.status == ModelRow::Inserted)
            model.rows.erase(model.rows.begin() + (&row - model.rows.data()));
        else
            row.status = ModelRow::Deleted;
        if (!ds.isEmpty()) {
            // The next row takes the deleted one's position, or the cursor steps back at the end.
            // Deleting index 4 of 5 rows leaves 4, so it lands on min(4, 3) = 3.
            EXPECT_EQ(ds.recNo() - 1, std::min(position, ds.recordCount() - 1));
        }
    }

    // Checks locate against a plain scan of the model's view, whatever order is in force at the
    // time.
    void search()
    {
        // The last set names uf and valor the other way round from the orders above, so it is not
        // simply the start of one of them.
        static const std::vector<std::vector<Column>> fieldSets{{Nome}, {Uf, Valor}, {Id}, {Valor}, {Valor, Uf}};
        const std::vector<Column> &columns = fieldSets[random.bounded(int(fieldSets.size()))];
        const auto view = model.view();
        QVariantList values;
        QStringList names;
        for (Column c : columns) {
            names << ds.field(c).fieldName();
            // About two in three values come from rows in the view, so that many searches hit.
            // Each field draws its own row, so a pair may still match nothing.
            values << (random.bounded(3) > 0 && !view.empty() ? view[random.bounded(int(view.size()))]->cells[c] : pick(c));
        }
        const bool ci = random.bounded(2) == 0;
        int expected = -1;
        // Stops at the first match in view order, since locate must find that one and not just
        // any.
        for (size_t i = 0; i < view.size() && expected < 0; ++i) {
            bool match = true;
            for (qsizetype k = 0; k < values.size() && match; ++k) {
                const QVariant &v = view[i]->cells[columns[size_t(k)]];
                const QVariant &w = values.at(k);
                // A null matches only a null, not empty text or zero. Text here can ignore case
                // but not accents: "Álvaro" finds "ÁLVARO", never "alvaro".
                if (v.isNull() || w.isNull())
                    match = v.isNull() && w.isNull();
                else if (columns[size_t(k)] == Nome || columns[size_t(k)] == Uf)
                    match = QString::compare(v.toString(), w.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
                else
                    match = v.toDouble() == w.toDouble();
            }
            if (match)
                expected = int(i);
        }
        const int before = ds.recNo();
        const bool found = ds.locate(names.join(QLatin1Char(';')), values,
                                     ci ? LocateOptions(LocateOption::CaseInsensitive) : LocateOptions());
        ASSERT_EQ(found, expected >= 0) << names.join(QLatin1Char(';')).toStdString();
        // A hit is one more than the index, as record numbers start at 1; a miss must leave the
        // cursor where it was.
        EXPECT_EQ(ds.recNo(), found ? expected + 1 : before);
    }

    // Keeps the order's address, so it must be given an element of Orders and not a temporary. The
    // default order goes through the second branch with an empty field list.
    void reorder(const Order &order)
    {
        model.order = &order;
        if (!order.indexName.isEmpty())
            ds.setIndexName(order.indexName);
        else
            ds.setIndexFieldNames(order.indexFieldNames);
    }

    // The posted row must be current if the view still shows it. When the filter hides it, no
    // claim is made about where the cursor goes.
    void expectCurrent(Bookmark row)
    {
        const auto view = model.view();
        if (std::any_of(view.begin(), view.end(), [row](const ModelRow *r) { return r->bookmark == row; })) {
            EXPECT_EQ(ds.bookmark(), row);
        }
    }

    // The view, in order, as the model rebuilds it.
    void expectView(const char *step)
    {
        const auto view = model.view();
        ASSERT_EQ(ds.recordCount(), int(view.size())) << step;
        for (size_t i = 0; i < view.size(); ++i) {
            ASSERT_EQ(ds.bookmarkAt(int(i)), view[i]->bookmark)
                << step << " at " << i << " order '" << qPrintable(model.order->indexName + model.order->indexFieldNames)
                << "' filter '" << qPrintable(model.filter ? model.filter->text : QString()) << "'";
            for (int c = 0; c < ColumnCount; ++c)
                ASSERT_EQ(ds.valueAt(view[i]->bookmark, c), view[i]->cells[c]) << step;
            // The lookup from row to position must be the exact reverse of the one from position
            // to row.
            ASSERT_EQ(ds.positionOf(view[i]->bookmark), int(i)) << step;
        }
        if (!view.empty()) {
            ASSERT_EQ(ds.bookmarkAt(ds.recNo() - 1), ds.bookmark()) << step;
        }
    }

    ClientDataSet ds{QStringLiteral("cdsModelo")};
    Model model;
    // The seed is fixed, so each run takes the same steps and a failing step number can be reached
    // again.
    QRandomGenerator random{20261213};
    int lastId = 0;
    Bookmark posted = NoRow;
};

} // namespace

TEST_F(IncrementalView, EveryStepLeavesTheViewAndTheIndexesAsARebuildWould)
{
    // The variable sets the number of steps; text that is not a number reads as 0, and then none
    // are run.
    const int steps = qEnvironmentVariableIsSet("DUNO_PROPERTY_STEPS") ? qEnvironmentVariableIntValue("DUNO_PROPERTY_STEPS")
                                                                          : 100'000;
    for (int step = 0; step < steps; ++step) {
        // The shares depend on size: up to 150 rows, about 30 steps in 100 add and 10 remove;
        // above that, 10 add and 25 remove. This keeps the table from growing without end.
        const int dice = int(random.bounded(100));
        const char *name = "";
        const bool full = model.visibleCount() > 150;
        // With this many rows an empty view can only be the filter's doing. Adding more hidden
        // rows would not help, so the filter is turned off. Emptiness is settled first because the
        // later steps need a current row.
        if (ds.isEmpty() && full) {
            name = "unfilter";
            model.filter = nullptr;
            ds.setFiltered(false);
        } else if (ds.isEmpty() || dice < (full ? 10 : 30)) {
            name = "add";
            add();
        } else if (dice < 55) {
            name = "change";
            change();
        } else if (dice < (full ? 80 : 65)) {
            name = "remove";
            remove();
        } else if (dice < 75) {
            name = "move";
            ds.setRecNo(1 + int(random.bounded(ds.recordCount())));
        } else if (dice < 82) {
            name = "search";
            search();
        } else if (dice < 86) {
            name = "order";
            reorder(Orders[random.bounded(int(Orders.size()))]);
        } else if (dice < 90) {
            name = "filter";
            // One choice more than there are filters: with four, 0 to 3 pick one and 4 turns
            // filtering off.
            const qsizetype which = random.bounded(int(Filters.size()) + 1);
            model.filter = which < qsizetype(Filters.size()) ? &Filters[size_t(which)] : nullptr;
            ds.setFilter(model.filter ? model.filter->text : QString());
            ds.setFiltered(model.filter != nullptr);
        } else if (dice < 93) {
            name = "clash";
            clash();
        } else if (dice < 96) {
            name = "revert";
            // The model goes first, because the bookmark has to be read before the dataset's undo
            // can remove the current row.
            model.revert(*model.find(ds.bookmark()));
            ds.revertRecord();
        } else if (dice < 97) {
            name = "cancel";
            model.cancelUpdates();
            ds.cancelUpdates();
        } else {
            name = "merge";
            model.merge();
            ds.mergeChangeLog();
        }
        expectView(name);
        // Every named index, seen through the view it gives.
        if (step % 16 == 0) {
            // Remembered because reorder overwrites the model's order, and the random walk has to
            // go on in the order it had.
            const Order *current = model.order;
            for (const Order &order : Orders) {
                if (order.indexName.isEmpty())
                    continue;
                // An index that went wrong while another order was in use shows up only when the
                // view is switched to it.
                reorder(order);
                expectView(qPrintable(order.indexName));
            }
            reorder(*current);
        }
        // An ASSERT in a helper leaves only that helper, so the loop has to stop itself. Once the
        // two sides differ, later failures would say nothing new.
        if (HasFatalFailure() || HasNonfatalFailure()) {
            ADD_FAILURE() << "after step " << step << " (" << name << ")";
            return;
        }
    }
}
