/*
 * Checks what the reading reports about the first and last records of an import file: the header's
 * kind, phase and operator, and the trailer's counts by record type. Each case builds a file, has
 * it read into the data set, discards the reading's own messages and runs just one check on the
 * stored lines. The messages must match in text and order, and the check's return value must say
 * whether it reported anything. Header cases are listed by hand, while the trailer's are partly
 * generated, one for each count of each phase.
 */
#include "LeituraFixture.h"

#include "UTOperadora.h"

#include <functional>

namespace {

QString registro()
{
    return Operadora()->Registro;
}

QString cnpj()
{
    return Operadora()->CNPJ;
}

struct CasoVerificacao
{
    std::string nome;
    int fase;
    // A function rather than a ready file, because the builders use Operadora(), which is to be
    // asked when the test runs and not when the cases are registered.
    std::function<ArquivoDux()> arquivo;
    // Empty when the check must accept the file and return false.
    QStringList esperadas;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const CasoVerificacao &caso, std::ostream *saida)
{
    *saida << caso.nome;
}

// The header or trailer check alone, on whatever the reading stored.
class Verificacao : public LeituraFixture, public ::testing::WithParamInterface<CasoVerificacao>
{
protected:
    // Some of the files are faulty enough for the reading itself to stop with MessageError. That
    // is accepted here, since the check is to work on the lines stored up to then, and the list is
    // emptied so that the reading's messages do not mix with those of the check.
    void ler()
    {
        const CasoVerificacao &caso = GetParam();
        try {
            leitura.LerArquivo(caso.fase, gravar(caso.arquivo().conteudo()));
        } catch (const MessageError &) {
        }
        erros.clear();
    }
};

class Header : public Verificacao
{
};

TEST_P(Header, ReportsEachFieldThatDoesNotMatch)
{
    ler();
    const bool relatou = leitura.CriticarHeader(GetParam().fase, *Operadora());
    EXPECT_EQ(erros, GetParam().esperadas);
    EXPECT_EQ(relatou, !GetParam().esperadas.isEmpty());
}

// Replaces the whole header line and keeps one plan after it. The cases show the layout: columns
// 1-2 hold the file kind, 3 the phase, 4 the record type, 5-10 the registration and 11-24 the
// CNPJ. So "PA11" followed by the registration alone ends at column 10 and gives only the message
// for a CNPJ that was not informed.
ArquivoDux comHeader(const QString &linha)
{
    return ArquivoDux(1).header(linha).plano({.codigo = QStringLiteral("P1")});
}

INSTANTIATE_TEST_SUITE_P(
    Leitura, Header,
    ::testing::Values(
        CasoVerificacao{"Valid", 1, [] { return Fase1Completo(); }, {}},
        CasoVerificacao{"Missing", 1, [] { return ArquivoDux(1).semHeader().plano({.codigo = QStringLiteral("P1")}); },
                        {QStringLiteral("Arquivo sem a linha Header")}},
        CasoVerificacao{"TwoHeaders", 1,
                        [] { return ArquivoDux(1).linha(ArquivoDux(1).linhas().first()).plano({.codigo = QStringLiteral("P1")}); },
                        {QStringLiteral("Arquivo com mais de uma linha Header")}},
        CasoVerificacao{"FileKind", 1, [] { return comHeader(QStringLiteral("XA11") + registro() + cnpj()); },
                        {QStringLiteral("Identificação do Tipo de Arquivo inválida")}},
        CasoVerificacao{"PhaseOfAnotherFile", 1, [] { return comHeader(QStringLiteral("PA21") + registro() + cnpj()); },
                        {QStringLiteral("Identificação do Tipo de Informações inválida")}},
        CasoVerificacao{"FirstLineIsNotTheHeader", 1,
                        [] {
                            // The header is still in the file, once, so neither the missing nor
                            // the repeated header is reported. The check reads the first line, a
                            // plan, as if it were the header: its record type is wrong and its
                            // plan data stand in the columns of the registration and the CNPJ,
                            // hence three messages.
                            const QString header = ArquivoDux(1).linhas().first();
                            return ArquivoDux(1).semHeader().plano({.codigo = QStringLiteral("P1")}).linha(header);
                        },
                        {QStringLiteral("Identificação do Tipo de Registro inválida"),
                         QStringLiteral("Número do Registro da Operadora não confere"),
                         QStringLiteral("CNPJ da Operadora não confere")}},
        CasoVerificacao{"AnotherRegistration", 1, [] { return comHeader(QStringLiteral("PA11654321") + cnpj()); },
                        {QStringLiteral("Número do Registro da Operadora não confere")}},
        CasoVerificacao{"BlankRegistrationDoesNotMatch", 1, [] { return comHeader(QStringLiteral("PA11      ") + cnpj()); },
                        {QStringLiteral("Número do Registro da Operadora não confere")}},
        CasoVerificacao{"ShortRegistration", 1, [] { return comHeader(QStringLiteral("PA11") + registro().left(3)); },
                        {QStringLiteral("Número do Registro da Operadora não confere"),
                         QStringLiteral("CNPJ da Operadora não informado")}},
        CasoVerificacao{"LineEndsBeforeColumn5", 1, [] { return comHeader(QStringLiteral("PA11")); },
                        {QStringLiteral("Número do Registro da Operadora não informado"),
                         QStringLiteral("CNPJ da Operadora não informado")}},
        CasoVerificacao{"LineEndsBeforeColumn11", 1, [] { return comHeader(QStringLiteral("PA11") + registro()); },
                        {QStringLiteral("CNPJ da Operadora não informado")}},
        CasoVerificacao{"ShortCnpj", 1, [] { return comHeader(QStringLiteral("PA11") + registro() + cnpj().left(13)); },
                        {QStringLiteral("CNPJ da Operadora não confere")}},
        CasoVerificacao{"AnotherCnpj", 1,
                        [] { return comHeader(QStringLiteral("PA11") + registro() + CnpjComDigitos(QStringLiteral("111111110001"))); },
                        {QStringLiteral("CNPJ da Operadora não confere")}},
        CasoVerificacao{"ColumnsAfter24AreNotRead", 3,
                        [] { return ArquivoDux(3).header(QStringLiteral("PA31") + registro() + cnpj() + QStringLiteral("xyz")); },
                        {}}),
    [](const auto &info) { return info.param.nome; });

class Trailler : public Verificacao
{
};

TEST_P(Trailler, ReportsItsCountsInTheOrderOfTheRecord)
{
    ler();
    const bool relatou = leitura.CriticarTrailler(GetParam().fase);
    EXPECT_EQ(erros, GetParam().esperadas);
    EXPECT_EQ(relatou, !GetParam().esperadas.isEmpty());
    // With or without messages, the check must leave the data set at its first record.
    EXPECT_EQ(dm.cdsImportacao.recNo(), 1);
}

// The blank after the opening quote belongs to the message: digit 3 gives tipo " 3".
QString naoConfere(int digito)
{
    return QStringLiteral("Quantidade de registros tipo \" %1\" não confere com a informada.").arg(digito);
}

// Unlike a count that does not match, a count that is not a number is expected in the form
// LinhaErroVerificacao gives it, and no message follows it.
QString valorInvalido(const QString &tipo)
{
    return LinhaErroVerificacao(QStringLiteral("Linha de Trailler - Quantidade de registro do tipo %1 com valor inválido").arg(tipo));
}

// Phase 3 has one establishment and one link, so both its counts are 1. The handwritten trailers
// below rely on this: after "PA39" come two fields of nine columns, 5-13 and 14-22, each holding
// 1.
ArquivoDux completo(int fase)
{
    if (fase == 1)
        return Fase1Completo();
    if (fase == 2)
        return Fase2Completo();
    return ArquivoDux(3)
        .estabelecimento({.cnpj = CnpjComDigitos(QStringLiteral("123456780001"))})
        .vinculo(QStringLiteral("P1"), CnpjComDigitos(QStringLiteral("123456780001")));
}

std::vector<CasoVerificacao> casosTrailler()
{
    std::vector<CasoVerificacao> casos{
        {"Valid", 1, [] { return Fase1Completo(); }, {}},
        {"Missing", 1, [] { return Fase1Completo().semTrailler(); }, {QStringLiteral("Arquivo sem a linha Trailler")}},
        {"APhase2FileEndingInADiagnosisHasNoTrailer", 2, [] { return Fase2Completo().semTrailler(); },
         {QStringLiteral("Arquivo sem a linha Trailler")}},
        {"TwoTrailers", 3, [] { return completo(3).linha(completo(3).linhas().last()); },
         {QStringLiteral("Arquivo com mais de uma linha Trailler")}},
        {"PhaseOfAnotherFile", 1,
         [] {
             // Only the first four characters change; the counts stay those of the phase 1 file,
             // so the phase is the one thing left to report.
             ArquivoDux a = Fase1Completo();
             return a.trailler(QStringLiteral("PA39") + a.linhas().last().mid(4));
         },
         {QStringLiteral("Identificação do Tipo de Informações inválida")}},
        {"CountsWithLeadingBlanksAreRead", 3,
         [] { return completo(3).trailler(QStringLiteral("PA39        1        1")); }, {}},
        {"Phase3ReadsNoCountAfterColumn22", 3,
         [] { return completo(3).trailler(QStringLiteral("PA39000000001000000001ABCDEFGHI")); }, {}},
        {"MismatchesComeInRecordOrder", 2, [] { return Fase2Completo().quantidade(8, 5).quantidade(3, 0); },
         {naoConfere(3), naoConfere(8)}},
        {"ANonNumericCountEndsTheCheck", 2,
         [] { return Fase2Completo().quantidade(5, 9).trailler(QStringLiteral("PA20ABC000001")); },
         {valorInvalido(QStringLiteral("PA22"))}},
        {"ANonNumericCountAfterMismatches", 1,
         [] {
             // Counts are nine columns wide from index 4, beginning with digit 2, so index 22 (4 +
             // 2 * 9) is the count of digit 4, PA14. The wrong count of digit 2 comes before it
             // and is still reported.
             ArquivoDux a = Fase1Completo().quantidade(2, 9);
             QString t = a.linhas().last();
             return a.trailler(t.replace(22, 9, QStringLiteral("00000001X")));
         },
         {naoConfere(2), valorInvalido(QStringLiteral("PA14"))}},
        {"ATrailerEndingBeforeItsCounts", 1, [] { return Fase1Completo().trailler(QStringLiteral("PA19")); },
         {valorInvalido(QStringLiteral("PA12"))}},
    };
    // Sets one count at a time to 99, which none of the files reaches, so a check that skips a
    // digit or reads the wrong columns fails under that digit's name. Digits run from 2 to 7, 8
    // and 3 in phases 1, 2 and 3, which makes 15 cases. The lambda copies fase and digito because
    // it runs long after the loop has ended.
    for (int fase = 1; fase <= 3; ++fase) {
        const int ultimo = fase == 3 ? 3 : fase == 2 ? 8 : 7;
        for (int digito = 2; digito <= ultimo; ++digito)
            casos.push_back({"Phase" + std::to_string(fase) + "CountOfDigit" + std::to_string(digito), fase,
                             [fase, digito] { return completo(fase).quantidade(digito, 99); }, {naoConfere(digito)}});
    }
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Leitura, Trailler, ::testing::ValuesIn(casosTrailler()),
                         [](const auto &info) { return info.param.nome; });

// The last error message holds the plain text, without the form that LinhaErroVerificacao gives
// the same message in the error list.
TEST_F(LeituraFixture, ANonNumericTrailerCountIsKeptAsTheLastErrorMessage)
{
    leitura.LerArquivo(2, gravar(Fase2Completo().trailler(QStringLiteral("PA20ABC000001")).conteudo()));
    leitura.CriticarTrailler(2);
    EXPECT_EQ(UltimaMensagemErro(), QStringLiteral("Linha de Trailler - Quantidade de registro do tipo PA22 com valor inválido"));
}

} // namespace
