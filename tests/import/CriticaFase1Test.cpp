/*
 * Checks the phase-1 critique of plan files: a test builds a file, has criticar read and judge it,
 * then compares the findings in erros and the DadosOK flags left on the staged rows. The
 * parameterised suite starts from a valid PlanoFase1, lets a case change it through alterar, and
 * hands it to Acrescentar to be written as records. The separate tests build files whose verdict
 * depends on several plans, bands or clauses together. Callbacks on critica have to be set before
 * criticar, since the critique runs inside that call.
 */
#include "CriticaFixture.h"

namespace {

// The defaults must stay valid together: the Valido case expects no finding, and the other cases
// count on seeing only the effect of their own change. Adjustment type 1 goes with index 2 here
// because the index cases show that type 1 has its index judged.
struct PlanoFase1
{
    PlanoDux plano = {.codigo = QStringLiteral("P1")};
    int tipoReajuste = 1;
    int indice = 2;
    QString textoReajuste = QStringLiteral("Reajuste anual");
    int tipoImpacto = 1;
    int tipoRescisao = 1;
    QString textoRescisao = QStringLiteral("Rescisão");
    int tipoFaixa = 1;
};

// A phase-1 plan with every clause and two bands, all valid unless the case
// changes them.
void Acrescentar(ArquivoDux &arquivo, const PlanoFase1 &p)
{
    arquivo.plano(p.plano)
        .clausulaReajuste(1, p.tipoReajuste, p.indice, p.textoReajuste)
        .clausula(QStringLiteral("PA14"), 1, p.tipoImpacto, QStringLiteral("Impacto"))
        .clausula(QStringLiteral("PA15"), 1, p.tipoRescisao, p.textoRescisao)
        .clausula(QStringLiteral("PA16"), 1, p.tipoFaixa, QStringLiteral("Faixas"))
        .faixaEtaria(0, 17, 0)
        .faixaEtaria(18, 99, 3000);
}

struct CasoPlano
{
    const char *nome;
    std::function<void(PlanoFase1 &)> alterar;
    // Expected findings in the order they are shown. An empty list also means that the plan row
    // must end as S.
    QStringList linhas;
};

class CriticaPlanoFase1 : public CriticaFixture, public ::testing::WithParamInterface<CasoPlano>
{
};

TEST_P(CriticaPlanoFase1, EachCodeTableFindingIsReportedWithThePlanLineAndRejectsThePlan)
{
    PlanoFase1 plano;
    GetParam().alterar(plano);
    ArquivoDux arquivo(1);
    Acrescentar(arquivo, plano);
    ASSERT_EQ(criticar(1, arquivo), QString());

    EXPECT_EQ(erros, GetParam().linhas);
    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo, QStringLiteral("DadosOK")),
              QStringList({GetParam().linhas.isEmpty() ? QStringLiteral("S") : QStringLiteral("N")}));
    EXPECT_TRUE(adiadas.isEmpty());
}

QString L(const char *texto)
{
    return QStringLiteral("Plano da linha 2:  ") + QString::fromUtf8(texto);
}

