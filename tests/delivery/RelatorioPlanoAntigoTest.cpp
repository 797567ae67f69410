#include "RelatorioPdf.h"
#include "RelatorioPlanosFixture.h"
#include "UqrpPlanoAntigo.h"
#include "report/ReportExport.h"
#include "settings/InstallationSettings.h"

namespace {

// The text holds the piece, its blanks and line breaks taken as one blank.
bool contem(const QString &texto, const QString &trecho)
{
    return texto.simplified().contains(trecho);
}

class RelatorioPlanoAntigo : public RelatorioPlanosFixture
{
protected:
    // The report of the plans now open, written to a PDF, one text per page.
    QStringList paginas(const OpcoesRelatorioPlano &opcoes)
    {
        TqrpPlanoAntigo relatorio(*plano, opcoes);
        const QString arquivo = dir.file(QStringLiteral("planos.pdf"));
        const auto preparado = relatorio.prepare();
        ReportExport::toPdf(*preparado, arquivo);
        textosDesenhados.clear();
        for (int p = 0; p < preparado->pageCount(); ++p)
            for (const PageItem &item : preparado->page(p).items)
                if (item.kind == PageItem::Kind::Text)
                    textosDesenhados << preparado->textOf(item, p);
        return paginasDoPdf(arquivo);
    }

    // The texts the last report drew, blanks as they are.
    QStringList textosDesenhados;

    static OpcoesRelatorioPlano nenhumaFase()
    {
        return {false, false, false, false, false, false, false, false, false};
    }
};

// As pdftotext reads the header's two columns, line by line.
QStringList cabecalhoP001()
{
    return {InstallationSettings::sitioZIV(), "Emissão: ", "VUNTA - Vuntaria", "Hora: ", "Página: 1", "DUNO - Dunoval",
            "Relatório de Planos Antigos", "Código: P001", "Nome do Plano: Zeta Completo"};
}

const QStringList SecoesP001{
    "Econômico Financeiro (Fase 1)",
    "Dados Gerais",
    "Modalidade Financiamento : Preestabelecido",
    "Segmentação : Hospitalar com obstetrícia",
    "Abrangência : Nacional",
    "Contratação : Individual ou familiar",
    "Este plano possui rede hospitalar ? Sim",
    "Comercialização : Início (mês/ano) : 05/1997 Término (mês/ano) : 12/1998",
    "Fator moderador: Co-participacao",
    "Cláusulas Financeiras",
    "Reajuste",
    "Tipo Cláusula Reajuste : Índice de preços",
    "Reajuste anual pelo IGP-M",
    "Outras c/ impacto financeiro",
    "Tipo : Carência",
    "Carência de 180 dias para internações",
    "Tipo : Franquia",
    "Franquia de 30 reais por consulta",
    "Rescisão",
    "Tipo : Bilateral",
    "Rescisão após 60 dias de atraso",
    "Faixa Etária",
    "Tipo : Faixas etárias com percentuais de reajuste definidos",
    "Reajuste por mudança de faixa",
    "Tabela de Faixa Etária",
    "Idade Inicial Idade Final Reajuste (%)",
    "0 17 0,00",
    "18 29 12,50",
    "30 99 45,75",
    "Assistencial (Fase2)",
    "Cláusulas de cobertura assistencial",
    "Cobertura de consultas e exames",
    "Cláusulas de exclusão",
    "Exclui tratamentos estéticos",
    "Exclusões de cobertura",
    "Item de exclusão: Outras",
    "Tipo: Parcial",
    "Limite (qt. ano): 2",
    "Descrição de \"Outros\" itens de exclusão: Próteses importadas",
    "Outras exclusões de cobertura: Somente fora da rede",
    "Tipos de atendimentos",
    "Consulta",
    "Especialidades",
    "Acupuntura",
    "Diagnósticos",
    "Cólera",
    "Item de exclusão: Consultas médicas",
    "Tipo: Total",
    "Limite (qt. ano):",
    "Rede Hospitalar (Fase3)",
    "CNPJ Razão Social",
    "11222333000181 Hospital Central",
    "44555666000172 Clínica São José",
    "2 estabelecimentos de saúde",
};

} // namespace

