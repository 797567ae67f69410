/*
 * Runs a ClientDataSet and its DataSetProvider against a temporary SQLite database, from opening a
 * query to writing the edits back. The provider holds the SQL; open() reads the rows into memory,
 * and posted edits wait there until applyUpdates() sends them as one batch. Its argument is the
 * number of refusals tolerated, -1 meaning no limit, and its result is the number of refused rows.
 * Refused rows then go to onReconcileError, whose answer decides what becomes of the pending
 * change. Several tests change the database directly after open(), so that memory and table
 * disagree on purpose.
 */
#include "TestDatabase.h"
#include "data/FieldFormat.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The rows are chosen for their differences: a date alone, a date with a time and a null date, and
// a taxa that is fractional, null or whole. Two rows belong to municipio 1 and one to municipio 2,
// which the parameter test counts.
const QStringList schema{
    QStringLiteral("CREATE TABLE TB_ESTAB (id INT NOT NULL PRIMARY KEY, cnpj VARCHAR(14) COLLATE NOCASE UNIQUE, "
                   "nome VARCHAR(60) COLLATE NOCASE, municipio INT, dt_vinculo DATETIME, taxa DOUBLE, obs TEXT)"),
    QStringLiteral("CREATE TABLE TB_FAIXA (id_faixa INTEGER PRIMARY KEY AUTOINCREMENT, id_estab INT, "
                   "idade SMALLINT)"),
    QStringLiteral("CREATE TABLE MUN (codigo INT PRIMARY KEY, nome VARCHAR(40) COLLATE NOCASE)"),
    QStringLiteral("INSERT INTO MUN VALUES (1, 'Recife'), (2, 'Santos')"),
    QStringLiteral("INSERT INTO TB_ESTAB VALUES (1, '11111111000111', 'Hospital A', 1, '2020-05-01', 1.5, NULL), "
                   "(2, '22222222000122', 'Hospital B', 2, '2021-06-02 10:30:00', NULL, 'x'), "
                   "(3, '33333333000133', 'Clínica C', 1, NULL, 3, NULL)"),
};

// GoogleTest builds a new fixture for each test, so a test may delete or renumber rows without
// touching what the next one sees.
class Provider : public ::testing::Test
{
protected:
    Provider() : db(schema), provider(db.connection())
    {
        // :MUN stands twice in the text but is one parameter. When it is null the second half of
        // the condition holds for each row, so the same statement serves both a filtered and a
        // full read. nomemunicipio comes from the joined table, not from TB_ESTAB.
        provider.setSql(QStringList{QStringLiteral("SELECT E.*, M.nome AS nomemunicipio"),
                                    QStringLiteral("FROM TB_ESTAB E LEFT JOIN MUN M ON M.codigo = E.municipio"),
                                    QStringLiteral("WHERE E.municipio = :MUN OR :MUN IS NULL"),
                                    QStringLiteral("ORDER BY E.id")});
        cds.setProvider(&provider);
    }

    // The parameter must be set before open(), which runs the query with the value it finds. A
    // null value here reads the whole table, rows without a municipio included.
    void openAll()
    {
        cds.params().setValue(QStringLiteral("MUN"), QVariant());
        cds.open();
    }

    void setField(const QString &name, const QVariant &value) { cds.fieldByName(name).setValue(value); }

    // Renames two rows that another user deletes meanwhile: both updates find nothing.
    void renameRowsDeletedMeanwhile()
    {
        // The delete goes straight to the database, so the open data set still holds both rows and
        // can edit them. Row 3 is left, which the reopening test counts.
        db.exec(QStringLiteral("DELETE FROM TB_ESTAB WHERE id IN (1, 2)"));
        for (int id : {1, 2}) {
            cds.locate(QStringLiteral("id"), id);
            cds.edit();
            setField(QStringLiteral("nome"), QStringLiteral("novo"));
            cds.post();
        }
    }

    // The order of these members matters: the provider is built on the connection in db, and
    // destruction runs backwards, so the data set and the provider go before the connection they
    // use.
    TestDatabase db;
    DataSetProvider provider;
    ClientDataSet cds{QStringLiteral("cdsEstab")};
};

} // namespace

