/*
 * Checks the builder the import tests rest on: fields landing on their 1-based columns, long texts
 * cut and numbered, the check digits of a CNPJ and the encoding of the written bytes.
 */
#include "ArquivoDux.h"

#include <gtest/gtest.h>

namespace {

TEST(ArquivoDux, CnpjCheckDigitsAreComputed)
{
    EXPECT_EQ(CnpjComDigitos(QStringLiteral("112223330001")), QStringLiteral("11222333000181"));
}

TEST(ArquivoDux, FieldsLandOnTheirColumns)
{
    const QString linha = LinhaDux(QStringLiteral("PA17")).numero(20, 2, 18).numero(22, 2, 99).numero(24, 5, 1250).linha();
    EXPECT_EQ(linha, QStringLiteral("PA17               189901250"));
    EXPECT_THROW(LinhaDux(QStringLiteral("PA12")).texto(14, 2, QStringLiteral("ABC")), std::invalid_argument);
}

TEST(ArquivoDux, TextsAreCutIn100CharacterPiecesNumberedThroughTheRun)
{
    ArquivoDux arquivo(1);
    arquivo.operadora(QStringLiteral("654321"), QStringLiteral("11222333000181"));
    arquivo.clausula(QStringLiteral("PA14"), 1, 2, QString(100, QLatin1Char('a')) + QStringLiteral("b"))
        .clausula(QStringLiteral("PA14"), 2, 1, QStringLiteral("c"));
    const QStringList linhas = arquivo.linhas();
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[0], QStringLiteral("PA1165432111222333000181"));
    EXPECT_EQ(linhas[1], QStringLiteral("PA14         0000012001") + QString(100, QLatin1Char('a')));
    // The text begins at column 24 and takes 100, so a full line has 123 characters and a short
    // piece is padded to that. The second clause starts at 003 because numbering runs on from 002.
    EXPECT_EQ(linhas[2], QStringLiteral("PA14         0000012002b").leftJustified(123));
    EXPECT_EQ(linhas[3], QStringLiteral("PA14         0000021003c").leftJustified(123));
    EXPECT_EQ(linhas[4], QStringLiteral("PA19000000000000000000000000003") + QString(27, QLatin1Char('0')));
    EXPECT_EQ(arquivo.conteudo().count("\r\n"), 5);
}

TEST(ArquivoDux, TextIsWrittenInWindows1252)
{
    ArquivoDux arquivo(2);
    arquivo.planoReferencia(1, QStringLiteral("P1"), QStringLiteral("Ação €"));
    // The euro sign tells Windows-1252 from Latin-1, which has no code for it; here it must become
    // byte 0x80.
    EXPECT_TRUE(arquivo.conteudo().contains("A\xE7\xE3o \x80"));
}

} // namespace
