#include "GravacaoFixture.h"

namespace {

// P1 (id 41) starts with rows in each table fase2 reads, P2 (id 42) with a coverage clause only.
// That lets a test tell replaced data from data of a plan the file leaves alone.
class GravacaoFase2 : public GravacaoFixture
{
protected:
    void SetUp() override
    {
        executar(QStringLiteral("insert into TB_PLANO_ANTIGO (id_plano_antigo, cd_plano_oper, nm_comercial_plano) "
                                "values (41, 'P1', 'Um'), (42, 'P2', 'Dois')"));
        // The age band stands for phase-1 data: a phase-2 import of P1 must leave it in place.
        executar(QStringLiteral("insert into TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, "
                                "pc_reajuste) values (41, 0, 99, 1)"));
        executar(QStringLiteral("insert into TB_CLAUSULA_COBERTURA_ASSISTENCIAL (id_plano_antigo, de_clau_cobe_assi) "
                                "values (41, 'velha'), (42, 'da P2')"));
        executar(QStringLiteral("insert into TB_CLAUSULA_EXCLUSAO (id_plano_antigo, de_clau_exclusao) "
                                "values (41, 'velha')"));
        // The three inserts after this one refer to exclusion 70, so replacing the exclusion has
        // to remove rows from four tables.
        executar(QStringLiteral("insert into TB_EXCLUSAO_COBERTURA (id_excl_cobertura, id_plano_antigo, "
                                "id_item_excl_cobert) values (70, 41, 1)"));
        executar(QStringLiteral("insert into RL_ATENDIMENTO_EXCL_COBERT values (70, 41, 1, 1)"));
        executar(QStringLiteral("insert into RL_ESPECIALIDADE_EXCL_COBERT values (70, 41, 6101)"));
        executar(QStringLiteral("insert into RL_DIAGNOSTICO_EXCL_COBERT values (70, 41, 'B00')"));
    }

    static ArquivoDux &Clausulas(ArquivoDux &arquivo)
    {
        return arquivo.clausulaAssistencial(QStringLiteral("PA23"), 1, QStringLiteral("Cobre consultas"))
            .clausulaAssistencial(QStringLiteral("PA24"), 1, QStringLiteral("Exclui estética"));
    }