TEST_F(Provider, OpensWithNamedParametersAndTypedFields)
{
    // The names come from the statement, before anything is opened; the two uses of :MUN give one
    // entry.
    cds.fetchParams();
    EXPECT_EQ(cds.params().names(), QStringList{QStringLiteral("MUN")});
    cds.params().setValue(QStringLiteral("MUN"), 1);
    cds.open();
    EXPECT_EQ(cds.recordCount(), 2);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("id")).dataType(), FieldType::Integer);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("cnpj")).dataType(), FieldType::String);
    // The size is read from the declared type, VARCHAR(14).
    EXPECT_EQ(cds.fieldByName(QStringLiteral("cnpj")).size(), 14);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("obs")).dataType(), FieldType::Memo);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("taxa")).dataType(), FieldType::Float);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("dt_vinculo")).dataType(), FieldType::DateTime);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("dt_vinculo")).asDate(), QDate(2020, 5, 1));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("nomemunicipio")).asString(), QStringLiteral("Recife"));
    // A new parameter value takes effect at the next open(), hence the close first. With 2 only
    // Hospital B remains, the row whose date carries a time.
    cds.close();
    cds.params().setValue(QStringLiteral("MUN"), 2);
    cds.open();
    EXPECT_EQ(cds.recordCount(), 1);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("dt_vinculo")).asDateTime(), dateTimeValue(QDate(2021, 6, 2), QTime(10, 30)));
}

// Covers both sides of declaring fields by hand: a declared field without a column in the result
// makes open() fail, and one that has a column keeps its settings while the rest are filled in.
TEST_F(Provider, DeclaredFieldsKeepTheirSettingsAcrossReopen)
{
    cds.addField({.name = QStringLiteral("nome"), .displayLabel = QStringLiteral("Razão Social"), .required = true});
    cds.addField({.name = QStringLiteral("missing_column"), .type = FieldType::Integer});
    EXPECT_THROW(openAll(), DataSetError);
    // A failed open() leaves the data set closed, not half open.
    EXPECT_FALSE(cds.isActive());

    ClientDataSet other;
    other.setProvider(&provider);
    other.addField({.name = QStringLiteral("nome"), .displayLabel = QStringLiteral("Razão Social")});
    other.open();
    // The declared field keeps index 0 although the query delivers id first.
    EXPECT_EQ(other.field(0).fieldName(), QStringLiteral("nome"));
    EXPECT_EQ(other.fieldByName(QStringLiteral("nome")).displayLabel(), QStringLiteral("Razão Social"));
    // No size was declared, so it is taken from the column, VARCHAR(60).
    EXPECT_EQ(other.fieldByName(QStringLiteral("nome")).size(), 60);
    const int fields = other.fieldCount();
    other.close();
    // Closing drops the fields that open() added and keeps the declared one. If they stayed, the
    // second open() could add them again and the count would grow.
    EXPECT_EQ(other.fieldCount(), 1);
    other.open();
    EXPECT_EQ(other.fieldCount(), fields);
}

