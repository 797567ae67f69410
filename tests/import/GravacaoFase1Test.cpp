/*
 * Imports phase-1 files into a real database and compares the stored rows, read back by SQL as
 * texts joined by "|". The helpers build files with acceptable plans and list a plan's row and the
 * rows hanging from it; J turns a list into one text with a row per line. The tests cover a plain
 * import, the replacement of a stored plan, a plan rejected by the critique, and a write the
 * database refuses midway. Refusals must be set up before importar, whose result tells a failed
 * write apart from a rejected plan.
 */
#include "GravacaoFixture.h"

namespace {

class GravacaoFase1 : public GravacaoFixture
{
protected:
    // P1 has each kind of clause, two impact clauses and two bands; P2 has the least that is
    // accepted and no modality. The 120-character text is there so that planos() can show by its
    // length that nothing was cut.
    static ArquivoDux Arquivo()
    {
        ArquivoDux arquivo(1);
        arquivo.plano({.codigo = QStringLiteral("P1"), .nome = QStringLiteral("Plano Um"), .modalidade = 2})
            .clausulaReajuste(1, 1, 2, QString(120, QLatin1Char('r')))
            .clausula(QStringLiteral("PA14"), 1, 1, QStringLiteral("Impacto um"))
            .clausula(QStringLiteral("PA14"), 2, 2, QStringLiteral("Impacto dois"))
            .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão"))
            .clausula(QStringLiteral("PA16"), 1, 1, QStringLiteral("Faixas"))
            .faixaEtaria(0, 17, 0)
            .faixaEtaria(18, 99, 3050)
            .plano({.codigo = QStringLiteral("P2"), .segmentacao = 1, .reembolso = QStringLiteral("N")});
        // A line belongs to the plan before it, so these clauses go to P2. Clausulas returns the
        // same file, which lets the call go on with the band.
        Clausulas(arquivo).faixaEtaria(0, 99, 0);
        return arquivo;
    }

    // The clauses a plan needs to be accepted.
    static ArquivoDux &Clausulas(ArquivoDux &arquivo)
    {
        return arquivo.clausulaReajuste(1, 2, 0, QStringLiteral("Reajuste"))
            .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão"))
            .clausula(QStringLiteral("PA16"), 1, 1, QStringLiteral("Faixas"));
    }

    // A column that may be null is given as 'null', which keeps it apart from an empty text. The
    // adjustment text is compared by length only, 120 or 8 characters.
    QStringList planos()
    {
        return consulta(QStringLiteral(
            "select cd_plano_oper, nr_reg_oper, nm_comercial_plano, id_tipo_contr, id_tipo_segm, id_tipo_abran, "
            "COALESCE(CAST(id_tipo_moda_financ AS TEXT), 'null'), dt_inic_comerc, dt_fim_comerc, lg_plano_reembolso, "
            "lg_fm_coparticipacao, lg_fm_franquia, lg_novo, id_tipo_clau_reaj, length(de_clau_reaj), "
            "COALESCE(CAST(id_indice_reajuste AS TEXT), 'null'), id_tipo_clau_reci, de_clau_reci, id_tipo_clau_faix_etaria, "
            "de_clau_faix_etaria from TB_PLANO_ANTIGO order by cd_plano_oper"));
    }

