/*
 * Checks how a text that the file splits into pieces of 100 characters is put together again, and
 * how blank pieces are reported. Each test builds a file with ArquivoDux and either loads it with
 * carregar, which runs the checks, or just stages it with LerArquivo. It then compares the error
 * list, the staged rows and the record number on which LerTextoMultilinha stops. The reports are
 * driven by a table of cases, each adding its text to a file that already has one plan.
 */
#include "CargaFixture.h"

namespace {

// The table of cases builds its messages from this string at start-up, and globals of one file are
// initialised in the order written, so it has to stay above the table.
const QString Vazias = QStringLiteral(" possui uma ou mais linhas vazias.");

// Pads each piece to 100 characters so that it fills one line of the file; an empty piece becomes
// 100 blanks. A longer piece is not cut and would shift those after it.
QString Pedacos(const QStringList &pedacos)
{
    QString texto;
    for (const QString &pedaco : pedacos)
        texto += pedaco.leftJustified(100);
    return texto;
}

TEST_F(CargaFixture, PiecesAreTrimmedAndJoinedSoABlankOnTheBoundaryIsLost)
{
    ArquivoDux arquivo(1);
    arquivo.plano({.codigo = QStringLiteral("P1")})
        .clausula(QStringLiteral("PA14"), 1, 1, QString(99, QLatin1Char('x')) + QStringLiteral("A B"))
        .clausula(QStringLiteral("PA14"), 2, 1, Pedacos({QStringLiteral("  primeira"), QStringLiteral("segunda  ")}))
        .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão"));
    ASSERT_EQ(carregar(1, arquivo), QString());

    // Staged, a text keeps its first character: the checks ask only whether it is blank.
    EXPECT_EQ(linhas(dm.cdsCriticaClaImpFinanc, QStringLiteral("de_clau_financ;Linha")),
              QStringList({QStringLiteral("x|3"), QStringLiteral("p|5")}));
    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo, QStringLiteral("de_clau_reci")), QStringList({QStringLiteral("R")}));
    // Read for the writing, it is whole.
    dm.cdsImportacao.setRecNo(3);
    // Reading starts at the current record and stops on the last line of the text, here 4, not on
    // the line after it.
    EXPECT_EQ(carga.LerTextoMultilinha(QLatin1Char('4'), 24, ModoLeituraTexto::Gravacao, 1),
              QString(99, QLatin1Char('x')) + QStringLiteral("AB"));
    EXPECT_EQ(dm.cdsImportacao.recNo(), 4);
    dm.cdsImportacao.setRecNo(5);
    EXPECT_EQ(carga.LerTextoMultilinha(QLatin1Char('4'), 24, ModoLeituraTexto::Gravacao, 1),
              QStringLiteral("primeirasegunda"));
}

struct CasoVazias
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char *nome;
    int fase;
    std::function<void(ArquivoDux &)> texto;
    // An empty list means that the blank pieces must go unreported.
    QStringList esperadas;
};

// GoogleTest finds this by the argument's namespace and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const CasoVazias &caso, std::ostream *saida)
{
    *saida << caso.nome;
}

// Four pieces, the middle two blank: two blanks in one text must still give a single message.
const QString DuasVazias = Pedacos({QStringLiteral("A"), QString(), QString(), QStringLiteral("B")});