TEST_F(Provider, AppliesInsertsUpdatesAndDeletesInOneBatch)
{
    openAll();
    cds.locate(QStringLiteral("id"), 1);
    cds.edit();
    // The apostrophe would end a text literal if the value were pasted unescaped into the SQL, so
    // it must arrive in the table unchanged.
    setField(QStringLiteral("nome"), QStringLiteral("Hospital A'"));
    // A QDate is stored without a time, while the QDateTime given to the new row below keeps its
    // hours, minutes and seconds.
    setField(QStringLiteral("dt_vinculo"), QDate(2022, 1, 31));
    cds.post();
    cds.locate(QStringLiteral("id"), 3);
    cds.remove();
    cds.append();
    setField(QStringLiteral("id"), 4);
    setField(QStringLiteral("nome"), QStringLiteral("Hospital D"));
    setField(QStringLiteral("dt_vinculo"), QDateTime(QDate(2023, 2, 3), QTime(4, 5, 6)));
    cds.post();
    // Changes are counted by row, not by field: row 1 had two fields set and counts once, with the
    // removed row 3 and the new row 4 making three.
    EXPECT_EQ(cds.changeCount(), 3);

    EXPECT_EQ(cds.applyUpdates(0), 0);
    EXPECT_EQ(cds.changeCount(), 0);
    // Row 1 keeps its taxa of 1.5, which was not edited, and the fields left unset in row 4 are
    // stored as null.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id, nome, dt_vinculo, taxa FROM TB_ESTAB ORDER BY id")),
              (QStringList{"1|Hospital A'|2022-01-31|1.5", "2|Hospital B|2021-06-02 10:30:00|null",
                           "4|Hospital D|2023-02-03 04:05:06|null"}));
    // With no transaction open beforehand, applyUpdates() must leave none behind, or later writes
    // on this connection would hang on it.
    EXPECT_FALSE(db.connection().inTransaction());
}

// Rows are appended without a key, SQLite numbers them on insert, and the numbers have to come
// back into memory. Without that a later edit of the same row would have no key to find it by.
TEST_F(Provider, AutoNumbersAreReadBack)
{
    DataSetProvider faixas(db.connection());
    faixas.setSql(QStringLiteral("SELECT * FROM TB_FAIXA"));
    ClientDataSet cdsFaixa;
    cdsFaixa.setProvider(&faixas);
    cdsFaixa.open();
    EXPECT_EQ(cdsFaixa.fieldByName(QStringLiteral("id_faixa")).dataType(), FieldType::AutoInc);
    for (int age : {0, 18}) {
        // id_faixa is left unset on purpose; the first insert gets 1 and the second 2.
        cdsFaixa.append();
        cdsFaixa.fieldByName(QStringLiteral("idade")).setValue(age);
        cdsFaixa.post();
    }
    EXPECT_EQ(cdsFaixa.applyUpdates(0), 0);
    cdsFaixa.first();
    EXPECT_EQ(cdsFaixa.fieldByName(QStringLiteral("id_faixa")).asInteger(), 1);
    cdsFaixa.next();
    EXPECT_EQ(cdsFaixa.fieldByName(QStringLiteral("id_faixa")).asInteger(), 2);
    // Written rows now update by their read-back key.
    cdsFaixa.edit();
    // The cursor is on the second row, so the age 18 becomes 21 and the row with id 1 must stay at
    // 0.
    cdsFaixa.fieldByName(QStringLiteral("idade")).setValue(21);
    cdsFaixa.post();
    EXPECT_EQ(cdsFaixa.applyUpdates(0), 0);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id_faixa, idade FROM TB_FAIXA")), (QStringList{"1|0", "2|21"}));
}

TEST_F(Provider, RowChangedByAnotherUserIsNotFound)
{
    openAll();
    // A second connection to the same file plays the other user. It has a name of its own because
    // Qt tells connections apart by name.
    Connection other(QStringLiteral("second_user"));
    other.setDatabasePath(db.path());
    other.open();
    // Changing the key itself means that a search for id 2 finds no row, though the record lives
    // on as id 20.
    QSqlQuery(other.database()).exec(QStringLiteral("UPDATE TB_ESTAB SET id = 20 WHERE id = 2"));

    cds.locate(QStringLiteral("id"), 2);
    cds.edit();
    setField(QStringLiteral("nome"), QStringLiteral("Outro"));
    cds.post();
    QList<UpdateError> seen;
    cds.onReconcileError = [&](const UpdateError &e) {
        seen << e;
        // Skip leaves the change pending, which is why changeCount() is still 1 at the end.
        return ReconcileAction::Skip;
    };
    EXPECT_EQ(cds.applyUpdates(0), 1);
    // An ASSERT and not an EXPECT, because the lines after it read seen[0].
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].message, QStringLiteral("Record not found or changed by another user"));
    EXPECT_EQ(seen[0].errorKind, UpdateErrorKind::NotFound);
    EXPECT_EQ(seen[0].kind, UpdateKind::Modify);
    EXPECT_EQ(seen[0].dataSet, &cds);
    // The row number in the error can be given to valueAt(), and there it shows the user's new
    // text, not the one first read.
    EXPECT_EQ(cds.valueAt(seen[0].row, cds.fieldByName(QStringLiteral("nome")).index()), QVariant(QStringLiteral("Outro")));
    EXPECT_EQ(cds.changeCount(), 1);
}