    // Gives the plan's phase-2 rows as one list: clauses, then exclusions by id, then their parts
    // by kind and id. A single arg call fills each %1 of its statement, so the unions need the
    // plan only once.
    QStringList fase2(int plano)
    {
        const QString p = QString::number(plano);
        QStringList linhas = consulta(
            QStringLiteral("select 'cobertura', de_clau_cobe_assi from TB_CLAUSULA_COBERTURA_ASSISTENCIAL "
                           "where id_plano_antigo = %1 union all "
                           "select 'exclusao', de_clau_exclusao from TB_CLAUSULA_EXCLUSAO where id_plano_antigo = %1")
                .arg(p));
        // NULL and empty text both come out as nothing between the bars. An exclusion of item 28,
        // type 1, with no quantity in the file and "Mais" as its other items reads
        // "2|28|1|0|Mais|": the quantity is stored as 0, the missing text as an empty last column.
        linhas += consulta(QStringLiteral("select id_excl_cobertura, id_item_excl_cobert, id_tipo_excl_cobert, "
                                          "nr_quant_por_ano, trim(de_outros_itens_excl_cobert), de_outras_excl_cobert "
                                          "from TB_EXCLUSAO_COBERTURA where id_plano_antigo = %1 "
                                          "order by id_excl_cobertura")
                               .arg(p));
        // The parts' columns as text: the three tables' third columns are of three kinds.
        linhas += consulta(QStringLiteral("select 'atendimento', id_excl_cobertura, CAST(id_item_excl_cobert AS TEXT), "
                                          "CAST(id_tipo_atend AS TEXT) "
                                          "from RL_ATENDIMENTO_EXCL_COBERT where id_plano_antigo = %1 union all "
                                          "select 'especialidade', id_excl_cobertura, CAST(id_especialidade AS TEXT), '' "
                                          "from RL_ESPECIALIDADE_EXCL_COBERT where id_plano_antigo = %1 union all "
                                          "select 'diagnostico', id_excl_cobertura, cd_diagnostico, '' "
                                          "from RL_DIAGNOSTICO_EXCL_COBERT where id_plano_antigo = %1 order by 1, 2")
                               .arg(p));
        return linhas;
    }
};

TEST_F(GravacaoFase2, ReplacesThePhase2DataOfTheStoredPlanAndKeepsItsPhase1Data)
{
    ArquivoDux arquivo(2);
    arquivo.planoReferencia(7, QStringLiteral("P1"), QStringLiteral("Um"));
    // Parts name their exclusion by the file's sequential number. The two exclusions differ in
    // type, quantity and texts, and their parts in kind and value, so a part attached to the wrong
    // one changes the expected list.
    Clausulas(arquivo)
        .exclusao({.sequencial = 1, .item = 28, .tipo = 2, .quantidade = 3, .outrosItens = QStringLiteral("Outros")})
        .exclusao({.sequencial = 2, .item = 28, .tipo = 1, .outrosItens = QStringLiteral("Mais")})
        .outrasExclusoes(1, QString(130, QLatin1Char('o')))
        .atendimentoExcluido(1, 2)
        .atendimentoExcluido(2, 3)
        .especialidadeExcluida(1, 6101)
        .especialidadeExcluida(1, 6101)
        .diagnosticoExcluido(2, QStringLiteral("A00"));
    ASSERT_TRUE(importar(2, arquivo)) << J(erros);

    EXPECT_EQ(J(erros), "");
    // Exclusion 1 is inserted with its text at its PA26 line, exclusion 2 without one at the first
    // care-type line; every part refers to its own exclusion, and a repeated line is stored once.
    EXPECT_EQ(J(fase2(41)), QStringLiteral("cobertura|Cobre consultas\nexclusao|Exclui estética\n"
                                           "1|28|2|3|Outros|%1\n2|28|1|0|Mais|\n"
                                           "atendimento|1|28|2\natendimento|2|28|3\n"
                                           "diagnostico|2|A00|\nespecialidade|1|6101|")
                                .arg(QString(130, QLatin1Char('o')))
                                .toStdString());
    EXPECT_EQ(J(consulta(QStringLiteral("select nr_idade_final from TB_FAIXA_ETARIA where id_plano_antigo = 41"))),
              "99");
    // fase2 looks rows up by plan, this count by exclusion, so it would also find a row of the
    // removed exclusion 70 left under some other plan.
    EXPECT_EQ(J(consulta(QStringLiteral("select count(*) from RL_ATENDIMENTO_EXCL_COBERT where id_excl_cobertura = 70"))),
              "0");
    // P2 is stored but not named in the file, so its clause has to survive.
    EXPECT_EQ(J(fase2(42)), "cobertura|da P2");
    EXPECT_EQ(faseImportada(2), "S");
}

TEST_F(GravacaoFase2, ReportsWhatItCannotWriteOncePerPlanAndSkipsPlansNotStored)
{
    ArquivoDux arquivo(2);
    arquivo.planoReferencia(7, QStringLiteral("P1"), QStringLiteral("Um"));
    Clausulas(arquivo)
        .exclusao({.sequencial = 1, .item = 1, .tipo = 1})
        .atendimentoExcluido(5, 1)
        .atendimentoExcluido(1, 2)
        .planoReferencia(8, QStringLiteral("P2"), QStringLiteral("Dois"));
    // P2 uses sequential number 1 again, as P1 did. The numbers count within a plan while stored
    // ids run across plans, so this exclusion is expected under id 2.
    Clausulas(arquivo).exclusao({.sequencial = 1, .item = 1, .tipo = 1}).atendimentoExcluido(1, 2);
    arquivo.planoReferencia(9, QStringLiteral("P7"), QStringLiteral("Sete"));
    Clausulas(arquivo);
    ASSERT_TRUE(importar(2, arquivo)) << J(erros);

    const QStringList esperadas = {
        QStringLiteral("Plano da linha 2: P1: Número sequencial da Exclusão de Cobertura inválido."),
        QStringLiteral("Plano da linha 8: P2: Tipo de Atendimento não se vincula ao item de Exclusão de Cobertura.")};
    for (const QString &linha : esperadas)
        EXPECT_EQ(erros.count(linha), 1) << J(erros);
    EXPECT_EQ(J(fase2(41)), "cobertura|Cobre consultas\nexclusao|Exclui estética\n1|1|1|0||");
    EXPECT_EQ(J(fase2(42)), "cobertura|Cobre consultas\nexclusao|Exclui estética\n2|1|1|0||");
    // One coverage clause each for P1 and P2; a third would mean that the clauses of P7, which has
    // no stored plan, were written under some plan.
    EXPECT_EQ(J(consulta(QStringLiteral("select count(*) from TB_CLAUSULA_COBERTURA_ASSISTENCIAL"))), "2");
}

// The outcome of the import is left open here; only the messages count, each exactly once. P1
// lacks its name, P2 its unique identifier.
TEST_F(GravacaoFase2, ThePlanLineReportsItsMissingFields)
{
    ArquivoDux arquivo(2);
    arquivo.planoReferencia(7, QStringLiteral("P1"), QString());
    Clausulas(arquivo);
    // Built field by field instead of with planoReferencia, so that the identifier stays unfilled
    // while the plan code and name are present.
    arquivo.linha(LinhaDux(QStringLiteral("PA22")).texto(14, 20, QStringLiteral("P2")).texto(34, 60, QStringLiteral("Dois")));
    Clausulas(arquivo);
    importar(2, arquivo);

    for (const char *linha :
         {"Plano da linha 2: P1: Registro dados do plano antigo - Nome plano não informado.",
          "Plano da linha 5: P2 :Registro dados do plano antigo - Número único identificador do plano antigo no sistema "
          "não informado."})
        EXPECT_EQ(erros.count(QString::fromUtf8(linha)), 1) << J(erros);
}

// A failure at a plan line (removing its phase-2 data) or at one of its clauses: the
// plans before it are kept with their exclusions, the failing line is undone.
struct CasoFalha
{
    // Also serves as the suffix of the generated test name, so it may hold only letters and
    // digits.
    const char *nome;
    Recusa recusa;
    // File line the error must name, and below it the rows fase2 must give for P2 afterwards.
    int linha;
    const char *fase2P2;
};

class FalhaFase2 : public GravacaoFase2, public ::testing::WithParamInterface<CasoFalha>
{
};

TEST_P(FalhaFase2, KeepsThePlansBeforeTheFailingLineWithTheirExclusions)
{
    recusar(GetParam().recusa);
    ArquivoDux arquivo(2);
    arquivo.planoReferencia(7, QStringLiteral("P1"), QStringLiteral("Um"));
    Clausulas(arquivo).exclusao({.sequencial = 1, .item = 1, .tipo = 1});
    arquivo.planoReferencia(8, QStringLiteral("P2"), QStringLiteral("Dois"));
    Clausulas(arquivo);

    // On a no, importar cancels whatever is still open, so P1's rows checked below are there only
    // if the writing made them permanent before it returned.
    EXPECT_FALSE(importar(2, arquivo));

    EXPECT_EQ(erros.size(), 1) << J(erros);
    EXPECT_TRUE(erros.value(0).startsWith(
        QStringLiteral("Não foi possível gravar a linha %1 do arquivo: ").arg(GetParam().linha)))
        << J(erros);
    EXPECT_EQ(J(fase2(41)), "cobertura|Cobre consultas\nexclusao|Exclui estética\n1|1|1|0||");
    EXPECT_EQ(J(fase2(42)), GetParam().fase2P2);
    // A partly written file does not count as an imported phase, although P1's data is stored.
    EXPECT_EQ(faseImportada(2), "N");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaFase2,
    ::testing::Values(
        CasoFalha{"NaLinhaDoPlano",
                  {"falha", "before delete on TB_CLAUSULA_COBERTURA_ASSISTENCIAL", "old.id_plano_antigo = 42"}, 6,
                  "cobertura|da P2"},
        CasoFalha{"NaClausula", {"falha", "before insert on TB_CLAUSULA_EXCLUSAO", "new.id_plano_antigo = 42"}, 8,
                  "cobertura|Cobre consultas"}),
    [](const ::testing::TestParamInfo<CasoFalha> &caso) { return std::string(caso.param.nome); });

// The refusal has no condition, so it hits the first plan of the file. Everything P1 had must
// still be there, the coverage clause and exclusion 70 with its parts included: the removal counts
// as a whole or not at all.
TEST_F(GravacaoFase2, AFailedRemovalOfPhase2DataIsShownInAnErrorBox)
{
    recusar({"falha", "before delete on TB_CLAUSULA_EXCLUSAO"});
    ArquivoDux arquivo(2);
    arquivo.planoReferencia(7, QStringLiteral("P1"), QStringLiteral("Um"));
    Clausulas(arquivo);

    EXPECT_FALSE(importar(2, arquivo));

    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    EXPECT_TRUE(TestPresenter::global().errorBoxes()[0].contains(QStringLiteral("falha provocada")));
    EXPECT_EQ(J(fase2(41)), "cobertura|velha\nexclusao|velha\n70|1||||\natendimento|70|1|1\n"
                            "diagnostico|70|B00|\nespecialidade|70|6101|");
}

} // namespace