const CasoVazias CasosVazias[] = {
    {"CoverageClauseReportsOnceHoweverManyEmptyPieces", 2,
     [](ArquivoDux &a) { a.clausulaAssistencial(QStringLiteral("PA23"), 1, DuasVazias); },
     {QStringLiteral("Plano da linha 2: P1 : O texto da cláusula de cobertura assistencial do plano antigo em vigor")
      + Vazias}},
    {"ExclusionClause", 2, [](ArquivoDux &a) { a.clausulaAssistencial(QStringLiteral("PA24"), 1, DuasVazias); },
     {QStringLiteral("Plano da linha 2: P1 : O texto da cláusula de exclusão em vigor do plano antigo") + Vazias}},
    {"OtherExclusionsText", 2,
     [](ArquivoDux &a) { a.exclusao({.sequencial = 1}).outrasExclusoes(1, DuasVazias); },
     {QStringLiteral("Plano da linha 2: P1 : A descrição de outras exclusões de cobertura do plano antigo") + Vazias}},
    {"EachTextReportsItsOwn", 2,
     [](ArquivoDux &a) {
         // Clauses 1 and 2 of the same kind give two equal messages, so reports are counted per
         // text and not per plan.
         a.clausulaAssistencial(QStringLiteral("PA23"), 1, DuasVazias)
             .clausulaAssistencial(QStringLiteral("PA23"), 2, DuasVazias);
     },
     {QStringLiteral("Plano da linha 2: P1 : O texto da cláusula de cobertura assistencial do plano antigo em vigor")
          + Vazias,
      QStringLiteral("Plano da linha 2: P1 : O texto da cláusula de cobertura assistencial do plano antigo em vigor")
          + Vazias}},
    {"ReadjustmentClause", 1, [](ArquivoDux &a) { a.clausulaReajuste(1, 2, 0, DuasVazias); },
     {QStringLiteral("Plano da linha 2: P1 : O texto da cláusula de reajuste do plano antigo") + Vazias}},
    {"ReadjustmentClauseOfTypeZeroReportsNothing", 1, [](ArquivoDux &a) { a.clausulaReajuste(1, 0, 0, DuasVazias); },
     {}},
    {"ImpactClause", 1, [](ArquivoDux &a) { a.clausula(QStringLiteral("PA14"), 1, 3, DuasVazias); },
     {QStringLiteral("Plano da linha 2: P1 : O texto da cláusula de impacto financeiro") + Vazias}},
    {"RescissionClause", 1, [](ArquivoDux &a) { a.clausula(QStringLiteral("PA15"), 1, 1, DuasVazias); },
     {QStringLiteral("Plano da linha 2: P1 : O texto da cláusula de rescisão do plano antigo") + Vazias}},
    {"AgeBandClause", 1, [](ArquivoDux &a) { a.clausula(QStringLiteral("PA16"), 1, 1, DuasVazias); },
     {QStringLiteral("Plano da linha 2: P1 : O texto da cláusula de faixa etária do plano antigo") + Vazias}},
    {"AgeBandClauseOfTypeZeroReportsNothing", 1,
     [](ArquivoDux &a) { a.clausula(QStringLiteral("PA16"), 1, 0, DuasVazias); }, {}},
};

class PedacosVazios : public CargaFixture, public ::testing::WithParamInterface<CasoVazias>
{
};

TEST_P(PedacosVazios, AreReportedOncePerTextNamingThePlan)
{
    const CasoVazias &caso = GetParam();
    ArquivoDux arquivo(caso.fase);
    if (caso.fase == 1)
        arquivo.plano({.codigo = QStringLiteral("P1")});
    else
        arquivo.planoReferencia(1, QStringLiteral("P1"), QStringLiteral("Plano 1"));
    caso.texto(arquivo);
    // The load itself must succeed: blank pieces go to the error list and are no failure of
    // carregar.
    ASSERT_EQ(carregar(caso.fase, arquivo), QString());
    EXPECT_EQ(erros, caso.esperadas);
}

INSTANTIATE_TEST_SUITE_P(Carga, PedacosVazios, ::testing::ValuesIn(CasosVazias),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(CargaFixture, InWritingModeATextIsGatheredWithoutReportsAndItsLinesGetThePlan)
{
    ArquivoDux arquivo(1);
    arquivo.plano({.codigo = QStringLiteral("P1")})
        .clausula(QStringLiteral("PA14"), 1, 1, DuasVazias)
        .clausula(QStringLiteral("PA14"), 2, 1, QStringLiteral("Outra"));
    // The file is staged without carregar, whose checks would already have reported the blank
    // pieces; what erros holds below can then come just from the reading and the gathering.
    ASSERT_TRUE(leitura.LerArquivo(1, arquivo.gravar(dir)));
    dm.cdsImportacao.setRecNo(3);

    // The text lies on records 3 to 6; its blank pieces add nothing to "AB" but are still passed
    // over.
    EXPECT_EQ(carga.LerTextoMultilinha(QLatin1Char('4'), 24, ModoLeituraTexto::Gravacao, 7), QStringLiteral("AB"));
    EXPECT_EQ(dm.cdsImportacao.recNo(), 6);
    EXPECT_EQ(erros, QStringList());
    // The eight lines are header, plan, four pieces, the other clause and trailer. The 7 passed
    // above marks the four lines that were read, and the clause that follows keeps 0.
    EXPECT_EQ(planosDasLinhas(), QList<int>({0, 0, 7, 7, 7, 7, 0, 0}));
}

} // namespace
