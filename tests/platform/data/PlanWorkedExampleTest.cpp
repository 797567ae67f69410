// The hardest case the layer carries: a plan with its age bands and coverage
// exclusions, each exclusion with its care types, edited in memory and
// written in one batch on the delivered database.
#include "TempDir.h"
#include "TestDatabase.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"
#include "db/Connection.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// The plan's datasets wired as the plan data module wires them.
struct PlanDataSets
{
    // Wires plan, bands, exclusions and care types into one tree, with the list of care types
    // beside it as a lookup source. Handlers capture this, so the object must stay where it was
    // built and not be copied.
    explicit PlanDataSets(Connection &connection)
        : qryPlanoAntigo(connection), qryFaixaEtaria(connection), qryExcCobert(connection),
          qryECatend(connection), qryAtendimento(connection)
    {
        qryPlanoAntigo.setSql(QStringList{QStringLiteral("SELECT * FROM TB_PLANO_ANTIGO"), QStringLiteral("WHERE"),
                                          QStringLiteral("  ID_PLANO_ANTIGO = :ID_PLANO_ANTIGO")});
        qryFaixaEtaria.setSql(QStringList{QStringLiteral("SELECT * FROM TB_FAIXA_ETARIA"), QStringLiteral("WHERE"),
                                          QStringLiteral("  ID_PLANO_ANTIGO = :ID_PLANO_ANTIGO")});
        qryExcCobert.setSql(QStringList{QStringLiteral("SELECT * FROM TB_EXCLUSAO_COBERTURA"), QStringLiteral("WHERE"),
                                        QStringLiteral("  ID_PLANO_ANTIGO = :ID_PLANO_ANTIGO")});
        // Takes both parameters from the exclusion's row, since it is nested under cdsExcCobert
        // and not directly under the plan.
        qryECatend.setSql(QStringList{QStringLiteral("SELECT * FROM RL_ATENDIMENTO_EXCL_COBERT"),
                                      QStringLiteral("WHERE ID_EXCL_COBERTURA = :ID_EXCL_COBERTURA"),
                                      QStringLiteral("  AND ID_PLANO_ANTIGO   = :ID_PLANO_ANTIGO")});
        qryAtendimento.setSql(QStringLiteral("SELECT * FROM TA_ATENDIMENTO"));

        cdsAtendimento.setProvider(&qryAtendimento);
        cdsPlanoAntigo.setProvider(&qryPlanoAntigo);
        cdsFaixaEtaria.setProvider(&qryFaixaEtaria);
        cdsExcCobert.setProvider(&qryExcCobert);
        cdsECatend.setProvider(&qryECatend);

        // Declares one field ahead of opening, only to set how it is shown. The others, such as
        // id_faix_etaria, still come from the statement.
        cdsFaixaEtaria.addField({.name = QStringLiteral("pc_reajuste"), .displayLabel = QStringLiteral("Reajuste (%)"),
                                 .displayFormat = QStringLiteral("##0.00")});
        // Keeps the bands in order of starting age, so last() is the band with the highest one.
        // The edits and the checks rely on this to find the 18 to 29 band, and later the new one
        // from 30.
        cdsFaixaEtaria.setIndexFieldNames(QStringLiteral("nr_idade_inicial"));
        // A field with no column in the table: its text is found in cdsAtendimento by
        // id_tipo_atend.
        cdsECatend.addField({.name = QStringLiteral("de_tipo_atend"), .type = FieldType::String, .size = 35,
                             .kind = FieldKind::Lookup,
                             .lookup = {&cdsAtendimento, QStringLiteral("id_tipo_atend"),
                                        QStringLiteral("id_tipo_atend"), QStringLiteral("de_tipo_atend")}});
        // The key is the care type alone, yet it is unique per exclusion: the index weighs the
        // rows of the current exclusion, so 4 may stand under both 40 and 41.
        cdsECatend.addIndex(QStringLiteral("IdxAtend"), QStringLiteral("id_tipo_atend"), IndexOption::Unique);
        cdsECatend.setIndexName(QStringLiteral("IdxAtend"));
        // A care type repeats its exclusion's item.
        cdsECatend.beforePost = [this](ClientDataSet &ds) {
            // Reads the exclusion's current row, even one still being inserted, so its item must
            // be set before any care type is posted.
            ds.fieldByName(QStringLiteral("id_item_excl_cobert"))
                .setValue(cdsExcCobert.fieldByName(QStringLiteral("id_item_excl_cobert")).value());
        };

        cdsPlanoAntigo.addNestedDetail(cdsFaixaEtaria, QStringLiteral("qryFaixaEtaria"));
        cdsPlanoAntigo.addNestedDetail(cdsExcCobert, QStringLiteral("qryExcCobert"));
        cdsExcCobert.addNestedDetail(cdsECatend, QStringLiteral("qryECatend"));
    }

