/*
 * Checks the rules and reference data the registry rests on: CNPJ check digits, the format of
 * speciality codes, code matching, lookup tables, phase control and municipalities. The first
 * three tests need no database, only values or a data set built in memory. The others run on the
 * fixture's connection and expect the row counts of the delivered tables.
 */
#include "CodigosExistentes.h"
#include "RegistroFixture.h"
#include "UDmMunicipio.h"
#include "UdmControle.h"
#include "ValidaCPFeCGC.h"

TEST(ValidarCNPJ, CheckDigitsWithAndWithoutPunctuationAndLetters)
{
    // Fourteen zeros pass because their computed check digits are also zero. Repeated ones and
    // nines fail by the same arithmetic: twelve ones give 8 as the first check digit, not 1.
    const std::pair<const char *, bool> casos[] = {
        {"11222333000181", true},     {"11.222.333/0001-81", true}, {"11222333000182", false},
        {"00000000000000", true},     {"11111111111111", false},    {"99999999999999", false},
        {"12ABC34501DE35", true},     {"12abc34501de35", true},     {"12.ABC.345/01DE-35", true},
        {"1122233300018", false},     {"112223330001811", false},   {"", false},
    };
    for (const auto &[cnpj, valido] : casos)
        EXPECT_EQ(ValidarCNPJ(QString::fromLatin1(cnpj)), valido) << cnpj;
    // With weights 5 4 3 2 9 8 7 6 5 4 3 2 the twelve digits add up to 102. The remainder by 11 is
    // 3, and 11 - 3 gives 8.
    EXPECT_EQ(DigitoVerificador(QStringLiteral("112223330001")), QChar('8'));
}

TEST(CodigoEspecialidade, FiveDigitsWithAPointAfterTheThird)
{
    // The number is padded to five digits, so 6164 becomes 06164 and then 061.64. With six digits
    // the last one is dropped: 123456 gives 123.45.
    EXPECT_EQ(CodigoEspecialidade(6164), QStringLiteral("061.64"));
    EXPECT_EQ(CodigoEspecialidade(5), QStringLiteral("000.05"));
    EXPECT_EQ(CodigoEspecialidade(123456), QStringLiteral("123.45"));
}

// A code asked about as a number is found as the text the table shows for
// it, no more: "05" is not 5.
TEST(CodigosExistentes, NumbersAndTextsMatchAsTheTableShowsItsCodes)
{
    ClientDataSet tabela;
    tabela.addField({.name = QStringLiteral("codigo"), .type = FieldType::String, .size = 20});
    tabela.createDataSet();
    // The last code is the largest 64-bit signed integer, which a conversion through double would
    // round to another number. It shows that numbers are matched digit by digit.
    for (const char *codigo : {"1", "10", "05", "A1", "-3", "9223372036854775807"}) {
        tabela.append();
        tabela.fieldByName(QStringLiteral("codigo")).setValue(QString::fromLatin1(codigo));
        tabela.post();
    }
    tabela.append();
    tabela.post(); // an empty code matches nothing

    CodigosExistentes codigos;
    const std::pair<QVariant, bool> casos[] = {
        {1, true},           {10, true},           {5, false},          {-3, true},
        {qlonglong(9223372036854775807LL), true},  {2, false},          {QStringLiteral("05"), true},
        {QStringLiteral("5"), false},              {QStringLiteral("10"), true},
        {QStringLiteral("A1"), true},              {QStringLiteral("a1"), false},
        {QVariant(), false}, {QStringLiteral(""), false},
    };
    for (const auto &[valor, existe] : casos)
        EXPECT_EQ(codigos.Existe(tabela, QStringLiteral("codigo"), valor), existe) << valor.toString().toStdString();
}

using Referencia = RegistroFixture;

TEST_F(Referencia, LookupTablesLoadWithTheSpecialityCodeAndOrder)
{
    ClientDataSet &esp = lookup->cdsEspecialidade;
    ASSERT_TRUE(esp.isActive());
    esp.first();
    EXPECT_EQ(esp.fieldByName(QStringLiteral("de_especialidade")).asString(), QStringLiteral("Acupuntura"));
    // The derived field holds the formatted code, zero padding and point included.
    EXPECT_EQ(esp.fieldByName(QStringLiteral("CodDescEspecialidade")).asString(), QStringLiteral("061.01"));
    EXPECT_EQ(lookup->cdsSegmentacao.recordCount(), 14);
}

TEST_F(Referencia, PhaseControlReadsWritesAndNamesAMissingPhase)
{
    TdmControle controle(*conexao);
    EXPECT_FALSE(controle.FaseCriticada(1));
    EXPECT_TRUE(controle.MarcarFaseCriticada(1, true));
    EXPECT_TRUE(controle.MarcarArquivoGerado(2, true));
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_CONTROLE WHERE id_tipo_info = 1 AND lg_info_criticar = 'S'")), 1);
    // A second object reads the marks from the table, which shows they were stored and not just
    // kept by the first one.
    TdmControle outra(*conexao);
    EXPECT_TRUE(outra.FaseCriticada(1));
    EXPECT_TRUE(outra.ArquivoGerado(2));
    // The two marks are separate: phase 1 was marked as checked, but its file was not marked as
    // generated.
    EXPECT_FALSE(outra.ArquivoGerado(1));
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());

    // Reading and writing an unknown phase both return false, and each reports it once. No message
    // existed before, so the two counted below come from these calls.
    EXPECT_FALSE(controle.FaseCriticada(4));
    EXPECT_FALSE(controle.MarcarFaseCriticada(4, true));
    ASSERT_EQ(TestPresenter::global().messages().size(), 2);
    EXPECT_EQ(TestPresenter::global().messages().first().text,
              QStringLiteral("A fase 4 não está cadastrada na tabela de controle"));
}

TEST_F(Referencia, MunicipalitiesByCodeAndByState)
{
    TdmMunicipio municipio(*conexao);
    EXPECT_TRUE(municipio.ExisteMunicipio(3550308));
    EXPECT_FALSE(municipio.ExisteMunicipio(1));
    EXPECT_EQ(municipio.UFDoMunicipio(3304557), QStringLiteral("RJ"));
    // An unknown code gives an empty state, not an error.
    EXPECT_EQ(municipio.UFDoMunicipio(1), QString());

    municipio.cdsLkpMunicipios.open();
    const int todos = municipio.cdsLkpMunicipios.recordCount();
    municipio.FiltrarUF(QStringLiteral("AC"));
    EXPECT_EQ(municipio.cdsLkpMunicipios.recordCount(), 22);
    EXPECT_EQ(municipio.cdsLkpMunicipios.fieldByName(QStringLiteral("uf")).displayLabel(), QStringLiteral("UF"));
    // A filter made only of spaces counts as no filter, so the full count taken before filtering
    // comes back.
    municipio.FiltrarUF(QStringLiteral("  "));
    EXPECT_EQ(municipio.cdsLkpMunicipios.recordCount(), todos);
    municipio.cdsUF.open();
    // The 26 states and the Federal District; AC comes first in alphabetical order.
    EXPECT_EQ(municipio.cdsUF.recordCount(), 27);
    EXPECT_EQ(municipio.cdsUF.fieldByName(QStringLiteral("UF")).asString(), QStringLiteral("AC"));
}