// Two inserts fail for different reasons, a repeated primary key and a repeated cnpj, and both
// must be told as the same kind with the same message.
TEST_F(Provider, UniqueAndPrimaryKeyFailuresAreKeyViolations)
{
    openAll();
    cds.append();
    setField(QStringLiteral("id"), 1);
    cds.post();
    cds.append();
    // The id 9 is free, so only the cnpj, which belongs to row 2, can cause the refusal.
    setField(QStringLiteral("id"), 9);
    setField(QStringLiteral("cnpj"), QStringLiteral("22222222000122"));
    cds.post();
    QStringList messages;
    cds.onReconcileError = [&](const UpdateError &e) {
        EXPECT_EQ(e.errorKind, UpdateErrorKind::KeyViolation);
        messages << e.message;
        return ReconcileAction::Skip;
    };
    // With -1 the batch goes on after the first refusal, so both rows are tried and both are
    // reported.
    EXPECT_EQ(cds.applyUpdates(-1), 2);
    EXPECT_EQ(messages, (QStringList{"Key violation.", "Key violation."}));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM TB_ESTAB")), QStringList{"3"});
}

// The batch mixes a delete that can succeed with an insert that can't, to show that the limit
// decides whether the good half is kept.
TEST_F(Provider, TooManyRefusalsRollBackEverything)
{
    openAll();
    cds.locate(QStringLiteral("id"), 3);
    cds.remove();
    cds.append();
    setField(QStringLiteral("id"), 2); // duplicate key
    cds.post();
    // One refusal exceeds a limit of 0, so the delete of row 3 is rolled back too. Both changes
    // stay pending and can be tried again, as the second call does.
    EXPECT_EQ(cds.applyUpdates(0), 1);
    EXPECT_EQ(cds.changeCount(), 2);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM TB_ESTAB")), QStringList{"3"});
    // Within the limit the good change is written and the refused one stays pending.
    EXPECT_EQ(cds.applyUpdates(1), 1);
    // No handler is set in this test, and the refused insert stays pending just as it would with
    // Skip.
    EXPECT_EQ(cds.changeCount(), 1);
    // The delete of row 3 is now written: 3 rows less 1 leaves 2.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM TB_ESTAB")), QStringList{"2"});
}

// One answer of the handler with its expected results, checked at two moments: right after the
// refused write, and after a second try without a handler.
struct ReconcileCase
{
    ReconcileAction action;
    // The nome shown by the data set once the answer has been carried out.
    const char *nameInMemory;
    int pendingAfter;
    // The row in the table as "nome|taxa" after the second applyUpdates().
    const char *databaseAfterRetry;
};

