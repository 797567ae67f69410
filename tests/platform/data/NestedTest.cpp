/*
 * Runs a three-level chain of datasets (master, detail, part) against a small SQLite schema and
 * checks what the cursors show, what is held in memory and what reaches the tables. Moving the
 * master's cursor changes the rows the detail shows, and moving the detail's changes those of the
 * part. Edits at the three levels wait in memory, are counted by the master's changeCount() and
 * are written by its applyUpdates(). The last test builds its own tables to compare a detail read
 * master by master with the same rows read in one statement.
 */
#include "SilentAbort.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// The explicit ids are part of the expectations: AUTOINCREMENT has already seen 12, so the next
// rows added to TB_D get 13 and 14. Master 1 has details 10 and 11, of which only 10 has parts;
// master 2 has detail 12 with one part. The primary key of TB_G is what refuses a repeated cod
// under one detail.
const QStringList schema{
    QStringLiteral("CREATE TABLE TB_M (id_m INT NOT NULL PRIMARY KEY, nome VARCHAR(20) COLLATE NOCASE)"),
    QStringLiteral("CREATE TABLE TB_D (id_d INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "id_m INT NOT NULL REFERENCES TB_M(id_m), txt VARCHAR(20))"),
    QStringLiteral("CREATE TABLE TB_G (id_d INT NOT NULL REFERENCES TB_D(id_d), id_m INT NOT NULL, cod INT NOT NULL, "
                   "PRIMARY KEY (id_d, id_m, cod))"),
    QStringLiteral("INSERT INTO TB_M VALUES (1, 'um'), (2, 'dois')"),
    QStringLiteral("INSERT INTO TB_D VALUES (10, 1, 'a'), (11, 1, 'b'), (12, 2, 'c')"),
    QStringLiteral("INSERT INTO TB_G VALUES (10, 1, 100), (10, 1, 101), (12, 2, 102)"),
};

// A master, its details and their parts, as a plan holds its exclusions
// and each exclusion its care types.
class Nested : public ::testing::Test
{
protected:
    // Members are built in the order they are declared, so db must stay ahead of the providers,
    // which take its connection here.
    Nested() : db(schema), pm(db.connection()), pd(db.connection()), pg(db.connection())
    {
        pm.setSql(QStringLiteral("SELECT * FROM TB_M ORDER BY id_m"));
        // The parameter bears the name of a column of the row above it, which is how the detail
        // follows its master.
        pd.setSql(QStringList{QStringLiteral("SELECT * FROM TB_D"), QStringLiteral("WHERE ID_M = :ID_M")});
        // Both parameters are columns of the detail's row, so a new master's id_m reaches a part
        // by way of the detail.
        pg.setSql(QStringList{QStringLiteral("SELECT * FROM TB_G"), QStringLiteral("WHERE ID_D = :ID_D"),
                              QStringLiteral("  AND ID_M   = :ID_M")});
        master.setProvider(&pm);
        detail.setProvider(&pd);
        part.setProvider(&pg);
        master.addNestedDetail(detail, QStringLiteral("qryD"));
        detail.addNestedDetail(part, QStringLiteral("qryG"));
        // Orders the details by txt, so that the tests know which one the cursor stands on after
        // open(): 'a' for master 1.
        detail.setIndexFieldNames(QStringLiteral("txt"));
        part.setIndexFieldNames(QStringLiteral("cod"));
        // Gives a new master its key only at the post, after its details may already have been
        // added. The check on the state keeps the key of an existing master that is merely edited.
        // The key is the constant 3, so a test can insert only one new master.
        master.beforePost = [](ClientDataSet &m) {
            if (m.state() == DataSetState::Insert)
                m.fieldByName(QStringLiteral("id_m")).setValue(3);
        };
    }

    // Adds one detail to the current master and its parts to that detail. The parts rely on the
    // cursor staying on the detail just posted, although its id_d is still null until the batch is
    // written.
    void addDetail(const QString &txt, const QList<int> &cods)
    {
        detail.append();
        detail.fieldByName(QStringLiteral("txt")).setValue(txt);
        detail.post();
        for (int cod : cods) {
            part.append();
            part.fieldByName(QStringLiteral("cod")).setValue(cod);
            part.post();
        }
    }

