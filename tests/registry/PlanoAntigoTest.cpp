/*
 * Drives the plan datasets against a real database: the tests seed rows with SQL, open a plan,
 * change it through its datasets, then read the tables back. The plan dataset is the master, and
 * bands, clauses and network are posted in their own datasets but reach the database when
 * `applyUpdates` runs on the plan. A post therefore changes only the dataset, and the SQL checks
 * come after that call.
 */
#include "RegistroFixture.h"
#include "SilentAbort.h"

#include <algorithm>

using PlanoAntigo = RegistroFixture;

TEST_F(PlanoAntigo, ANewPlanGetsItsDefaultsItsIdentifierAndATrimmedCode)
{
    // Identifier 0 matches no stored plan, so the dataset opens empty and ready for the append.
    abrirPlano(0);
    ClientDataSet &p = plano->cdsPlanoAntigo;
    p.append();
    EXPECT_EQ(p.fieldByName(QStringLiteral("nr_reg_oper")).asString(), QStringLiteral("123456"));
    EXPECT_EQ(p.fieldByName(QStringLiteral("lg_novo")).asString(), QStringLiteral("S"));
    EXPECT_EQ(p.fieldByName(QStringLiteral("lg_fm_coparticipacao")).asString(), QStringLiteral("N"));
    EXPECT_EQ(p.fieldByName(QStringLiteral("lg_fm_franquia")).asString(), QStringLiteral("N"));
    // Unlike the flags above, the segment type gets no default and stays null until someone sets
    // it.
    EXPECT_TRUE(p.fieldByName(QStringLiteral("id_tipo_segm")).isNull());
    set(p, "cd_plano_oper", QStringLiteral("  NOVO-1   "));
    p.post();
    EXPECT_EQ(p.fieldByName(QStringLiteral("id_plano_antigo")).asInteger(), 1) << "first plan of an empty table";
    EXPECT_EQ(p.fieldByName(QStringLiteral("cd_plano_oper")).asString(), QStringLiteral("NOVO-1"));
    EXPECT_EQ(p.applyUpdates(0), 0);
    EXPECT_EQ(plano->CodigoDoPlano(1), QStringLiteral("NOVO-1"));
    // The starting "x" proves that the call overwrites the output argument: had it been left
    // alone, the comparison below would fail.
    QString rede = QStringLiteral("x");
    // The code was stored as NOVO-1, so finding it as novo-1 shows that the lookup ignores case.
    EXPECT_TRUE(plano->ExisteCodigoPlano(QStringLiteral("novo-1"), &rede));
    EXPECT_EQ(rede, QString());
    // An apostrophe would end an SQL literal early if the text were pasted in raw; here it must
    // simply find nothing.
    EXPECT_FALSE(plano->ExisteCodigoPlano(QStringLiteral("O'Brien"), &rede));
}

TEST_F(PlanoAntigo, DeletingTheHighestPlanGivesItsIdentifierToTheNextOne)
{
    gravarPlanoValido(1, QStringLiteral("A"));
    gravarPlanoValido(2, QStringLiteral("B"));
    // The next identifier is the highest stored one plus one: 2 gives 3, and once plan 2 is
    // deleted, 1 gives 2. An identifier can thus be reused, so no row may outlive the plan it
    // points to.
    EXPECT_EQ(plano->NovoIdPlano(), 3);
    exec(QStringLiteral("DELETE FROM TB_PLANO_ANTIGO WHERE id_plano_antigo = 2"));
    EXPECT_EQ(plano->NovoIdPlano(), 2);
    // No establishment was linked to this plan, yet the answer is true. It follows the
    // reimbursement flag, the only thing that changes before the second call.
    EXPECT_TRUE(plano->PlanoPossuiRede(1));
    exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET lg_plano_reembolso = 'S'"));
    EXPECT_FALSE(plano->PlanoPossuiRede(1));
}