// The last lambda makes nome the name of the test, so it must be unique in this list and hold only
// plain letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Casos, CriticaPlanoFase1,
    ::testing::Values(
        CasoPlano{"Valido", [](PlanoFase1 &) {}, {}},
        CasoPlano{"CodigoZerado", [](PlanoFase1 &p) { p.plano.codigo = QString(20, QLatin1Char('0')); },
                  {L("00000000000000000000: Número do Registro do Plano inválido")}},
        CasoPlano{"Contratacao", [](PlanoFase1 &p) { p.plano.tipoContratacao = 4; },
                  {L("P1: Tipo de Contratação inválido"), L("P1: Código da Modalidade de Financiamento inválido")}},
        CasoPlano{"Segmentacao", [](PlanoFase1 &p) { p.plano.segmentacao = 15; },
                  {L("P1: Tipo de Segmentação inválido")}},
        CasoPlano{"Abrangencia", [](PlanoFase1 &p) { p.plano.abrangencia = 7; },
                  {L("P1: Código da Abrangência Geográfica inválido")}},
        CasoPlano{"ModalidadeZeroColetivo",
                  [](PlanoFase1 &p) {
                      // With contract type 2, modality 0 fails twice: once as not informed and
                      // once as an invalid code. Both lines are expected, in that order.
                      p.plano.tipoContratacao = 2;
                      p.plano.modalidade = 0;
                  },
                  {L("Plano P1: Modalidade de financiamento do plano não informada"),
                   L("P1: Código da Modalidade de Financiamento inválido")}},
        CasoPlano{"ModalidadeInexistenteIndividual", [](PlanoFase1 &p) { p.plano.modalidade = 9; }, {}},
        CasoPlano{"ModalidadeInexistenteColetivo",
                  [](PlanoFase1 &p) {
                      // Modality 9 passes in the case above, where the contract type keeps its
                      // default, and fails here under type 3. The contract type decides whether
                      // the code is judged.
                      p.plano.tipoContratacao = 3;
                      p.plano.modalidade = 9;
                  },
                  {L("P1: Código da Modalidade de Financiamento inválido")}},
        CasoPlano{"TipoReajuste", [](PlanoFase1 &p) { p.tipoReajuste = 5; },
                  {L("P1: Tipo de Cláusula de Reajuste inválido")}},
        CasoPlano{"TextoReajusteSemClausula", [](PlanoFase1 &p) { p.tipoReajuste = 0; },
                  {L("P1: Tipo de Cláusula de Reajuste não pode conter texto")}},
        CasoPlano{"TipoRescisao", [](PlanoFase1 &p) { p.tipoRescisao = 3; },
                  {L("P1: Tipo de Cláusula de Rescisão inválido")}},
        CasoPlano{"TextoRescisaoSemClausula", [](PlanoFase1 &p) { p.tipoRescisao = 0; },
                  {L("P1: Tipo de Cláusula de Rescisão não pode conter texto")}},
        CasoPlano{"TipoFaixa", [](PlanoFase1 &p) { p.tipoFaixa = 3; },
                  {L("P1: Tipo de Cláusula de Faixa Etária inválido")}},
        CasoPlano{"Indice", [](PlanoFase1 &p) { p.indice = 7; }, {L("P1: Índice de Correção do Plano inválido")}},
        CasoPlano{"IndiceSemReajustePorIndice",
                  [](PlanoFase1 &p) {
                      // Index 7 is refused in the Indice case under adjustment type 1. Under type
                      // 2 the same value passes, because the index is not judged there.
                      p.tipoReajuste = 2;
                      p.indice = 7;
                  },
                  {}},
        CasoPlano{"TipoImpacto", [](PlanoFase1 &p) { p.tipoImpacto = 7; },
                  {L("P1: Tipo de Cláusula de Impacto Financeiro inválido")}}),
    [](const ::testing::TestParamInfo<CasoPlano> &info) { return std::string(info.param.nome); });

TEST_F(CriticaFixture, ARegistryRuleFailureRejectsThePlanWithItsClausesAndBands)
{
    ArquivoDux arquivo(1);
    PlanoFase1 semNome;
    semNome.plano.nome = QString();
    Acrescentar(arquivo, semNome);
    PlanoFase1 valido;
    valido.plano.codigo = QStringLiteral("P2");
    Acrescentar(arquivo, valido);
    ASSERT_EQ(criticar(1, arquivo), QString());

    EXPECT_EQ(erros, QStringList({QStringLiteral("Plano da linha 2:  Plano P1: Nome do plano não informado")}));
    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo, QStringLiteral("cd_plano_oper;DadosOK")),
              QStringList({QStringLiteral("P1|N"), QStringLiteral("P2|S")}));
    EXPECT_EQ(linhas(dm.cdsCriticaClaImpFinanc, QStringLiteral("id_plano_antigo;DadosOK")),
              QStringList({QStringLiteral("1|N"), QStringLiteral("2|S")}));
    // The rejected plan pulls both of its bands to N, while the bands of the accepted plan keep an
    // empty flag and do not become S.
    EXPECT_EQ(linhas(dm.cdsCriticaFaixaEtaria, QStringLiteral("id_plano_antigo;DadosOK")),
              QStringList({QStringLiteral("1|N"), QStringLiteral("1|N"), QStringLiteral("2|"), QStringLiteral("2|")}));
}