    // The datasets hold pointers to the providers, and the providers use the connection. Declared
    // in this order, they are destroyed in reverse, so nothing outlives what it uses.
    TestDatabase db;
    DataSetProvider pm, pd, pg;
    ClientDataSet master{QStringLiteral("cdsM")}, detail{QStringLiteral("cdsD")}, part{QStringLiteral("cdsG")};
};

} // namespace

// The seeded rows give the counts: master 1 shows 'a' and 'b', 'a' has two parts and 'b' none, and
// master 2 shows only 'c' with one part.
TEST_F(Nested, DetailsShowTheRowsOfTheCurrentMaster)
{
    QStringList opened;
    detail.afterOpen = [&](ClientDataSet &) { opened << QStringLiteral("detail"); };
    master.afterOpen = [&](ClientDataSet &) { opened << QStringLiteral("master"); };
    master.open();
    // The detail has finished opening by the time the master reports its own opening, so a handler
    // on the master can already count on it.
    EXPECT_EQ(opened, (QStringList{"detail", "master"}));
    EXPECT_EQ(detail.recordCount(), 2);
    EXPECT_EQ(part.recordCount(), 2); // of detail 'a'
    detail.next();
    EXPECT_EQ(part.recordCount(), 0);
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.fieldByName(QStringLiteral("txt")).asString(), QStringLiteral("c"));
    EXPECT_EQ(part.recordCount(), 1);
    detail.setFilter(QStringLiteral("txt = 'zzz'"));
    detail.setFiltered(true);
    EXPECT_EQ(detail.recordCount(), 0);
    // A nested detail cannot write its own batch; the call has to go to the master.
    EXPECT_THROW(detail.applyUpdates(0), DataSetError);
}

// Every master row's details and their parts as the cursor shows them, in
// their statement's order.
QStringList mostrado(ClientDataSet &master, ClientDataSet &detail, ClientDataSet &part)
{
    QStringList linhas;
    for (master.first(); !master.eof(); master.next())
        for (detail.first(); !detail.eof(); detail.next()) {
            // A detail without parts still gives a line, such as "1:b", while a master without
            // details gives none.
            QString linha = master.fieldByName(QStringLiteral("id_m")).asString() + QLatin1Char(':')
                            + detail.fieldByName(QStringLiteral("txt")).asString();
            for (part.first(); !part.eof(); part.next())
                linha += QLatin1Char(' ') + part.fieldByName(QStringLiteral("cod")).asString();
            linhas << linha;
        }
    return linhas;
}

// Read whole, in an order that mixes the master rows, each master row's
// details are the rows its own run of the detail's statement gives, in the
// same order, and rows of masters not read are left out.
TEST_F(Nested, DetailsReadWholeMatchTheRunsOfEachMasterRow)
{
    db.exec(QStringLiteral("INSERT INTO TB_M VALUES (3, 'três'), (4, 'fora')"));
    db.exec(QStringLiteral("INSERT INTO TB_D VALUES (20, 2, 'z'), (13, 2, 'd'), (30, 3, 'e'), (40, 4, 'f')"));
    db.exec(QStringLiteral("INSERT INTO TB_G VALUES (20, 2, 7), (13, 2, 5), (13, 2, 4), (30, 3, 1), (40, 4, 2)"));
    pm.setSql(QStringLiteral("SELECT * FROM TB_M WHERE id_m <> 4 ORDER BY id_m"));
    // With no index the rows keep the order of the statement, which is what the two readings are
    // compared on.
    detail.setIndexFieldNames(QString());
    part.setIndexFieldNames(QString());
    master.open();
    const QStringList porMestre = mostrado(master, detail, part);
    master.close();
    // Pins the first reading to literal rows, so that the comparison below cannot pass on two
    // equally empty lists.
    ASSERT_EQ(porMestre, (QStringList{"1:a 100 101", "1:b", "2:c 102", "2:d 4 5", "2:z 7", "3:e 1"}));

    // By txt the rows run a, b, c, d, e, f, z, so master 2's c and d are parted from its z by rows
    // of masters 3 and 4. Master 4 is not read by the master's statement, so its detail 'f' must
    // not show up.
    detail.setWholeReadSql(QStringLiteral("SELECT * FROM TB_D ORDER BY txt"));
    part.setWholeReadSql(QStringLiteral("SELECT * FROM TB_G ORDER BY id_d DESC, id_m, cod"));
    master.open();
    EXPECT_EQ(mostrado(master, detail, part), porMestre);
}