TEST_F(PlanoAntigo, DeletingAPlanRemovesEveryChildButNotTheEstablishments)
{
    gravarPlanoValido(1, QStringLiteral("A"));
    // Plan 2 gets the same children as plan 1 and is never deleted, so it shows whether the
    // removal reaches too far.
    gravarPlanoValido(2, QStringLiteral("B"));
    exec(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude) VALUES (1, '11222333000181')"));
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 1), (2, 1)"));
    exec(QStringLiteral("INSERT INTO TB_EXCLUSAO_COBERTURA (id_excl_cobertura, id_plano_antigo, id_tipo_excl_cobert, "
                        "id_item_excl_cobert) VALUES (1, 1, 2, 4), (2, 2, 2, 4)"));
    for (const char *parte : {"INSERT INTO RL_ATENDIMENTO_EXCL_COBERT VALUES (%1, %1, 4, 3)",
                              "INSERT INTO RL_ESPECIALIDADE_EXCL_COBERT VALUES (%1, %1, 6101)",
                              "INSERT INTO RL_DIAGNOSTICO_EXCL_COBERT VALUES (%1, %1, 'A00')"}) {
        // `arg` replaces both %1 markers, giving (1, 1, ...) here and (2, 2, ...) below, which
        // matches exclusions numbered like their plans.
        exec(QString::fromLatin1(parte).arg(1));
        exec(QString::fromLatin1(parte).arg(2));
    }
    abrirPlano(1);
    plano->cdsPlanoAntigo.remove();
    EXPECT_EQ(plano->cdsPlanoAntigo.applyUpdates(0), 0);

    for (const char *tabela : {"TB_PLANO_ANTIGO", "TB_FAIXA_ETARIA", "TB_CLAUSULA_IMPAC_FINANC",
                               "TB_CLAUSULA_COBERTURA_ASSISTENCIAL", "TB_CLAUSULA_EXCLUSAO", "TB_EXCLUSAO_COBERTURA",
                               "RL_ATENDIMENTO_EXCL_COBERT", "RL_ESPECIALIDADE_EXCL_COBERT", "RL_DIAGNOSTICO_EXCL_COBERT",
                               "RL_PLANO_ESTAB_SAUDE"}) {
        EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM %1 WHERE id_plano_antigo = 1").arg(QLatin1String(tabela))), 0)
            << tabela;
        // Rows left for plan 2 also show that the table was seeded, without which the zero for
        // plan 1 would prove little.
        EXPECT_GT(contar(QStringLiteral("SELECT count(*) AS N FROM %1 WHERE id_plano_antigo = 2").arg(QLatin1String(tabela))), 0)
            << tabela;
    }
    // Both plans shared this establishment: the link row of plan 1 goes, the establishment itself
    // stays.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_ESTAB_SAUDE")), 1);
}

TEST_F(PlanoAntigo, NewBandsStartAfterTheLastOneAndAreCheckedOnPost)
{
    gravarPlanoValido(1, QStringLiteral("F"));
    // A valid plan comes with bands of its own; they must go before the plan is opened, or the
    // first append would not start from age 0.
    exec(QStringLiteral("DELETE FROM TB_FAIXA_ETARIA"));
    abrirPlano(1);
    ClientDataSet &faixas = plano->cdsFaixaEtaria;
    plano->cdsPlanoAntigo.edit();
    faixas.append();
    EXPECT_EQ(faixas.fieldByName(QStringLiteral("nr_idade_inicial")).asInteger(), 0) << "no band yet";
    EXPECT_EQ(TestPresenter::global().focusedFields(), QStringList{QStringLiteral("nr_idade_final")});
    set(faixas, "nr_idade_final", 17);
    set(faixas, "pc_reajuste", 0);
    // A band from 0 to 17 is accepted at 0%, while the next one, from 18, is refused at the same
    // percentage.
    faixas.post();
    faixas.append();
    EXPECT_EQ(faixas.fieldByName(QStringLiteral("nr_idade_inicial")).asInteger(), 18);
    set(faixas, "nr_idade_final", 99);
    EXPECT_THROW(faixas.post(), SilentAbort) << "a band from 18 at 0% under clause type 1";
    EXPECT_EQ(TestPresenter::global().messageTexts().last(),
              QStringLiteral("Por favor, informe percentual de reajuste da faixa etária."));
    // The refused row stays in insert state with its values, so correcting the percentage is
    // enough to post it.
    EXPECT_EQ(faixas.state(), DataSetState::Insert);
    set(faixas, "pc_reajuste", 25.5);
    faixas.post();
    faixas.append();
    // The usual step of last final age plus one would give 100; the start is held at 99 instead.
    EXPECT_EQ(faixas.fieldByName(QStringLiteral("nr_idade_inicial")).asInteger(), 99) << "after a band ending at 99";
    faixas.cancel();

    plano->cdsPlanoAntigo.post();
    EXPECT_EQ(plano->cdsPlanoAntigo.applyUpdates(0), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_FAIXA_ETARIA WHERE id_plano_antigo = 1 AND pc_reajuste = 25.5")), 1);
}

TEST_F(PlanoAntigo, ANewPlanIsWrittenWithItsChildrenInOneOperation)
{
    abrirPlano(0);
    ClientDataSet &p = plano->cdsPlanoAntigo;
    p.append();
    set(p, "cd_plano_oper", QStringLiteral("MEM"));
    set(p, "id_tipo_clau_faix_etaria", 2);
    plano->cdsFaixaEtaria.append();
    set(plano->cdsFaixaEtaria, "nr_idade_final", 99);
    // The band is posted while the new plan is still being inserted, so children must be accepted
    // before their master is posted.
    plano->cdsFaixaEtaria.post();
    plano->cdsClaCobAssist.append();
    set(plano->cdsClaCobAssist, "de_clau_cobe_assi", QStringLiteral("Consultas e exames"));
    plano->cdsClaCobAssist.post();
    EXPECT_EQ(plano->cdsClaCobAssist.fieldByName(QStringLiteral("TxtIniClausula")).asString(), QStringLiteral("Consultas e exames"));
    p.post();
    // Only the plan is applied. The rows found below carry identifier 1, which the test never set
    // on them.
    EXPECT_EQ(p.applyUpdates(0), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_FAIXA_ETARIA WHERE id_plano_antigo = 1")), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_CLAUSULA_COBERTURA_ASSISTENCIAL WHERE id_plano_antigo = 1")), 1);
}

