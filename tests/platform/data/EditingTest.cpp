/*
 * Drives an in-memory ClientDataSet through inserting, editing, posting, cancelling and deleting,
 * and checks what a caller sees: event order, state, row count, pending changes and field values.
 * The fixture gives each test two cities whose change log is already merged, so the count of
 * changes starts at zero, and then hooks a log to the events. A handler assigned inside a test
 * replaces the logging one. Much here turns on the difference between a refused post, which leaves
 * the record open for another try, and a cancel, which restores the row.
 */
#include "MemoryDataSet.h"
#include "SilentAbort.h"

#include <gtest/gtest.h>

namespace {

// Records every event of a dataset by name.
struct EventLog
{
    QStringList events;
    void attach(ClientDataSet &ds)
    {
        // Binds one event name to this log by pointer, so the log must stay at its address for as
        // long as the dataset can fire. onPostError takes other arguments and returns an action,
        // so it does not fit this shape and is not recorded.
        auto rec = [this](const char *name) { return [this, name](ClientDataSet &) { events << QLatin1String(name); }; };
        ds.beforeInsert = rec("beforeInsert");
        ds.onNewRecord = rec("onNewRecord");
        ds.afterInsert = rec("afterInsert");
        ds.beforeEdit = rec("beforeEdit");
        ds.afterEdit = rec("afterEdit");
        ds.beforePost = rec("beforePost");
        ds.afterPost = rec("afterPost");
        ds.beforeCancel = rec("beforeCancel");
        ds.afterCancel = rec("afterCancel");
        ds.beforeDelete = rec("beforeDelete");
        ds.afterDelete = rec("afterDelete");
        ds.beforeScroll = rec("beforeScroll");
        ds.afterScroll = rec("afterScroll");
    }
};

class Editing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillCities(ds, {{1, QStringLiteral("Recife"), QStringLiteral("PE"), 1.0},
                        {2, QStringLiteral("Santos"), QStringLiteral("SP"), 2.0}});
        // Attached only once the rows are in: fillCities appends and posts each of them, and those
        // events would otherwise head the log.
        log.attach(ds);
    }
    ClientDataSet ds{QStringLiteral("cdsCidades")};
    EventLog log;
};

} // namespace

TEST_F(Editing, EventsComeInTheClassicOrder)
{
    // Moving to the new row is part of the insert, so beforeScroll comes ahead of onNewRecord and
    // afterScroll closes the sequence. Setting a field adds nothing to the log.
    ds.append();
    ds.fieldByName(QStringLiteral("id")).setValue(3);
    ds.post();
    // The cursor is still on the row just posted, so this edits id 3 and no scroll is logged in
    // between.
    ds.edit();
    ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Olinda"));
    ds.post();
    ds.first();
    // A delete moves the cursor to another row, so the two pairs interleave: beforeDelete,
    // beforeScroll, afterDelete, afterScroll.
    ds.remove();
    ds.edit();
    ds.cancel();
    EXPECT_EQ(log.events, (QStringList{
                              "beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll",
                              "beforePost", "afterPost",
                              "beforeEdit", "afterEdit", "beforePost", "afterPost",
                              "beforeScroll", "afterScroll",
                              "beforeDelete", "beforeScroll", "afterDelete", "afterScroll",
                              "beforeEdit", "afterEdit", "beforeCancel", "afterCancel",
                          }));
}

TEST_F(Editing, NewRecordValuesDoNotCountAsUserChanges)
{
    // What this handler sets counts as a default: the field holds SP, yet isModified stays false
    // until a value is set after append has returned.
    ds.onNewRecord = [](ClientDataSet &d) { d.fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("SP")); };
    ds.append();
    EXPECT_FALSE(ds.isModified());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("uf")).asString(), QStringLiteral("SP"));
    // Scrolling away from an untouched new record drops it.
    ds.first();
    EXPECT_EQ(ds.recordCount(), 2);
    // Same default, but now one value is set by hand, so first() posts the record instead of
    // dropping it and the count goes from 2 to 3.
    ds.append();
    ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Bauru"));
    EXPECT_TRUE(ds.isModified());
    ds.first(); // scrolling while editing posts first
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_F(Editing, SilentAbortInABeforeEventLeavesTheDataSetAsItWas)
{
    const auto abort = [](ClientDataSet &) { throw SilentAbort(); };
    // Starts on Santos, the last row, so that a cursor thrown back to the first row would show in
    // the bookmark checks.
    ds.last();
    const Bookmark where = ds.bookmark();

    ds.beforeInsert = abort;
    EXPECT_THROW(ds.append(), SilentAbort);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.bookmark(), where);

    ds.beforeDelete = abort;
    EXPECT_THROW(ds.remove(), SilentAbort);
    EXPECT_EQ(ds.recordCount(), 2);
    // The fixture merged its change log, so zero means that the aborted delete left nothing
    // pending.
    EXPECT_EQ(ds.changeCount(), 0);

    ds.beforePost = abort;
    ds.edit();
    ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Guarujá"));
    EXPECT_THROW(ds.post(), SilentAbort);
    // An abort in beforePost stops the post but not the edit: the typed name stays in the open
    // record until cancel brings Santos back.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Guarujá"));
    EXPECT_EQ(ds.changeCount(), 0);
    ds.cancel();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Santos"));

    ds.beforePost = nullptr;
    ds.onNewRecord = abort;
    EXPECT_THROW(ds.insert(), SilentAbort);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.bookmark(), where);
}