TEST_F(Provider, EachReconcileActionResolvesAStaleRow)
{
    // Skip and Abort look alike here because there is only one refused row. Cancel returns to the
    // values read at open, Refresh takes those now in the table, and Merge keeps the user's nome
    // on top of the fresh values. That is why Merge ends as "Meu nome|9.5": the other user's taxa
    // survives.
    const ReconcileCase cases[] = {
        {ReconcileAction::Skip, "Meu nome", 1, "Mudado por outro|9.5"},
        {ReconcileAction::Abort, "Meu nome", 1, "Mudado por outro|9.5"},
        {ReconcileAction::Cancel, "Hospital A", 0, "Mudado por outro|9.5"},
        {ReconcileAction::Refresh, "Mudado por outro", 0, "Mudado por outro|9.5"},
        {ReconcileAction::Merge, "Meu nome", 1, "Meu nome|9.5"},
    };
    for (const ReconcileCase &c : cases) {
        // Each round puts the row back before opening, since the rounds share one database and the
        // one before has changed it.
        db.exec(QStringLiteral("UPDATE TB_ESTAB SET nome = 'Hospital A', taxa = 1.5 WHERE id = 1"));
        openAll();
        // This must come after openAll(): the data set then still remembers 'Hospital A' and 1.5,
        // the update no longer matches the row, and the write is refused.
        db.exec(QStringLiteral("UPDATE TB_ESTAB SET nome = 'Mudado por outro', taxa = 9.5 WHERE id = 1"));
        cds.locate(QStringLiteral("id"), 1);
        cds.edit();
        setField(QStringLiteral("nome"), QStringLiteral("Meu nome"));
        cds.post();
        cds.onReconcileError = [&](const UpdateError &) { return c.action; };
        EXPECT_EQ(cds.applyUpdates(0), 1);
        cds.locate(QStringLiteral("id"), 1);
        EXPECT_EQ(cds.fieldByName(QStringLiteral("nome")).asString().toStdString(), c.nameInMemory) << int(c.action);
        EXPECT_EQ(cds.changeCount(), c.pendingAfter) << int(c.action);
        // A merged row is written on the next try, over the other user's values.
        cds.onReconcileError = nullptr;
        // For Skip and Abort the second try is refused again, and for Cancel and Refresh there is
        // nothing left to write, so only Merge changes the table.
        cds.applyUpdates(0);
        EXPECT_EQ(db.rows(QStringLiteral("SELECT nome, taxa FROM TB_ESTAB WHERE id = 1")).value(0).toStdString(),
                  c.databaseAfterRetry)
            << int(c.action);
        // Drops the change that Skip and Abort leave pending before the next round opens the data
        // set again.
        cds.cancelUpdates();
        cds.close();
    }
}

// The handler runs while applyUpdates() is still going through the refused rows, so closing the
// data set there takes away the rows it would visit next. The loop must notice this both when the
// data set stays closed and when it has been opened again with new rows.
TEST_F(Provider, AHandlerThatClosesOrReopensTheDataSetEndsTheReconciliation)
{
    for (const bool reopen : {false, true}) {
        openAll();
        renameRowsDeletedMeanwhile();
        int calls = 0;
        cds.onReconcileError = [&](const UpdateError &) {
            ++calls;
            cds.close();
            if (reopen)
                openAll();
            // The answer concerns a row that went away with the close, so it must not be carried
            // out on the rows read since.
            return ReconcileAction::Cancel;
        };
        // The result still counts both refused writes, although the handler heard of only one.
        EXPECT_EQ(cds.applyUpdates(-1), 2);
        EXPECT_EQ(calls, 1) << reopen;
        EXPECT_EQ(cds.isActive(), reopen);
        if (reopen) {
            // Only row 3 is left in the table, and the reopened data set starts without changes.
            EXPECT_EQ(cds.recordCount(), 1);
            EXPECT_EQ(cds.changeCount(), 0);
        }
        // The handler holds a reference to calls, which ends with this round, so it is removed
        // here.
        cds.onReconcileError = nullptr;
        cds.close();
        // The next round deletes and locates rows 1 and 2 again, so they are put back. Their cnpj
        // stays null, which a UNIQUE column in SQLite allows in more than one row.
        db.exec(QStringLiteral("INSERT INTO TB_ESTAB (id, nome) VALUES (1, 'A'), (2, 'B')"));
    }
}

TEST_F(Provider, AbortStopsReconcilingTheRest)
{
    openAll();
    renameRowsDeletedMeanwhile();
    int calls = 0;
    cds.onReconcileError = [&](const UpdateError &) {
        ++calls;
        return ReconcileAction::Abort;
    };
    // Both writes are tried and counted before the answers matter; Abort ends only the questions
    // to the handler, and both edits stay pending.
    EXPECT_EQ(cds.applyUpdates(-1), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cds.changeCount(), 2);
}