TEST_F(PlanoAntigo, PriceIndicesAndPlanReportSelection)
{
    plano->cdsIndiceReajuste.open();
    EXPECT_EQ(plano->cdsIndiceReajuste.recordCount(), 6);
    EXPECT_EQ(plano->cdsIndiceReajuste.fieldByName(QStringLiteral("de_indice_reajuste")).asString(), QStringLiteral("IGP-DI/FGV"));

    gravarPlanoValido(1, QStringLiteral("A"));
    gravarPlanoValido(2, QStringLiteral("B"));
    exec(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude) VALUES (1, '11222333000181')"));
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (2, 1)"));
    // With true, only plans that have a linked establishment are listed, here plan 2; with false,
    // both are.
    plano->AbrirPlanos(true);
    EXPECT_EQ(plano->cdsPlanoAntigo.recordCount(), 1);
    EXPECT_EQ(plano->cdsPlanoAntigo.fieldByName(QStringLiteral("cd_plano_oper")).asString(), QStringLiteral("B"));
    plano->AbrirPlanos(false);
    EXPECT_EQ(plano->cdsPlanoAntigo.recordCount(), 2);
    // The listing replaces the statement that selects one plan, and closing puts it back;
    // otherwise opening plan 1 would still give two records.
    plano->FecharPlano();
    abrirPlano(1);
    EXPECT_EQ(plano->cdsPlanoAntigo.recordCount(), 1) << "closing did not restore the single-plan statement";
}

TEST_F(PlanoAntigo, EstablishmentsMovedBetweenTheAvailableListAndTheNetworkAreWrittenWithThePlan)
{
    gravarPlanoValido(1, QStringLiteral("R"));
    for (int id : {1, 2, 3})
        exec(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude, nm_razao_social_estab_saude, "
                            "codigomunicipio) VALUES (%1, '1122233300018%1', 'Hospital %1', 3550308)")
                 .arg(id));
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 3)"));
    // Set before the plan is opened, because the available list is expected to be filled as soon
    // as it is open.
    plano->DefinirCarregarListas(true);
    abrirPlano(1);
    ClientDataSet &disponiveis = plano->cdsEntidadesDisponiveis;
    ClientDataSet &rede = plano->cdsRedeHospitalar;
    // Sorting makes the comparison independent of row order. The loop leaves the cursor at the
    // end, so the checks below call `locate` before reading a field.
    const auto estabelecimentos = [](ClientDataSet &ds) {
        QList<int> ids;
        for (ds.first(); !ds.eof(); ds.next())
            ids << ds.fieldByName(QStringLiteral("id_estab_saude")).asInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // An assertion that stops the test, since the bookmarks below need both rows to exist.
    ASSERT_EQ(estabelecimentos(disponiveis), (QList<int>{1, 2}));

    QList<Bookmark> selecao{disponiveis.bookmarkAt(0), disponiveis.bookmarkAt(1)};
    MoverRegistros(disponiveis, rede, false, selecao);
    EXPECT_EQ(estabelecimentos(rede), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(disponiveis.isEmpty());
    rede.locate(QStringLiteral("id_estab_saude"), 1);
    // The moved row takes the plan's identifier, which the available list has no reason to hold,
    // and keeps its descriptive fields.
    EXPECT_EQ(rede.fieldByName(QStringLiteral("id_plano_antigo")).asInteger(), 1);
    EXPECT_EQ(rede.fieldByName(QStringLiteral("nm_razao_social_estab_saude")).asString(), QStringLiteral("Hospital 1"));

    rede.locate(QStringLiteral("id_estab_saude"), 3);
    // No new bookmark is added, so the row that moves is the current one, establishment 3, chosen
    // by `locate`.
    MoverRegistros(rede, disponiveis, false, selecao);
    EXPECT_EQ(estabelecimentos(disponiveis), QList<int>{3});
    EXPECT_EQ(plano->cdsPlanoAntigo.applyUpdates(0), 0);
    // The stored network began as 3 alone and ends as 1 and 2, so applying the plan must both
    // insert and delete links.
    EXPECT_EQ(valores(QStringLiteral("SELECT id_estab_saude FROM RL_PLANO_ESTAB_SAUDE WHERE id_plano_antigo = 1 "
                                     "ORDER BY id_estab_saude")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}
