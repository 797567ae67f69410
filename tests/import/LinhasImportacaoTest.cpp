#include "LinhasImportacao.h"

#include <gtest/gtest.h>

namespace {

QByteArray LinhaNumerada(int numero)
{
    QByteArray linha = QByteArray::number(numero).rightJustified(8, '0');
    return linha + QByteArray(LinhasImportacao::TamanhoLinha - linha.size(), 'x');
}

} // namespace

TEST(LinhasImportacao, KeepsEveryLineInOrderAcrossItsBlocksWithItsPlan)
{
    // Ten thousand full lines fill more than one of the store's blocks.
    LinhasImportacao linhas;
    constexpr int Total = 10000;
    for (int n = 1; n <= Total; ++n)
        linhas.append(LinhaNumerada(n));
    ASSERT_EQ(linhas.recordCount(), Total);

    int n = 0;
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        ++n;
        ASSERT_EQ(linhas.recNo(), n);
        ASSERT_EQ(linhas.linha(), QString::fromLatin1(LinhaNumerada(n)));
        linhas.setIdPlanoAntigo(n % 7);
    }
    EXPECT_EQ(n, Total);

    linhas.setRecNo(6990);
    EXPECT_EQ(linhas.linha().left(8), QStringLiteral("00006990"));
    EXPECT_EQ(linhas.idPlanoAntigo(), 6990 % 7);
}

TEST(LinhasImportacao, DecodesWindows1252AndCutsLongLines)
{
    LinhasImportacao linhas;
    linhas.append(QByteArray("PA12\x80 a\xe7\xe3o"));
    linhas.append(QByteArray(200, 'y'));
    linhas.append(QByteArray());

    linhas.first();
    EXPECT_EQ(linhas.linha(), QStringLiteral("PA12€ ação"));
    linhas.next();
    EXPECT_EQ(linhas.linha(), QString(LinhasImportacao::TamanhoLinha, QLatin1Char('y')));
    linhas.next();
    EXPECT_EQ(linhas.linha(), QString());
    EXPECT_FALSE(linhas.eof());
}

TEST(LinhasImportacao, PastTheLastLineTheLastStaysCurrentAsInATable)
{
    LinhasImportacao linhas;
    linhas.first();
    EXPECT_TRUE(linhas.eof());
    EXPECT_EQ(linhas.recNo(), 0);
    EXPECT_EQ(linhas.linha(), QString());

    linhas.append("um");
    linhas.append("dois");
    linhas.last();
    linhas.setIdPlanoAntigo(4);
    linhas.next();
    EXPECT_TRUE(linhas.eof());
    EXPECT_EQ(linhas.recNo(), 2);
    EXPECT_EQ(linhas.linha(), QStringLiteral("dois"));
    EXPECT_EQ(linhas.idPlanoAntigo(), 4);

    linhas.setRecNo(1);
    EXPECT_FALSE(linhas.eof());
    EXPECT_EQ(linhas.linha(), QStringLiteral("um"));

    linhas.clear();
    EXPECT_EQ(linhas.recordCount(), 0);
    linhas.first();
    EXPECT_TRUE(linhas.eof());
}