TEST_F(Provider, RefreshRereadsAndRefusesPendingChanges)
{
    openAll();
    // Puts the cursor on the third row, so that the test can tell whether refresh() keeps its
    // place.
    cds.last();
    db.exec(QStringLiteral("INSERT INTO TB_ESTAB (id, nome) VALUES (5, 'Novo')"));
    cds.refresh();
    // The new row has no municipio but is read because the parameter is null. Its id 5 sorts last,
    // so the cursor's row is still number 3.
    EXPECT_EQ(cds.recordCount(), 4);
    EXPECT_EQ(cds.recNo(), 3);
    cds.edit();
    setField(QStringLiteral("nome"), QStringLiteral("x"));
    cds.post();
    // Reading again would lose the posted edit, so refresh() throws while a change is pending.
    EXPECT_THROW(cds.refresh(), DataSetError);
}

// When the caller has already begun a transaction, applyUpdates() writes inside it and leaves the
// commit or rollback to the caller.
TEST_F(Provider, WritesJoinInACallersTransaction)
{
    openAll();
    cds.locate(QStringLiteral("id"), 1);
    cds.remove();
    db.connection().beginTransaction();
    EXPECT_EQ(cds.applyUpdates(0), 0);
    EXPECT_TRUE(db.connection().inTransaction());
    // The rollback brings the removed row back, which would be impossible had applyUpdates()
    // committed by itself.
    db.connection().rollback();
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM TB_ESTAB")), QStringList{"3"});
}

TEST_F(Provider, ALongReadTellsHowManyRowsItHasReadStepByStep)
{
    // The command text takes the place of the provider's statement; this one makes 10000 rows
    // without a table.
    cds.setCommandText(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 10000) "
                                      "SELECT x FROM n"));
    QList<int> passos;
    cds.onLoadProgress = [&](int linhas) {
        // The count is given while the rows are still being read, so the data set is not yet open
        // and a handler can't rely on its records.
        EXPECT_TRUE(cds.state() == DataSetState::Inactive);
        passos << linhas;
    };
    cds.open();
    EXPECT_EQ(cds.recordCount(), 10000);
    // Two calls for 10000 rows hold only for a step from 3334 to 5000: a smaller one would give a
    // third call, a larger one just one. Rows after the last whole step get no call of their own.
    EXPECT_EQ(passos, (QList<int>{ClientDataSet::LoadProgressStep, 2 * ClientDataSet::LoadProgressStep}));
}

// One refused write: the table to open, the edit to make there, and the error expected when it is
// applied.
struct RefusalCase
{
    const char *name;
    const char *table;
    // Posts a single change and leaves it pending; the loop below applies it.
    std::function<void(ClientDataSet &)> change;
    UpdateErrorKind kind;
    const char *message;
};