    // The lookup source is opened first so that the care types find their texts, and the parameter
    // is set before the plan's statement runs with it. Opening the plan opens the three nested
    // datasets.
    void open(int plan)
    {
        cdsAtendimento.open();
        cdsPlanoAntigo.params().setValue(QStringLiteral("ID_PLANO_ANTIGO"), plan);
        cdsPlanoAntigo.open();
    }

    // Destroyed in reverse order, the datasets go before the providers they point to, and
    // cdsECatend goes before cdsAtendimento, which its lookup field points to.
    DataSetProvider qryPlanoAntigo, qryFaixaEtaria, qryExcCobert, qryECatend, qryAtendimento;
    ClientDataSet cdsAtendimento{QStringLiteral("cdsAtendimento")};
    ClientDataSet cdsPlanoAntigo{QStringLiteral("cdsPlanoAntigo")};
    ClientDataSet cdsFaixaEtaria{QStringLiteral("cdsFaixaEtaria")};
    ClientDataSet cdsExcCobert{QStringLiteral("cdsExcCobert")};
    ClientDataSet cdsECatend{QStringLiteral("cdsECatend")};
};

// Gives each test a fresh copy of the delivered database with plan 7 in it, and a snapshot to
// compare against. The tests create their PlanDataSets locally, so those are gone before the
// connection is.
class PlanWorkedExample : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(deliveredDatabasePath())) << deliveredDatabasePath().toStdString();
        const QString path = dir.file(QStringLiteral("duno.mdb"));
        // Works on a copy, so neither the seeding nor the batches change the delivered file. A
        // failed ASSERT here ends SetUp, and GoogleTest then skips the test's body.
        ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), path));
        connection.setDatabasePath(path);
        connection.open();
        // The delivered database has no plans: one of ours, with two bands and
        // two exclusions of item 2, the first with two care types.
        for (const char *sql : {
                 "INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, nr_reg_oper, cd_plano_oper, nm_comercial_plano, "
                 "id_tipo_segm, id_tipo_clau_faix_etaria, lg_novo) VALUES (7, '123456', 'OURO', 'Plano Ouro', 2, 1, 'S')",
                 "INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, pc_reajuste) "
                 "VALUES (7, 0, 17, 0), (7, 18, 29, 10.5)",
                 "INSERT INTO TB_EXCLUSAO_COBERTURA (id_excl_cobertura, id_plano_antigo, id_tipo_excl_cobert, "
                 "id_item_excl_cobert, nr_quant_por_ano) VALUES (40, 7, 2, 2, 3), (41, 7, 1, 2, NULL)",
                 "INSERT INTO RL_ATENDIMENTO_EXCL_COBERT VALUES (40, 7, 2, 2), (40, 7, 2, 4)",
             })
            exec(QString::fromLatin1(sql));
        // Taken after the seeding, so it stands for the state before any dataset touches the
        // tables.
        before = snapshot();
    }

    // Returns void because ASSERT_TRUE needs it. A failure leaves only this function: the caller
    // goes on to its next statement, with the test already marked as failed.
    void exec(const QString &sql)
    {
        QSqlQuery q(connection.database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    QStringList rows(const QString &sql) { return selectRows(connection, sql); }

    QStringList snapshot()
    {
        // Includes sqlite_sequence, so a number drawn for a row that was later rolled back would
        // show as a difference too.
        return rows(QStringLiteral("SELECT * FROM TB_PLANO_ANTIGO")) + rows(QStringLiteral("SELECT * FROM TB_FAIXA_ETARIA"))
            + rows(QStringLiteral("SELECT * FROM TB_EXCLUSAO_COBERTURA"))
            + rows(QStringLiteral("SELECT * FROM RL_ATENDIMENTO_EXCL_COBERT"))
            + rows(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
    }

    // Sets only the care type. The exclusion and plan come from the link to the current exclusion
    // and the item from beforePost, so the cursor of cdsExcCobert decides where the row goes.
    void addCareType(PlanDataSets &plan, int careType)
    {
        plan.cdsECatend.append();
        plan.cdsECatend.fieldByName(QStringLiteral("id_tipo_atend")).setValue(careType);
        plan.cdsECatend.post();
    }

    // Edits the bands and two exclusions, one of them new with its care types.
    void editInMemory(PlanDataSets &plan)
    {
        ClientDataSet &plano = plan.cdsPlanoAntigo, &faixas = plan.cdsFaixaEtaria, &exclusoes = plan.cdsExcCobert;
        // The plan stays in edit until the last line, so the changes to its details are made while
        // its own is still unposted.
        plano.edit();
        plano.fieldByName(QStringLiteral("nm_comercial_plano")).setValue(QStringLiteral("Plano Ouro Mais"));

        faixas.last();
        faixas.edit();
        // Goes through the text form, with a decimal comma, and must reach the table as 12.75.
        faixas.fieldByName(QStringLiteral("pc_reajuste")).setAsString(QStringLiteral("12,75"));
        faixas.post();
        // Leaves id_faix_etaria unset, for the database to number.
        faixas.append();
        faixas.fieldByName(QStringLiteral("nr_idade_inicial")).setValue(30);
        faixas.fieldByName(QStringLiteral("nr_idade_final")).setValue(99);
        faixas.fieldByName(QStringLiteral("pc_reajuste")).setValue(20.0);
        faixas.post();

        ASSERT_TRUE(exclusoes.locate(QStringLiteral("id_excl_cobertura"), 40));
        exclusoes.edit();
        exclusoes.fieldByName(QStringLiteral("nr_quant_por_ano")).setValue(5);
        exclusoes.post();
        ASSERT_TRUE(plan.cdsECatend.locate(QStringLiteral("id_tipo_atend"), 4));
        // Removing 4 and adding 6 leaves exclusion 40 with care types 2 and 6.
        plan.cdsECatend.remove();
        addCareType(plan, 6);

        exclusoes.append();
        // Unlike a band, an exclusion gets its number here. nr_quant_por_ano is left out and is
        // written as null.
        exclusoes.fieldByName(QStringLiteral("id_excl_cobertura")).setValue(42);
        exclusoes.fieldByName(QStringLiteral("id_tipo_excl_cobert")).setValue(2);
        exclusoes.fieldByName(QStringLiteral("id_item_excl_cobert")).setValue(2);
        addCareType(plan, 5); // parts of the exclusion still being inserted
        addCareType(plan, 2);
        exclusoes.post();
        plano.post();
    }

    TempDir dir;
    Connection connection{QStringLiteral("worked_example")};
    QStringList before;
};

} // namespace

TEST_F(PlanWorkedExample, LoadsThePlanWithItsBandsAndExclusions)
{
    PlanDataSets plan(connection);
    plan.open(7);
    EXPECT_EQ(plan.cdsPlanoAntigo.fieldByName(QStringLiteral("cd_plano_oper")).asString(), QStringLiteral("OURO"));
    EXPECT_EQ(plan.cdsFaixaEtaria.recordCount(), 2);
    EXPECT_EQ(plan.cdsFaixaEtaria.fieldByName(QStringLiteral("id_faix_etaria")).dataType(), FieldType::AutoInc);
    plan.cdsFaixaEtaria.last();
    // The value 10.5 under the format ##0.00, with a decimal comma.
    EXPECT_EQ(plan.cdsFaixaEtaria.fieldByName(QStringLiteral("pc_reajuste")).displayText(), QStringLiteral("10,50"));
    EXPECT_EQ(plan.cdsFaixaEtaria.fieldByName(QStringLiteral("pc_reajuste")).displayLabel(), QStringLiteral("Reajuste (%)"));
    EXPECT_EQ(plan.cdsExcCobert.recordCount(), 2);
    ASSERT_TRUE(plan.cdsExcCobert.locate(QStringLiteral("id_excl_cobertura"), 40));
    EXPECT_EQ(plan.cdsECatend.recordCount(), 2);
    EXPECT_FALSE(plan.cdsECatend.fieldByName(QStringLiteral("de_tipo_atend")).asString().isEmpty());
    plan.cdsExcCobert.locate(QStringLiteral("id_excl_cobertura"), 41);
    // Exclusion 41 has no care types, so those of 40 must be gone from view.
    EXPECT_EQ(plan.cdsECatend.recordCount(), 0);
}

TEST_F(PlanWorkedExample, WritesEverythingInOneApplyUpdates)
{
    PlanDataSets plan(connection);
    plan.open(7);
    editInMemory(plan);
    // The plan, two bands (one edited, one new), two exclusions (40 edited, 42 new) and four care
    // types (4 removed, 6 added under 40, and 5 and 2 added under 42).
    EXPECT_EQ(plan.cdsPlanoAntigo.changeCount(), 9);
    EXPECT_EQ(before, snapshot()); // nothing written before the batch

    EXPECT_EQ(plan.cdsPlanoAntigo.applyUpdates(0), 0);
    EXPECT_EQ(plan.cdsPlanoAntigo.changeCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT nm_comercial_plano FROM TB_PLANO_ANTIGO WHERE id_plano_antigo = 7")),
              QStringList{QStringLiteral("Plano Ouro Mais")});
    EXPECT_EQ(rows(QStringLiteral("SELECT id_faix_etaria, id_plano_antigo, nr_idade_inicial, nr_idade_final, "
                                  "pc_reajuste FROM TB_FAIXA_ETARIA ORDER BY nr_idade_inicial")),
              (QStringList{"1|7|0|17|0", "2|7|18|29|12.75", "3|7|30|99|20"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id_excl_cobertura, id_plano_antigo, id_tipo_excl_cobert, id_item_excl_cobert, "
                                  "nr_quant_por_ano FROM TB_EXCLUSAO_COBERTURA ORDER BY 1")),
              (QStringList{"40|7|2|2|5", "41|7|1|2|null", "42|7|2|2|null"}));
    // The fourth column is the care type. The third, the item, was filled in by beforePost in the
    // rows for 6, 5 and 2.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM RL_ATENDIMENTO_EXCL_COBERT ORDER BY 1, 4")),
              (QStringList{"40|7|2|2", "40|7|2|6", "42|7|2|2", "42|7|2|5"}));
    // The new band carries the number the database gave it.
    plan.cdsFaixaEtaria.last();
    // The seeded bands took 1 and 2.
    EXPECT_EQ(plan.cdsFaixaEtaria.fieldByName(QStringLiteral("id_faix_etaria")).asInteger(), 3);
}

