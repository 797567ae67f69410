/*
 * Checks what the reading of an import file reports, stores and counts. Small builders make single
 * records with chosen numbering, and two tables of cases drive the parameterised tests: one for
 * problems that are listed in erros, the other for input that ends the reading with an exception.
 * Further tests follow the line store, the progress calls and the counters through one reading and
 * then a second. The cases rely on the layout of a record's start: the prefix PA, the phase digit,
 * then the digit of the record type.
 */
#include "LeituraFixture.h"

#include <functional>

namespace {

// The line number is taken as text so that a case can also write "0A1" or blanks. It stands in
// columns 21 to 23, after the clause number and a one-digit type.
QString pa14(int clausula, const QString &numeroLinha)
{
    return LinhaDux(QStringLiteral("PA14")).numero(14, 6, clausula).numero(20, 1, 1).texto(21, 3, numeroLinha)
        .texto(24, 10, QStringLiteral("texto")).linha();
}

// Here the type takes two columns, so the line number starts at column 22, one further than in
// pa14.
QString pa13(const QString &numeroLinha)
{
    return LinhaDux(QStringLiteral("PA13")).numero(14, 6, 1).texto(20, 2, QStringLiteral("12")).texto(22, 3, numeroLinha)
        .texto(25, 10, QStringLiteral("texto")).linha();
}

QString plano(const QString &codigo)
{
    // Index 0 is the header, so the plan record is at index 1.
    return ArquivoDux(1).plano({.codigo = codigo}).linhas().at(1);
}

// Puts bytes after the finished content, hence after the trailer, where the builder's own linha()
// does not reach.
QByteArray comLinhas(const ArquivoDux &arquivo, const QByteArray &depois)
{
    return arquivo.conteudo() + depois;
}

const QString NaoCorresponde = QStringLiteral(" - não corresponde com o tipo informado.");

// One file and the exact list its reading must leave. An empty list also means that LerArquivo
// must return true.
struct CasoEstrutura
{
    const char *nome;
    int fase;
    std::function<QByteArray()> arquivo;
    QStringList esperadas;
};

// GoogleTest finds this overload by argument type and prints the case's name when a test fails.
void PrintTo(const CasoEstrutura &caso, std::ostream *saida)
{
    *saida << caso.nome;
}

// Lines are judged by their digits: a phase-1 file read as phase 3 is reported for 1, 2 and 9, its
// header, plan and trailer. Where phase 1 has no record for a digit, as for 8 and 0, the bare
// digit is named. Some problems are reported once for the file, others at each occurrence, so the
// repeated lines in the expected lists are deliberate. A header without a plan after it ends the
// reading: the PA27 line and the blank line that follow add nothing.
const CasoEstrutura CasosEstrutura[] = {
    {"ValidPhase1File", 1, [] { return Fase1Completo().conteudo(); }, {}},
    {"ValidPhase2File", 2, [] { return Fase2Completo().conteudo(); }, {}},
    {"BlankLinesAfterTheTrailerAreReportedOnce", 1,
     [] { return comLinhas(Fase1Completo(), "\r\n   \r\n"); },
     {QStringLiteral("O arquivo contém linhas em branco após a linha de trailler.")}},
    {"OnlyTheFirstBlankLineIsReported", 1,
     [] { return comLinhas(ArquivoDux(1).plano({.codigo = QStringLiteral("P1")}).linha(QString()), "\r\n"); },
     {QStringLiteral("O arquivo contém linhas em branco.")}},
    {"TypeDigitsGoingBackInsideAPlanAreReportedOnce", 1,
     [] {
         // The type digit falls from 7 to 3 in the first plan and from 7 to 4 in the second, yet
         // one message is expected.
         return ArquivoDux(1).linha(plano("P1")).faixaEtaria(0, 99, 0).linha(pa13(QStringLiteral("001")))
             .linha(plano("P2")).faixaEtaria(0, 99, 0).linha(pa14(1, QStringLiteral("001")))
             .conteudo();
     },
     {QStringLiteral("A seqüência das linhas dos tipos de registros está incorreta.")}},
    {"APlanRecordOpensANewGroup", 1,
     [] { return ArquivoDux(1).linha(plano("P1")).faixaEtaria(0, 99, 0).linha(plano("P2")).linha(pa13("001")).conteudo(); },
     {}},
    {"TheHeaderMustBeFollowedByAPlanAndNothingIsReadAfter", 1,
     [] { return ArquivoDux(1).linha(pa13(QStringLiteral("001"))).linha(QStringLiteral("PA27")).linha(QString()).conteudo(); },
     {QStringLiteral("Após a linha de registro PA11 não existe a linha de registro tipo PA12.")}},
    {"NumberingThatStartsAgainIsReportedWhereItDoes", 1,
     [] {
         // The numbers run 1, 2, 1, 2. Only the return to 1 is reported, since the last 2 follows
         // the new 1.
         return ArquivoDux(1).linha(plano("P1")).linha(pa14(1, "001")).linha(pa14(1, "002")).linha(pa14(2, "001"))
             .linha(pa14(2, "002")).conteudo();
     },
     {QStringLiteral("Seqüência das linhas do registro tipo 4 está incorreta.")}},
    {"NumberingRunsOnAcrossClauseNumbers", 1,
     [] {
         // The clause changes from 1 to 2 while the numbers run on to 3 and 4: the count belongs
         // to the run of one record type, not to the clause.
         return ArquivoDux(1).linha(plano("P1")).linha(pa14(1, "001")).linha(pa14(1, "002")).linha(pa14(2, "003"))
             .linha(pa14(2, "004")).conteudo();
     },
     {}},
    {"AfterLineZeroAnyNumberNotLowerIsAccepted", 1,
     [] {
         // After 0 the jump to 7 is accepted, and so is 0 after 0. The one message comes from the
         // type digit falling from 4 to 3.
         return ArquivoDux(1).linha(plano("P1")).linha(pa14(1, "000")).linha(pa14(1, "007")).linha(pa14(1, "008"))
             .linha(pa13("000")).linha(pa13("000")).conteudo();
     },
     {QStringLiteral("A seqüência das linhas dos tipos de registros está incorreta.")}},
    {"EveryGapOrStepBackIsReported", 1,
     [] {
         // The step from 1 to 3 is a gap and the step from 3 to 2 goes back, which makes two
         // messages. The final step from 2 to 3 is correct again.
         return ArquivoDux(1).linha(plano("P1")).linha(pa13("001")).linha(pa13("003")).linha(pa13("002"))
             .linha(pa13("003")).conteudo();
     },
     {QStringLiteral("Seqüência das linhas do registro tipo 3 está incorreta."),
      QStringLiteral("Seqüência das linhas do registro tipo 3 está incorreta.")}},
    {"ANewRunOfTheSameTypeMayStartAtAnyNumber", 1,
     [] {
         // The second plan line ends the first run, so 9 is not compared with 5.
         return ArquivoDux(1).linha(plano("P1")).linha(pa14(1, "005")).linha(plano("P2")).linha(pa14(1, "009"))
             .conteudo();
     },
     {}},
    {"ANonNumericLineNumberIsReportedOnceForTheFile", 1,
     [] {
         // "0A1" is reported. The blank number two lines later is not reported again, and the 002
         // between them does not count as a gap.
         return ArquivoDux(1).linha(plano("P1")).linha(pa14(1, "0A1")).linha(pa14(1, "002")).linha(pa14(2, "   "))
             .conteudo();
     },
     {QStringLiteral("Número sequencial da cláusula do registro tipo 4 com valor inválido.")}},
    {"APhase2FileReadAsPhase1NamesThePhase1RecordOfEachDigit", 1,
     [] { return Fase2Completo().conteudo(); },
     {QStringLiteral("Linha de registro de dados da Operadora (PA11)") + NaoCorresponde,
      QStringLiteral("Linha de registro de dados econômico-financeiro do plano (PA12)") + NaoCorresponde,
      QStringLiteral("Linha de registro de dados cláusula de reajuste do plano (PA13)") + NaoCorresponde,
      QStringLiteral("Linha de registro de dados cláusula de impacto financeiro do plano (PA14)") + NaoCorresponde,
      QStringLiteral("Linha de registro de dados cláusula de rescisão do plano (PA15)") + NaoCorresponde,
      QStringLiteral("Linha de registro de dados cláusula de faixa etária do plano (PA16)") + NaoCorresponde,
      QStringLiteral("Linha de registro de dados da faixa etária do plano (PA17)") + NaoCorresponde,
      QStringLiteral("8") + NaoCorresponde,
      QStringLiteral("Linha de registro de informações de consistência do arquivo (PA19)") + NaoCorresponde,
      QStringLiteral("0") + NaoCorresponde}},
    {"InOtherPhasesTheDigitItselfIsNamed", 3,
     [] { return ArquivoDux(1).linha(plano("P1")).conteudo(); },
     {QStringLiteral("1") + NaoCorresponde, QStringLiteral("2") + NaoCorresponde,
      QStringLiteral("9") + NaoCorresponde}},
    {"ALineWithoutThePrefixDoesNotFit", 1,
     [] { return ArquivoDux(1).linha(plano("P1")).linha(QStringLiteral("XX") + plano("P2").mid(2)).conteudo(); },
     {QStringLiteral("Linha de registro de dados econômico-financeiro do plano (PA12)") + NaoCorresponde}},
};

// As a suite of its own it runs SetUpTestSuite again and so works on another copy of the database.
class Estrutura : public LeituraFixture, public ::testing::WithParamInterface<CasoEstrutura>
{
};

TEST_P(Estrutura, ReportsItsProblemsInTheOrderFound)
{
    const CasoEstrutura &caso = GetParam();
    const bool ok = leitura.LerArquivo(caso.fase, gravar(caso.arquivo()));
    EXPECT_EQ(erros, caso.esperadas);
    // The return value must agree with the list: true exactly when nothing was reported.
    EXPECT_EQ(ok, caso.esperadas.isEmpty());
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Leitura, Estrutura, ::testing::ValuesIn(CasosEstrutura),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(LeituraFixture, TheLineStoreHoldsTheNonBlankLinesCutTo150AndTheCountersCountEachDigit)
{
    ArquivoDux arquivo = Fase2Completo();
    // A second record with digit 9, with text at column 190 so that the line is longer than the
    // 150 characters the store keeps.
    arquivo.linha(LinhaDux(QStringLiteral("PA29")).numero(14, 6, 1).texto(20, 3, QStringLiteral("B01")).texto(190, 10, QStringLiteral("fim")));
    QByteArray conteudo = arquivo.conteudo();
    // Puts an empty line right after the header. It must be reported and counted by the progress
    // calls, but not stored.
    conteudo.insert(conteudo.indexOf("\r\n") + 2, "\r\n");
    QList<int> progresso;
    leitura.ProgressoLeitura = [&](int linhas) { progresso.append(linhas); };

    EXPECT_FALSE(leitura.LerArquivo(2, gravar(conteudo)));

    EXPECT_EQ(erros, QStringList{QStringLiteral("O arquivo contém linhas em branco.")});
    QStringList esperadas;
    for (const QString &linha : arquivo.linhas())
        esperadas.append(linha.left(150));
    EXPECT_EQ(linhasGuardadas(), esperadas);
    QList<int> umAUm;
    // The file has 11 records and the inserted blank line, so the progress runs from 1 to 12.
    for (int n = 1; n <= arquivo.linhas().size() + 1; ++n)
        umAUm.append(n);
    EXPECT_EQ(progresso, umAUm);
    const ContadoresLeitura &c = leitura.Contadores();
    EXPECT_EQ(c.header(), 1);
    // The list starts at index 2 and ends at 8. The header, the phase-2 records with digit 9 and
    // the trailer have counters of their own.
    EXPECT_EQ((std::vector<int>(c.tipo.begin() + 2, c.tipo.end())), (std::vector<int>{1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(c.digito9Fase2, 2);
    EXPECT_EQ(c.trailler, 1);
}

TEST_F(LeituraFixture, ASecondReadingStartsFromAnEmptyStoreAndZeroCounters)
{
    ASSERT_TRUE(leitura.LerArquivo(1, gravar(Fase1Completo().conteudo())));
    ASSERT_TRUE(leitura.LerArquivo(1, gravar(ArquivoDux(1).plano({.codigo = QStringLiteral("P9")}).conteudo())));
    // Header, plan and trailer. Lines kept from the first file would make this larger, and its age
    // bands would show in tipo[7].
    EXPECT_EQ(linhasGuardadas().size(), 3);
    EXPECT_EQ(leitura.Contadores().tipo[2], 1);
    EXPECT_EQ(leitura.Contadores().tipo[7], 0);
}

// Input that ends the reading: what was listed before it, the exception's text, and the global
// message, which stays empty in some cases.
struct CasoParada
{
    const char *nome;
    QByteArray conteudo;
    QStringList antes;
    QString erro;
    QString ultimaMensagem;
};

void PrintTo(const CasoParada &caso, std::ostream *saida)
{
    *saida << caso.nome;
}

const CasoParada CasosParada[] = {
    {"NonNumericColumns3And4", "PA11\r\n\r\nPAX2\r\nPA19\r\n", {QStringLiteral("O arquivo contém linhas em branco.")},
     QStringLiteral("'X2' não é um valor inteiro válido, na linha 3 do arquivo"), QString()},
    {"NonDigitTypeDigit", "PA11\r\nPA12\r\nPA  X\r\n", {},
     QStringLiteral("' ' não é um valor inteiro válido, na linha 3 do arquivo"),
     QStringLiteral("Tipo de identificador de registro inválido.")},
    {"ALineTooShortForItsTypeDigit", "PA11\r\nPA12\r\nPA\r\n", {},
     QStringLiteral("'' não é um valor inteiro válido, na linha 3 do arquivo"),
     QStringLiteral("Tipo de identificador de registro inválido.")},
    {"NonDigitPhaseColumn", "PA11\r\nPA12\r\nXX13\r\nPA 2\r\n",
     {QStringLiteral("Linha de registro de dados cláusula de reajuste do plano (PA13)") + NaoCorresponde},
     QStringLiteral("' ' não é um valor inteiro válido, na linha 4 do arquivo"), QString()},
};

class Parada : public LeituraFixture, public ::testing::WithParamInterface<CasoParada>
{
};

TEST_P(Parada, StopsTheReadingWithAnErrorAfterListingWhatWasFound)
{
    const CasoParada &caso = GetParam();
    try {
        leitura.LerArquivo(1, gravar(caso.conteudo));
        // Not a fatal failure, so the list and the global message below are still compared.
        ADD_FAILURE() << "the reading went on";
    } catch (const MessageError &erro) {
        EXPECT_EQ(erro.message(), caso.erro);
    }
    EXPECT_EQ(erros, caso.antes);
    EXPECT_EQ(UltimaMensagemErro(), caso.ultimaMensagem);
}

INSTANTIATE_TEST_SUITE_P(Leitura, Parada, ::testing::ValuesIn(CasosParada),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(LinhaErroVerificacao, QuotesTheTextWithItsQuotesDoubled)
{
    // Each quote in the text is doubled and the whole is put between quotes, so a text that begins
    // with a quote comes out with three.
    EXPECT_EQ(LinhaErroVerificacao(QStringLiteral("'X2' não é")),
              QStringLiteral("Não foi possivel realizar a verificação, pois ocorreu o seguinte erro: '''X2'' não é'"));
}

} // namespace