    // Bands come first, by starting age, then the impact clauses in the order they were written.
    // The plan is found by its code, so the lists follow a plan whose identifier has changed.
    QStringList filhos(const QString &codigo)
    {
        const QString plano = QStringLiteral("(select id_plano_antigo from TB_PLANO_ANTIGO where cd_plano_oper = '%1')")
                                  .arg(codigo);
        QStringList linhas = consulta(QStringLiteral("select 'faixa', nr_idade_inicial, nr_idade_final, pc_reajuste "
                                                     "from TB_FAIXA_ETARIA where id_plano_antigo = ")
                                      + plano + QStringLiteral(" order by nr_idade_inicial"));
        linhas += consulta(QStringLiteral("select 'impacto', id_tipo_clau_impa_financ, de_clau_financ "
                                          "from TB_CLAUSULA_IMPAC_FINANC where id_plano_antigo = ")
                           + plano + QStringLiteral(" order by id_clau_impa_financ"));
        // count(*) gives a row even when it is 0, and the having drops it. A plan with nothing in
        // these tables adds no line, while an unexpected row in one of them shows up with the
        // table's name.
        for (const char *tabela : {"TB_CLAUSULA_COBERTURA_ASSISTENCIAL", "TB_CLAUSULA_EXCLUSAO", "TB_EXCLUSAO_COBERTURA",
                                   "RL_ATENDIMENTO_EXCL_COBERT", "RL_ESPECIALIDADE_EXCL_COBERT",
                                   "RL_DIAGNOSTICO_EXCL_COBERT", "RL_PLANO_ESTAB_SAUDE"})
            linhas += consulta(QStringLiteral("select '%1', count(*) from %1 where id_plano_antigo = ")
                                   .arg(QLatin1String(tabela))
                               + plano + QStringLiteral(" having count(*) > 0"));
        return linhas;
    }
};

// Values that change on the way: a band's 3050 is stored as 30.5, and P2's index 0 as null.
TEST_F(GravacaoFase1, WritesEachPlanWithItsClausesAndBandsAsTheFileSays)
{
    ASSERT_TRUE(importar(1, Arquivo())) << J(erros);

    EXPECT_EQ(J(erros), "");
    // The registration number comes from the registered operator, not from the file.
    const QString registro = Operadora()->Registro;
    EXPECT_EQ(J(planos()),
              J({QStringLiteral("P1|%1|Plano Um|1|2|1|2|199001|199812|N|N|N|S|1|120|2|1|Rescisão|1|Faixas")
                               .arg(registro),
                           // Segmentation 1 has no network of its own whatever column 114 says; an
                           // uninformed modality stays empty.
                           QStringLiteral("P2|%1|Plano de teste|1|1|1|null|199001|199812|S|N|N|S|2|8|null|1|Rescisão|1|Faixas")
                               .arg(registro)}));
    // The order of the two impact clauses is that of their lines in the file, since their
    // identifiers grow as they are written.
    EXPECT_EQ(J(filhos(QStringLiteral("P1"))),
              J({QStringLiteral("faixa|0|17|0"), QStringLiteral("faixa|18|99|30.5"),
                           QStringLiteral("impacto|1|Impacto um"), QStringLiteral("impacto|2|Impacto dois")}));
    EXPECT_EQ(J(filhos(QStringLiteral("P2"))), "faixa|0|99|0");
    EXPECT_EQ(faseImportada(1), QStringLiteral("S"));
}

// The stored plan is found whatever the case of its code, p1 for P1, and is deleted with its rows
// before the new one is written. P9 is the control: a deletion not limited to plan 7 would take
// its band or its link too.
TEST_F(GravacaoFase1, ReplacesTheStoredPlanOfTheSameCodeWithEverythingHangingFromIt)
{
    executar(QStringLiteral("insert into TB_PLANO_ANTIGO (id_plano_antigo, cd_plano_oper, nm_comercial_plano) "
                            "values (3, 'P9', 'Outro'), (7, 'p1', 'Antigo')"));
    executar(QStringLiteral("insert into TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, "
                            "pc_reajuste) values (7, 0, 50, 1), (3, 0, 60, 2)"));
    executar(QStringLiteral("insert into TB_CLAUSULA_IMPAC_FINANC (id_plano_antigo, de_clau_financ) values (7, 'x')"));
    executar(QStringLiteral("insert into TB_CLAUSULA_COBERTURA_ASSISTENCIAL (id_plano_antigo, de_clau_cobe_assi) "
                            "values (7, 'x')"));
    executar(QStringLiteral("insert into TB_CLAUSULA_EXCLUSAO (id_plano_antigo, de_clau_exclusao) values (7, 'x')"));
    executar(QStringLiteral("insert into TB_EXCLUSAO_COBERTURA (id_excl_cobertura, id_plano_antigo) values (70, 7)"));
    executar(QStringLiteral("insert into RL_ATENDIMENTO_EXCL_COBERT values (70, 7, 1, 2)"));
    executar(QStringLiteral("insert into RL_ESPECIALIDADE_EXCL_COBERT values (70, 7, 6101)"));
    executar(QStringLiteral("insert into RL_DIAGNOSTICO_EXCL_COBERT values (70, 7, 'A00')"));
    // The link of plan 3 has to outlive the one of plan 7, although both name the same
    // establishment.
    executar(QStringLiteral("insert into RL_PLANO_ESTAB_SAUDE values (7, 1), (3, 1)"));

    ArquivoDux arquivo(1);
    arquivo.plano({.codigo = QStringLiteral("P1"), .nome = QStringLiteral("Novo")});
    // The single band, 500 in hundredths, is stored as 5, which tells it from the old plan's band.
    Clausulas(arquivo).faixaEtaria(0, 99, 500);
    ASSERT_TRUE(importar(1, arquivo)) << J(erros);

    // The new plan takes the identifier the largest stored one gives once the old one is gone.
    EXPECT_EQ(J(consulta(QStringLiteral("select id_plano_antigo, cd_plano_oper, nm_comercial_plano "
                                        "from TB_PLANO_ANTIGO order by id_plano_antigo"))),
              "3|P9|Outro\n4|P1|Novo");
    EXPECT_EQ(J(filhos(QStringLiteral("P1"))), "faixa|0|99|5");
    // The bands are counted for plan 7 alone, because the table also holds those of P9 and the new
    // P1. union all keeps the five equal zeros as separate rows, where a plain union would merge
    // them into one.
    EXPECT_EQ(J(consulta(QStringLiteral("select count(*) from TB_FAIXA_ETARIA where id_plano_antigo = 7 union all "
                                        "select count(*) from RL_ATENDIMENTO_EXCL_COBERT union all "
                                        "select count(*) from RL_ESPECIALIDADE_EXCL_COBERT union all "
                                        "select count(*) from RL_DIAGNOSTICO_EXCL_COBERT union all "
                                        "select count(*) from TB_EXCLUSAO_COBERTURA"))),
              "0\n0\n0\n0\n0");
    EXPECT_EQ(J(filhos(QStringLiteral("P9"))), "faixa|0|60|2\nRL_PLANO_ESTAB_SAUDE|1");
}

// A rejected plan is not a failed import: importar still returns true, P1 is written, and P3 is
// left out with its clause and its band.
TEST_F(GravacaoFase1, ARejectedPlanIsNotWrittenNorAnyOfItsLines)
{
    ArquivoDux arquivo(1);
    arquivo.plano({.codigo = QStringLiteral("P1")});
    Clausulas(arquivo).faixaEtaria(0, 99, 0);
    // P3 goes without the clauses added by Clausulas, which is what gets it rejected.
    arquivo.plano({.codigo = QStringLiteral("P3")})
        .clausula(QStringLiteral("PA14"), 1, 1, QStringLiteral("Impacto"))
        .faixaEtaria(0, 99, 0);
    ASSERT_TRUE(importar(1, arquivo));

    EXPECT_NE(J(erros), "");
    EXPECT_EQ(J(consulta(QStringLiteral("select cd_plano_oper from TB_PLANO_ANTIGO"))), "P1");
    // The one band is P1's. The only impact clause in the file is P3's, so that table has to stay
    // empty.
    EXPECT_EQ(J(consulta(QStringLiteral("select count(*) from TB_FAIXA_ETARIA union all "
                                        "select count(*) from TB_CLAUSULA_IMPAC_FINANC"))),
              "1\n0");
}

// One refusal by the database and what must be left of the four plans after it.
struct CasoFalha
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *nome;
    // Each has a trigger name, the event and table it watches, and the condition on the new row.
    // Two refusals in one case need different names.
    std::vector<Recusa> recusas;
    int linha;
    // The stored plans with their three clause texts, "-" for a text not written.
    const char *planos;
};