TEST_F(Nested, NewMasterWithDetailsIsWrittenWithGeneratedKeys)
{
    master.open();
    master.append();
    master.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("três"));
    addDetail(QStringLiteral("x"), {7, 8});
    addDetail(QStringLiteral("y"), {9});
    master.post();
    // The master's key, set as it was posted, reached the details in memory.
    detail.first();
    EXPECT_EQ(detail.fieldByName(QStringLiteral("id_m")).asInteger(), 3);
    EXPECT_EQ(part.fieldByName(QStringLiteral("id_m")).asInteger(), 3);
    // One master, two details and three parts.
    EXPECT_EQ(master.changeCount(), 6);

    EXPECT_EQ(master.applyUpdates(0), 0);
    EXPECT_EQ(master.changeCount(), 0);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id_d, id_m, txt FROM TB_D WHERE id_m = 3 ORDER BY id_d")),
              (QStringList{"13|3|x", "14|3|y"}));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id_d, id_m, cod FROM TB_G WHERE id_m = 3 ORDER BY cod")),
              (QStringList{"13|3|7", "13|3|8", "14|3|9"}));
    // The generated key is read back into the detail, and from there into its parts.
    EXPECT_EQ(detail.fieldByName(QStringLiteral("id_d")).asInteger(), 13);
    EXPECT_EQ(part.fieldByName(QStringLiteral("id_d")).asInteger(), 13);
}

// The master is neither typed in nor posted by the test: applyUpdates() has to finish the pending
// insert itself, and beforePost gives it the key 3 on the way.
TEST_F(Nested, ANewMasterHoldingOnlyDetailsIsSavedNotDropped)
{
    master.open();
    master.append(); // nothing typed in the master itself
    addDetail(QStringLiteral("x"), {7});
    EXPECT_EQ(master.applyUpdates(0), 0);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT m.id_m, d.txt, g.cod FROM TB_M m JOIN TB_D d ON d.id_m = m.id_m "
                                     "JOIN TB_G g ON g.id_d = d.id_d WHERE m.id_m = 3")),
              QStringList{"3|x|7"});
}

TEST_F(Nested, DeletesGoDetailsFirstAndUpdatesMasterFirst)
{
    master.open();
    master.remove(); // cascades to its details and their parts in memory
    // Master 1, its two details and the two parts of 'a'. The cursor is now on master 2, which the
    // edits below change.
    EXPECT_EQ(master.changeCount(), 5);
    master.edit();
    master.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("DOIS"));
    master.post();
    detail.edit();
    detail.fieldByName(QStringLiteral("txt")).setValue(QStringLiteral("C"));
    detail.post();
    EXPECT_EQ(master.applyUpdates(0), 0);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT * FROM TB_M")), QStringList{"2|DOIS"});
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id_d, txt FROM TB_D")), QStringList{"12|C"});
    EXPECT_EQ(db.rows(QStringLiteral("SELECT cod FROM TB_G")), QStringList{"102"});
}

// The second part with cod 7 breaks the primary key of TB_G after the master and detail were sent,
// so the whole batch has to be undone. The four changes stay pending, and once the duplicate is
// removed the same batch can be applied again.
TEST_F(Nested, AFailedBatchLeavesMemoryAndDatabaseAsBefore)
{
    master.open();
    master.append();
    addDetail(QStringLiteral("x"), {7, 7});
    EXPECT_EQ(part.recordCount(), 2); // the duplicate part will be refused by the database
    master.post();
    EXPECT_EQ(master.applyUpdates(0), 1);
    EXPECT_EQ(master.changeCount(), 4);
    detail.first();
    EXPECT_TRUE(detail.fieldByName(QStringLiteral("id_d")).isNull()); // the read-back key is undone
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM TB_M")), QStringList{"2"});
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM TB_D")), QStringList{"3"});
    part.last();
    part.remove();
    EXPECT_EQ(master.applyUpdates(0), 0);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT cod FROM TB_G WHERE id_m = 3")), QStringList{"7"});
}