TEST_F(RelatorioPlanoAntigo, EveryPlanPrintsEverySectionInOrderEachOnPagesOfItsOwn)
{
    ASSERT_TRUE(AbrirPlanosRelatorio(*plano, {}, OrdemPlanos::Codigo));
    const QStringList paginasPdf = paginas({});
    // The first plan takes two pages; each page's header names the plan on it.
    ASSERT_EQ(paginasPdf.size(), 4) << paginasPdf.join(QStringLiteral("\n----\n")).toStdString();
    const char *codigos[] = {"P001", "P001", "P002", "P003"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(foraDeOrdem(paginasPdf[i], {QStringLiteral("Página: %1").arg(i + 1),
                                              QStringLiteral("Código: ") + QLatin1String(codigos[i])}),
                  QString())
            << i;
    const QStringList texto{paginasPdf[0] + paginasPdf[1], paginasPdf[2], paginasPdf[3]};

    EXPECT_EQ(foraDeOrdem(texto[0], cabecalhoP001() + SecoesP001), QString()) << texto[0].toStdString();
    // Only the item "Outras" prints the description of other items, and a
    // blank other-exclusions text prints nothing.
    EXPECT_FALSE(texto[0].contains(QStringLiteral("Texto que não se imprime")));
    EXPECT_EQ(texto[0].count(QStringLiteral("Outras exclusões de cobertura:")), 1);
    // Two spaces between the count and its words (the PDF's text shows one).
    EXPECT_TRUE(textosDesenhados.contains(QStringLiteral("2  estabelecimentos de saúde")));

    // A plan without rows prints its phase 1 sections and no headings of
    // the sets it lacks, nor the phase 2 title.
    EXPECT_EQ(foraDeOrdem(texto[1], {"Código: P002", "Nome do Plano: Alfa Simples", "Econômico Financeiro (Fase 1)",
                                     "Este plano possui rede hospitalar ? Não",
                                     "Comercialização : Início (mês/ano) : Término (mês/ano) :",
                                     "Fator moderador: Franquia", "Cláusulas Financeiras", "Reajuste",
                                     "Tipo Cláusula Reajuste : Sem Cláusula", "Rescisão", "Faixa Etária"}),
              QString())
        << texto[1].toStdString();
    for (const char *ausente : {"Outras c/ impacto financeiro", "Tabela de Faixa Etária", "Assistencial (Fase2)",
                                "Exclusões de cobertura", "Rede Hospitalar (Fase3)"})
        EXPECT_FALSE(texto[1].contains(QString::fromUtf8(ausente))) << ausente;

    // The next plan with phase 2 rows prints the title again.
    EXPECT_EQ(foraDeOrdem(texto[2], {"Código: P003", "Este plano possui rede hospitalar ? <não informado>",
                                     "Fator moderador: Co-participacao + Franquia", "Assistencial (Fase2)",
                                     "Cláusulas de cobertura assistencial", "Cobertura ambulatorial completa"}),
              QString())
        << texto[2].toStdString();
    EXPECT_FALSE(texto[2].contains(QStringLiteral("Cláusulas de exclusão")));
}

TEST_F(RelatorioPlanoAntigo, TheBoxesSwitchTheirSectionsOnAndOff)
{
    ASSERT_TRUE(AbrirPlanosRelatorio(*plano, {}, OrdemPlanos::Codigo));
    OpcoesRelatorioPlano opcoes = nenhumaFase();
    opcoes.ckFase1 = opcoes.ckFase1C = true;
    opcoes.ckFase2 = opcoes.ckFase2C = true;
    const QString p001 = paginas(opcoes).value(0);
    EXPECT_EQ(foraDeOrdem(p001, {"Código: P001", "Econômico Financeiro (Fase 1)", "Tabela de Faixa Etária", "45,75",
                                 "Assistencial (Fase2)", "Exclusões de cobertura", "Cólera"}),
              QString())
        << p001.toStdString();
    for (const char *ausente : {"Dados Gerais", "Cláusulas Financeiras", "Cláusulas de cobertura assistencial",
                                "Cláusulas de exclusão", "Rede Hospitalar (Fase3)"})
        EXPECT_FALSE(p001.contains(QString::fromUtf8(ausente))) << ausente;

    // Only the exclusion clauses of phase 2: a plan with coverage clauses
    // but no exclusion clauses gets no phase 2 title.
    opcoes = nenhumaFase();
    opcoes.ckFase2 = opcoes.ckFase2B = true;
    const QStringList texto = paginas(opcoes);
    ASSERT_EQ(texto.size(), 3);
    EXPECT_TRUE(texto[0].contains(QStringLiteral("Assistencial (Fase2)")));
    EXPECT_TRUE(contem(texto[1], QStringLiteral("Código: P002")));
    EXPECT_TRUE(contem(texto[2], QStringLiteral("Código: P003")));
    EXPECT_FALSE(texto[2].contains(QStringLiteral("Assistencial (Fase2)")));
}

TEST_F(RelatorioPlanoAntigo, WithNoPhaseTheReportIsAListOfCodesAndNamesWithoutPageBreaks)
{
    ASSERT_TRUE(AbrirPlanosRelatorio(*plano, nenhumaFase(), OrdemPlanos::Nome));
    const QStringList texto = paginas(nenhumaFase());
    ASSERT_EQ(texto.size(), 1);
    EXPECT_EQ(foraDeOrdem(texto[0], {"Relatório de Planos Antigos", "Código Nome do Plano", "P002 Alfa Simples",
                                     "P003 Meio Assistencial", "P001 Zeta Completo"}),
              QString())
        << texto[0].toStdString();
    EXPECT_FALSE(texto[0].contains(QStringLiteral("Código:")));
    EXPECT_FALSE(texto[0].contains(QStringLiteral("Dados Gerais")));
}

TEST_F(RelatorioPlanoAntigo, OnlyTheNetworkLeavesOutPlansWithoutOneAndNoneLeftIsSaid)
{
    OpcoesRelatorioPlano soRede = nenhumaFase();
    soRede.ckFase3 = true;
    ASSERT_TRUE(AbrirPlanosRelatorio(*plano, soRede, OrdemPlanos::Codigo));
    EXPECT_EQ(plano->cdsPlanoAntigo.recordCount(), 1);
    const QStringList texto = paginas(soRede);
    ASSERT_EQ(texto.size(), 1);
    EXPECT_EQ(foraDeOrdem(texto[0], {"Código: P001", "Rede Hospitalar (Fase3)", "Hospital Central", "2 estabelecimentos"}),
              QString());
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());

    exec(QStringLiteral("DELETE FROM RL_PLANO_ESTAB_SAUDE"));
    EXPECT_FALSE(AbrirPlanosRelatorio(*plano, soRede, OrdemPlanos::Codigo));
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    EXPECT_EQ(TestPresenter::global().messages()[0].text, QStringLiteral("Não existe planos a serem impressos!"));
    EXPECT_EQ(TestPresenter::global().messages()[0].type, MsgDlgType::Information);
}