// Four plans of five lines after the header (plan, PA13, PA15, PA16, PA17);
// the database refuses a line of P3.
class FalhaFase1 : public GravacaoFase1, public ::testing::WithParamInterface<CasoFalha>
{
};

TEST_P(FalhaFase1, KeepsTheWholeLinesBeforeItAndNothingAfter)
{
    // The refusals have to be in the database before the import starts writing.
    for (const Recusa &recusa : GetParam().recusas)
        recusar(recusa);
    ArquivoDux arquivo(1);
    for (const char *codigo : {"P1", "P2", "P3", "P4"}) {
        arquivo.plano({.codigo = QLatin1String(codigo)});
        Clausulas(arquivo).faixaEtaria(0, 99, 0);
    }

    EXPECT_FALSE(importar(1, arquivo));

    // The writing stops at the first refusal, so there is one error, which names the line and
    // carries the database's own text.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("Não foi possível gravar a linha %1 do arquivo: ").arg(GetParam().linha)))
        << J(erros);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("falha provocada"))) << J(erros);
    EXPECT_EQ(J(consulta(QStringLiteral("select cd_plano_oper, COALESCE(CAST(de_clau_reaj AS TEXT), '-'), COALESCE(CAST(de_clau_reci AS TEXT), '-'), "
                                        "COALESCE(CAST(de_clau_faix_etaria AS TEXT), '-') from TB_PLANO_ANTIGO order by cd_plano_oper"))),
              std::string(GetParam().planos));
    // In each case these are the bands of P1 and P2: P3's is its last line, at or after the
    // refused one.
    EXPECT_EQ(J(consulta(QStringLiteral("select count(*) from TB_FAIXA_ETARIA"))), "2");
    // The phase does not count as imported, although whole plans were stored.
    EXPECT_EQ(faseImportada(1), "N");
}