TEST_F(Nested, CancellingTheMastersChangesCancelsItsDetails)
{
    master.open();
    master.append();
    addDetail(QStringLiteral("x"), {1});
    master.cancel();
    EXPECT_EQ(master.changeCount(), 0);
    // Cancelling the insert puts the cursor back on master 1 with its own two details.
    EXPECT_EQ(detail.recordCount(), 2);

    detail.edit();
    detail.fieldByName(QStringLiteral("txt")).setValue(QStringLiteral("A"));
    detail.post();
    part.first();
    part.remove();
    master.edit();
    master.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("UM"));
    master.post();
    master.next();
    detail.edit();
    detail.fieldByName(QStringLiteral("txt")).setValue(QStringLiteral("C"));
    detail.post();
    master.first();
    // Master 1, its detail 'a' and the part removed from it make three; the fourth is detail 'c'
    // of master 2, the one that must survive the revert.
    EXPECT_EQ(master.changeCount(), 4);
    master.revertRecord(); // the first master with its detail and part changes
    EXPECT_EQ(master.changeCount(), 1);
    EXPECT_EQ(detail.fieldByName(QStringLiteral("txt")).asString(), QStringLiteral("a"));
    EXPECT_EQ(part.recordCount(), 2);
    master.cancelUpdates();
    EXPECT_EQ(master.changeCount(), 0);
}

TEST_F(Nested, DetailCannotInsertWithoutAMasterRow)
{
    pm.setSql(QStringLiteral("SELECT * FROM TB_M WHERE id_m = 99"));
    master.open();
    EXPECT_TRUE(detail.isActive());
    // TB_D has three columns; the nested part dataset counts as the fourth field. The detail knows
    // its fields even with no master row to read for.
    EXPECT_EQ(detail.fieldCount(), 4);
    EXPECT_THROW(detail.append(), DataSetError);
    master.close();
    EXPECT_FALSE(detail.isActive());
    EXPECT_FALSE(part.isActive());
}

// Row 3 is the only one of master 2 and has NULL in dt and txt, so its run of the statement has no
// other value to take a column's type from, while the read of the whole table has.
TEST(NestedValues, ADetailReadMasterByMasterHoldsTheSameValuesAsTheSameRowsReadAlone)
{
    TestDatabase db({
        QStringLiteral("CREATE TABLE TB_M (id_m INT NOT NULL PRIMARY KEY)"),
        QStringLiteral("CREATE TABLE TB_V (id_v INT NOT NULL PRIMARY KEY, id_m INT NOT NULL, pc DOUBLE, n INT, "
                       "dt DATETIME, txt VARCHAR(20), memo TEXT)"),
        QStringLiteral("INSERT INTO TB_M VALUES (1), (2)"),
        QStringLiteral("INSERT INTO TB_V VALUES (1, 1, 12.5, 7, '1995-03-15', 'ação', NULL), "
                       "(2, 1, NULL, NULL, '1998-12-31 10:20:30', '', 'texto longo'), "
                       "(3, 2, 0, -4, NULL, NULL, '')"),
    });
    DataSetProvider pm(db.connection()), pd(db.connection()), ps(db.connection());
    pm.setSql(QStringLiteral("SELECT * FROM TB_M ORDER BY id_m"));
    pd.setSql(QStringLiteral("SELECT * FROM TB_V WHERE id_m = :ID_M"));
    ps.setSql(QStringLiteral("SELECT * FROM TB_V"));
    ClientDataSet master{QStringLiteral("cdsM")}, detail{QStringLiteral("cdsV")}, sozinha{QStringLiteral("cdsS")};
    master.setProvider(&pm);
    detail.setProvider(&pd);
    sozinha.setProvider(&ps);
    master.addNestedDetail(detail, QStringLiteral("qryV"));
    master.open();
    sozinha.open();

    int lidas = 0;
    for (master.first(); !master.eof(); master.next())
        for (detail.first(); !detail.eof(); detail.next()) {
            ASSERT_TRUE(sozinha.locate(QStringLiteral("id_v"), detail.fieldByName(QStringLiteral("id_v")).value()));
            for (const char *campo : {"pc", "n", "dt", "txt", "memo"}) {
                const QVariant lido = detail.fieldByName(QLatin1String(campo)).value();
                const QVariant esperado = sozinha.fieldByName(QLatin1String(campo)).value();
                EXPECT_EQ(lido, esperado) << campo << " of row " << lidas;
                // Comparing two QVariants can convert between number types, so an integer 0 equals
                // a double 0.0. The type is checked apart to catch that.
                EXPECT_EQ(lido.typeId(), esperado.typeId()) << campo << " of row " << lidas;
            }
            ++lidas;
        }
    // Makes sure the loops really visited all three rows.
    EXPECT_EQ(lidas, 3);
    EXPECT_TRUE(db.connection().activity().isEmpty());
}