TEST_F(PlanWorkedExample, CancellingLeavesTheDatabaseAndThePlanAsTheyWere)
{
    PlanDataSets plan(connection);
    plan.open(7);
    editInMemory(plan);
    ASSERT_GT(plan.cdsPlanoAntigo.changeCount(), 0);
    plan.cdsPlanoAntigo.cancelUpdates();
    EXPECT_EQ(plan.cdsPlanoAntigo.changeCount(), 0);
    EXPECT_EQ(plan.cdsPlanoAntigo.fieldByName(QStringLiteral("nm_comercial_plano")).asString(), QStringLiteral("Plano Ouro"));
    EXPECT_EQ(plan.cdsFaixaEtaria.recordCount(), 2);
    EXPECT_EQ(plan.cdsExcCobert.recordCount(), 2);
    plan.cdsExcCobert.locate(QStringLiteral("id_excl_cobertura"), 40);
    EXPECT_EQ(plan.cdsECatend.recordCount(), 2);
    // With nothing pending the batch reports no errors and must leave the tables and the sequence
    // numbers alone, as the snapshot confirms.
    EXPECT_EQ(plan.cdsPlanoAntigo.applyUpdates(0), 0);
    plan.cdsPlanoAntigo.close();
    EXPECT_EQ(before, snapshot());
}

// The unique index refuses the row at post(), before any statement is sent to the database.
TEST_F(PlanWorkedExample, ARepeatedCareTypeIsRefusedInMemory)
{
    PlanDataSets plan(connection);
    plan.open(7);
    plan.cdsExcCobert.locate(QStringLiteral("id_excl_cobertura"), 40);
    plan.cdsECatend.append();
    plan.cdsECatend.fieldByName(QStringLiteral("id_tipo_atend")).setValue(4);
    EXPECT_THROW(plan.cdsECatend.post(), DataSetError);
    // The refused row is still being inserted, so it is dropped before the cursor moves to another
    // exclusion.
    plan.cdsECatend.cancel();
    // The same care type under another exclusion is fine.
    plan.cdsExcCobert.locate(QStringLiteral("id_excl_cobertura"), 41);
    addCareType(plan, 4);
    // Only the row under 41 counts; the refused one left no change behind.
    EXPECT_EQ(plan.cdsPlanoAntigo.changeCount(), 1);
}