// Refuses the first, a middle and the last line of P3, so the row of P3 is expected missing,
// partly filled and complete in turn. The last argument names each test after its case instead of
// giving it a number.
INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaFase1,
    ::testing::Values(
        CasoFalha{"NaLinhaDoPlano", {{"falha", "before insert on TB_PLANO_ANTIGO", "new.cd_plano_oper = 'P3'"}},
                  12, "P1|Reajuste|Rescisão|Faixas\nP2|Reajuste|Rescisão|Faixas"},
        // P3's rescission text is refused, whether its row is inserted with it or updated to it.
        CasoFalha{"NaClausula",
                  {{"falha", "before insert on TB_PLANO_ANTIGO",
                    "new.cd_plano_oper = 'P3' and new.de_clau_reci is not null"},
                   {"falha_texto", "before update of de_clau_reci on TB_PLANO_ANTIGO", "new.cd_plano_oper = 'P3'"}},
                  14, "P1|Reajuste|Rescisão|Faixas\nP2|Reajuste|Rescisão|Faixas\nP3|Reajuste|-|-"},
        CasoFalha{"NaFaixa",
                  {{"falha", "before insert on TB_FAIXA_ETARIA",
                    "new.id_plano_antigo = (select id_plano_antigo from TB_PLANO_ANTIGO where cd_plano_oper = 'P3')"}},
                  16,
                  "P1|Reajuste|Rescisão|Faixas\nP2|Reajuste|Rescisão|Faixas\nP3|Reajuste|Rescisão|Faixas"}),
    [](const ::testing::TestParamInfo<CasoFalha> &caso) { return std::string(caso.param.nome); });

} // namespace