TEST_F(CriticaFixture, AFaultyBandRejectsEveryBandOfThePlanButNotItsClauses)
{
    ArquivoDux arquivo(1);
    // The bands run from 0 to 17 and from 19 to 99, so age 18 belongs to neither. The finding
    // concerns the gap between them, which is why both rows end as N although neither range is
    // faulty alone.
    arquivo.plano({.codigo = QStringLiteral("P1")})
        .clausulaReajuste(1, 2, 0, QStringLiteral("Reajuste"))
        .clausula(QStringLiteral("PA14"), 1, 1, QStringLiteral("Impacto"))
        .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão"))
        .clausula(QStringLiteral("PA16"), 1, 2, QStringLiteral("Faixas"))
        .faixaEtaria(0, 17, 0)
        .faixaEtaria(19, 99, 0);
    ASSERT_EQ(criticar(1, arquivo), QString());

    EXPECT_EQ(erros, QStringList({QStringLiteral(
                         "Plano da linha 2:  Plano P1: Não podem existir intervalos não cobertos pelas faixas etárias")}));
    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo, QStringLiteral("DadosOK")), QStringList({QStringLiteral("N")}));
    // The plan is N but its impact clause stays S. A missing plan name, in the test above, takes
    // the clauses down as well.
    EXPECT_EQ(linhas(dm.cdsCriticaClaImpFinanc, QStringLiteral("DadosOK")), QStringList({QStringLiteral("S")}));
    EXPECT_EQ(linhas(dm.cdsCriticaFaixaEtaria, QStringLiteral("DadosOK")),
              QStringList({QStringLiteral("N"), QStringLiteral("N")}));
}

TEST_F(CriticaFixture, Phase1ShowsIdenticalConsecutiveLinesEachTimeAndCountsItsProgress)
{
    // Both PA14 clauses carry the refused impact type 7 and so yield the same text twice in a row.
    // Phase 1 must keep both lines, whereas phase 2 shows such a repeat once.
    ArquivoDux arquivo(1);
    arquivo.plano({.codigo = QStringLiteral("P1")})
        .clausulaReajuste(1, 2, 0, QStringLiteral("Reajuste"))
        .clausula(QStringLiteral("PA14"), 1, 7, QStringLiteral("Impacto"))
        .clausula(QStringLiteral("PA14"), 2, 7, QStringLiteral("Outro impacto"))
        .clausula(QStringLiteral("PA15"), 1, 0, QString())
        .clausula(QStringLiteral("PA16"), 1, 0, QString());
    QStringList progresso;
    critica.PrepararProgresso = [&](bool visivel, int primeiro, int ultimo) {
        progresso.append(QStringLiteral("preparar %1 %2 %3").arg(visivel).arg(primeiro).arg(ultimo));
    };
    critica.MostrarProgresso = [&](int total, const QString &prefixo) {
        progresso.append(prefixo + QString::number(total));
    };
    ASSERT_EQ(criticar(1, arquivo), QString());

    const QString linha = L("P1: Tipo de Cláusula de Impacto Financeiro inválido");
    EXPECT_EQ(erros, QStringList({linha, linha}));
    EXPECT_EQ(linhas(dm.cdsCriticaClaImpFinanc, QStringLiteral("DadosOK")),
              QStringList({QStringLiteral("N"), QStringLiteral("N")}));
    // Both callbacks write to one list, so their order is checked too. One plan gives the range 0
    // to 1 and the total 1, and the closing call hides the progress and returns the range to 0.
    EXPECT_EQ(progresso, QStringList({QStringLiteral("preparar 1 0 1"), QStringLiteral("Verificando 1"),
                                      QStringLiteral("preparar 0 0 0")}));
}

} // namespace