TEST_F(Editing, RequiredFieldsAndUniqueIndexesRefuseThePost)
{
    ds.fieldByName(QStringLiteral("nome")).setRequired(true);
    // The error names the field by its display label, hence 'Nome' below and not the field name
    // nome.
    ds.fieldByName(QStringLiteral("nome")).setDisplayLabel(QStringLiteral("Nome"));
    ds.append();
    // No onPostError is set yet, so the DataSetError itself reaches the caller.
    try {
        ds.post();
        FAIL() << "post accepted an empty required field";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'Nome' must have a value"));
    }
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.cancel();

    // The stored keys are PE and SP, so the index can be built. Case is ignored, so "pe" below
    // collides with PE, while BA is free.
    ds.addIndex(QStringLiteral("IdxUf"), QStringLiteral("uf"), IndexOption::Unique | IndexOption::CaseInsensitive);
    ds.append();
    ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Olinda"));
    ds.fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("pe"));
    QString seen;
    // With a handler that answers Abort the caller gets SilentAbort in place of the DataSetError,
    // and the message is seen only by the handler.
    ds.onPostError = [&](ClientDataSet &, const DataSetError &e) {
        seen = e.message();
        return PostErrorAction::Abort;
    };
    EXPECT_THROW(ds.post(), SilentAbort);
    EXPECT_EQ(seen, QStringLiteral("Key violation."));
    // The refused post left the new record open, so correcting the one field is enough to post it.
    ds.fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("BA"));
    ds.post();
    EXPECT_EQ(ds.recordCount(), 3);

    // Edited, the row keeps its own key; it may not take another row's.
    ds.edit();
    ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Salvador"));
    ds.post();
    ds.edit();
    ds.fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("PE"));
    // Emptied so that the next check cannot pass on the message left by the first violation.
    seen.clear();
    EXPECT_THROW(ds.post(), SilentAbort);
    EXPECT_EQ(seen, QStringLiteral("Key violation."));
    // Goes back to the last posted values, so the name is Salvador and not the Olinda first
    // inserted.
    ds.cancel();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Salvador"));
}

TEST_F(Editing, FieldValuesAreCheckedAndConverted)
{
    EXPECT_THROW(ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("x")), DataSetError); // not editing
    // What a field would take is told without editing, converted and cut alike.
    const int uf = ds.fieldByName(QStringLiteral("uf")).index();
    // The field uf was added with size 2, so longer text is cut to its first two characters rather
    // than refused.
    EXPECT_EQ(ds.valueFor(uf, QStringLiteral("PERNAMBUCO")), QVariant(QStringLiteral("PE")));
    EXPECT_TRUE(ds.valueFor(uf, QString("")).isNull());
    EXPECT_THROW(ds.valueFor(ds.fieldByName(QStringLiteral("id")).index(), QStringLiteral("doze")), DataSetError);
    ds.edit();
    EXPECT_THROW(ds.fieldByName(QStringLiteral("id")).setAsString(QStringLiteral("doze")), DataSetError);
    // Text is read with a comma as the decimal sign: "12,75" becomes 12.75.
    ds.fieldByName(QStringLiteral("valor")).setAsString(QStringLiteral("12,75"));
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("valor")).asFloat(), 12.75);
    ds.fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("PERNAMBUCO"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("uf")).asString(), QStringLiteral("PE"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).oldValue(), QVariant(QStringLiteral("Recife")));
    ds.fieldByName(QStringLiteral("id")).setReadOnly(true);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("id")).setValue(9), DataSetError);
    ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Recife Antigo"));
    EXPECT_THROW(ds.fieldByName(QStringLiteral("naoexiste")), DataSetError);
    ds.post();
    // Posting does not move the old value. The fixture merged the log with Recife in the row, and
    // the posted change is still pending, so oldValue and value differ.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).oldValue(), QVariant(QStringLiteral("Recife")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).value(), QVariant(QStringLiteral("Recife Antigo")));
}

TEST_F(Editing, FieldEventsValidateAndFollowChanges)
{
    ClientDataSet cds;
    QStringList seen;
    // onValidate gets the proposed value before it is stored and refuses it by throwing; onChange
    // runs with the new value already in the field. Here 4 passes both, while -1 throws, so the
    // field keeps 4 and seen gets no second entry.
    cds.addField({.name = QStringLiteral("segm"), .type = FieldType::SmallInt,
                  .onValidate = [](Field &, const QVariant &v) {
                      if (v.toInt() < 0)
                          throw DataSetError(QStringLiteral("negativo"));
                  },
                  .onChange = [&](Field &f) { seen << f.asString(); }});
    cds.createDataSet();
    cds.append();
    cds.fieldByName(QStringLiteral("segm")).setValue(4);
    EXPECT_THROW(cds.fieldByName(QStringLiteral("segm")).setValue(-1), DataSetError);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("segm")).asInteger(), 4);
    EXPECT_EQ(seen, QStringList{QStringLiteral("4")});
}

TEST_F(Editing, ReadOnlyDataSetRefusesChanges)
{
    ds.setReadOnly(true);
    // Each call is refused before it opens a record, which is why the state is still Browse at the
    // end.
    EXPECT_THROW(ds.edit(), DataSetError);
    EXPECT_THROW(ds.append(), DataSetError);
    EXPECT_THROW(ds.remove(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}
