/*
 * Checks with small tables of input and result how TOperadora formats its registration number and
 * CNPJ, and how the version text is put together.
 */
#include "UTOperadora.h"
#include "UVersaoAplicacao.h"

#include <gtest/gtest.h>

TEST(TOperadora, RegistroFormatado)
{
    // The separator follows the fifth character even when nothing comes after it, so "12345" gives
    // "12345-".
    const std::pair<QString, QString> casos[] = {
        {"", ""}, {"   ", ""}, {"123456", "12345-6"}, {"12345", "12345-"},
    };
    for (const auto &[registro, esperado] : casos) {
        TOperadora o;
        o.Registro = registro;
        EXPECT_EQ(o.RegistroFormatado(), esperado) << registro.toStdString();
    }
}

TEST(TOperadora, CNPJFormatado)
{
    // Groups are cut at fixed positions and separators stay when digits run out: "1122233" splits
    // into 11, 222 and 33, then empty groups, giving "11.222.33/-". Blank input gives no
    // separators.
    const std::pair<QString, QString> casos[] = {
        {"", ""}, {"  ", ""}, {"11222333000181", "11.222.333/0001-81"}, {"1122233", "11.222.33/-"},
    };
    for (const auto &[cnpj, esperado] : casos) {
        TOperadora o;
        o.CNPJ = cnpj;
        EXPECT_EQ(o.CNPJFormatado(), esperado) << cnpj.toStdString();
    }
}

TEST(VersaoAplicacao, JoinsMajorMinorAndReleaseOfTheCompiledVersion)
{
    // The fourth number is left out of the text.
    EXPECT_EQ(VersaoAplicacao(1, 1, 5, 0), QStringLiteral("1.1.5"));
    EXPECT_EQ(VersaoAplicacao(2, 0, 13, 7), QStringLiteral("2.0.13"));
    EXPECT_EQ(VersaoAplicacao(), QStringLiteral("1.1.5"));
}