// Whatever words the engine uses, a refused write is told by its result code:
// key violations in the words the detail window translates, the other
// constraints in Portuguese with the engine's own text kept as a detail.
TEST(UpdateRefusals, EachConstraintFailureIsToldByItsKind)
{
    // TB_LEITO row 10 points to TB_HOSP row 1, so that row can't be deleted. SQLite checks such
    // references only on a connection where they are switched on, and the last three cases depend
    // on it.
    TestDatabase db({
        QStringLiteral("CREATE TABLE TB_HOSP (id INT NOT NULL PRIMARY KEY, cnpj VARCHAR(14) UNIQUE, "
                       "nome VARCHAR(40) NOT NULL, leitos INT CHECK (leitos >= 0))"),
        QStringLiteral("CREATE TABLE TB_LEITO (id INT PRIMARY KEY, id_hosp INT NOT NULL REFERENCES TB_HOSP(id))"),
        QStringLiteral("INSERT INTO TB_HOSP VALUES (1, '111', 'A', 1), (2, '222', 'B', 2)"),
        QStringLiteral("INSERT INTO TB_LEITO VALUES (10, 1)"),
    });
    const auto set = [](ClientDataSet &ds, const char *field, const QVariant &value) {
        ds.fieldByName(QString::fromLatin1(field)).setValue(value);
    };
    // Takes all the columns, so that a case can break one rule and keep the others.
    const auto appendHosp = [&](ClientDataSet &ds, int id, const QVariant &cnpj, const QVariant &nome, int leitos) {
        ds.append();
        set(ds, "id", id);
        set(ds, "cnpj", cnpj);
        set(ds, "nome", nome);
        set(ds, "leitos", leitos);
        ds.post();
    };
    // The first row is known because the query sorts by id: 1 in TB_HOSP and 10 in TB_LEITO.
    const auto changeFirst = [&](ClientDataSet &ds, const char *field, const QVariant &value) {
        ds.first();
        ds.edit();
        set(ds, field, value);
        ds.post();
    };
    // Each case breaks a single constraint; the primary key case, for example, uses the free cnpj
    // 333. The last three get the same text from SQLite, "FOREIGN KEY constraint failed", so the
    // Portuguese sentence has to depend on whether the row was being deleted, inserted or changed.
    const RefusalCase cases[] = {
        {"primary key", "TB_HOSP", [&](ClientDataSet &ds) { appendHosp(ds, 1, "333", "C", 0); },
         UpdateErrorKind::KeyViolation, "Key violation."},
        {"unique", "TB_HOSP", [&](ClientDataSet &ds) { changeFirst(ds, "cnpj", "222"); },
         UpdateErrorKind::KeyViolation, "Key violation."},
        {"not null", "TB_HOSP", [&](ClientDataSet &ds) { appendHosp(ds, 3, "333", QVariant(), 0); },
         UpdateErrorKind::Other,
         "Um campo obrigatório deste registro ficou sem valor.\nDetalhe: NOT NULL constraint failed: TB_HOSP.nome"},
        {"check", "TB_HOSP", [&](ClientDataSet &ds) { changeFirst(ds, "leitos", -1); }, UpdateErrorKind::Other,
         "Um valor deste registro não é aceito pelo banco de dados.\nDetalhe: CHECK constraint failed: leitos >= 0"},
        {"referred to", "TB_HOSP",
         [&](ClientDataSet &ds) {
             ds.first();
             ds.remove();
         },
         UpdateErrorKind::Other,
         "Este registro não pode ser excluído, pois há outros registros ligados a ele.\n"
         "Detalhe: FOREIGN KEY constraint failed"},
        {"refers to nothing", "TB_LEITO",
         [&](ClientDataSet &ds) {
             ds.append();
             set(ds, "id", 11);
             set(ds, "id_hosp", 99);
             ds.post();
         },
         UpdateErrorKind::Other,
         "Este registro se refere a um registro que não existe.\nDetalhe: FOREIGN KEY constraint failed"},
        {"changed to refer to nothing", "TB_LEITO", [&](ClientDataSet &ds) { changeFirst(ds, "id_hosp", 99); },
         UpdateErrorKind::Other,
         "Esta alteração deixaria registros ligados a um registro que não existe.\n"
         "Detalhe: FOREIGN KEY constraint failed"},
    };
    for (const RefusalCase &c : cases) {
        // A new provider and data set for each case, so that the change refused in one is not
        // still pending in the next.
        DataSetProvider provider(db.connection());
        provider.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(c.table)));
        ClientDataSet ds;
        ds.setProvider(&provider);
        ds.open();
        c.change(ds);
        QList<UpdateError> seen;
        ds.onReconcileError = [&](const UpdateError &e) {
            seen << e;
            return ReconcileAction::Skip;
        };
        EXPECT_EQ(ds.applyUpdates(-1), 1) << c.name;
        // Stops the test here if nothing was reported, since seen[0] would not exist.
        ASSERT_EQ(seen.size(), 1) << c.name;
        EXPECT_EQ(seen[0].errorKind, c.kind) << c.name;
        EXPECT_EQ(seen[0].message.toStdString(), c.message) << c.name;
    }
    // After all the refusals TB_HOSP must hold just the two rows it began with.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id, cnpj, nome, leitos FROM TB_HOSP")),
              (QStringList{"1|111|A|1", "2|222|B|2"}));
}