TEST_F(RelatorioPlanoAntigo, OnePlanLoadedByItsIdIsTheOnlyOneReported)
{
    AbrirPlanoRelatorio(*plano, 3);
    const QStringList texto = paginas({});
    ASSERT_EQ(texto.size(), 1);
    EXPECT_TRUE(contem(texto[0], QStringLiteral("Código: P003")));
    EXPECT_FALSE(texto[0].contains(QStringLiteral("P001")));
}

TEST(ConversoesRelatorioPlano, NetworkAnswerDatesAndModeratingFactor)
{
    EXPECT_EQ(RespostaRede(QStringLiteral("N")), QStringLiteral("Sim"));
    EXPECT_EQ(RespostaRede(QStringLiteral("S")), QStringLiteral("Não"));
    for (const char *outro : {"", "n", "X"})
        EXPECT_EQ(RespostaRede(QString::fromLatin1(outro)), QStringLiteral("<não informado>")) << outro;

    EXPECT_EQ(MesAnoComercializacao(QStringLiteral("199705")), QStringLiteral("05/1997"));
    EXPECT_EQ(MesAnoComercializacao(QString()), QString());

    const struct
    {
        QVariant coparticipacao, franquia;
        const char *fator;
    } casos[] = {
        {QStringLiteral("S"), QStringLiteral("N"), "Co-participacao"},
        {QStringLiteral("N"), QStringLiteral("S"), "Franquia"},
        {QStringLiteral("S"), QStringLiteral("S"), "Co-participacao + Franquia"},
        {QStringLiteral("N"), QStringLiteral("N"), ""},
        {QVariant(), QVariant(), ""},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(FatorModerador(caso.coparticipacao, caso.franquia), QString::fromUtf8(caso.fator)) << caso.fator;
}
