/*
 * Tests the store that keeps an import's lines as places in the file and reads their text again
 * when asked. Ler joins the two halves: a line reader finds each line, and the store, opened on
 * the same file, receives its position and bytes. The tests then move the current line as in a
 * table and compare the decoded text, the plan id kept for each line and the behaviour at the end.
 * The last one alters the file between the reading and the later access.
 */
#include "ErroLeituraArquivo.h"
#include "LeitorLinhas.h"
#include "LinhasImportacao.h"
#include "TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A line longer than the store keeps, numbered at its start.
QByteArray LinhaNumerada(int numero)
{
    QByteArray linha = QByteArray::number(numero).rightJustified(8, '0');
    // The padding brings each line to 30 characters over the limit, so a comparison also shows
    // where it was cut.
    return linha + QByteArray(LinhasImportacao::TamanhoLinha + 30 - linha.size(), 'x');
}

// Fills the store from the file as the import's reading does.
void Ler(LinhasImportacao &linhas, const QString &caminho)
{
    LeitorLinhas leitor(caminho, LinhasImportacao::TamanhoLinha);
    ASSERT_TRUE(leitor.abrir());
    // The store opens the file itself, since it has to go back to it after the reader is gone.
    ASSERT_TRUE(linhas.abrir(caminho));
    LinhaArquivo linha;
    while (leitor.proxima(linha))
        linhas.append(linha.posicao, linha.bytes);
}

void Sobrescrever(const QString &caminho, qint64 posicao, const QByteArray &bytes)
{
    // ReadWrite keeps the existing content. WriteOnly alone would truncate the file before the
    // seek.
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
    ASSERT_TRUE(arquivo.seek(posicao));
    ASSERT_EQ(arquivo.write(bytes), bytes.size());
}

} // namespace

TEST(LinhasImportacao, KeepsEveryLineInOrderAcrossTheFileWithItsPlan)
{
    // Ten thousand long lines, ended by CR LF, span several of the windows
    // the store reads the file through.
    TempDir dir;
    constexpr int Total = 10000;
    QByteArray conteudo;
    for (int n = 1; n <= Total; ++n)
        conteudo += LinhaNumerada(n) + "\r\n";
    LinhasImportacao linhas;
    Ler(linhas, dir.write(QStringLiteral("longo.dux"), conteudo));
    ASSERT_EQ(linhas.recordCount(), Total);

    int n = 0;
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        ++n;
        ASSERT_EQ(linhas.recNo(), n);
        ASSERT_EQ(linhas.linha(), QString::fromLatin1(LinhaNumerada(n).left(LinhasImportacao::TamanhoLinha)));
        linhas.setIdPlanoAntigo(n % 7);
    }
    EXPECT_EQ(n, Total);

    // Backwards, across a window's start.
    linhas.setRecNo(6990);
    EXPECT_EQ(linhas.linha().left(8), QStringLiteral("00006990"));
    EXPECT_EQ(linhas.idPlanoAntigo(), 6990 % 7);
    linhas.setRecNo(2);
    EXPECT_EQ(linhas.linha().left(8), QStringLiteral("00000002"));
}

TEST(LinhasImportacao, DecodesWindows1252AndCutsLongLines)
{
    TempDir dir;
    LinhasImportacao linhas;
    // The three lines end in CR LF, LF and a lone CR, and none of these bytes may stay in the
    // text. Byte 0x80 is the euro sign in Windows-1252, unlike in Latin-1.
    Ler(linhas, dir.write(QStringLiteral("a.dux"), QByteArray("PA12\x80 a\xe7\xe3o\r\n") + QByteArray(200, 'y')
                                                       + "\nz\r"));

    linhas.first();
    EXPECT_EQ(linhas.linha(), QStringLiteral("PA12€ ação"));
    linhas.next();
    EXPECT_EQ(linhas.linha(), QString(LinhasImportacao::TamanhoLinha, QLatin1Char('y')));
    linhas.next();
    EXPECT_EQ(linhas.linha(), QStringLiteral("z"));
    // Standing on the last line is not yet the end; only a further next() sets eof.
    EXPECT_FALSE(linhas.eof());
}

TEST(LinhasImportacao, PastTheLastLineTheLastStaysCurrentAsInATable)
{
    TempDir dir;
    LinhasImportacao linhas;
    // A store that was never opened answers as an empty table: at the end, record 0, empty text.
    linhas.first();
    EXPECT_TRUE(linhas.eof());
    EXPECT_EQ(linhas.recNo(), 0);
    EXPECT_EQ(linhas.linha(), QString());

    Ler(linhas, dir.write(QStringLiteral("b.dux"), "um\ndois\n"));
    linhas.last();
    linhas.setIdPlanoAntigo(4);
    // Going past the end sets eof but leaves record 2 current, so its text and plan id can still
    // be read.
    linhas.next();
    EXPECT_TRUE(linhas.eof());
    EXPECT_EQ(linhas.recNo(), 2);
    EXPECT_EQ(linhas.linha(), QStringLiteral("dois"));
    EXPECT_EQ(linhas.idPlanoAntigo(), 4);

    // Choosing a record by number clears eof.
    linhas.setRecNo(1);
    EXPECT_FALSE(linhas.eof());
    EXPECT_EQ(linhas.linha(), QStringLiteral("um"));

    linhas.clear();
    EXPECT_EQ(linhas.recordCount(), 0);
    linhas.first();
    EXPECT_TRUE(linhas.eof());
}

TEST(LinhasImportacao, ALineChangedInTheFileAfterItWasReadIsRefused)
{
    TempDir dir;
    const QString caminho = dir.write(QStringLiteral("c.dux"), "PA11 um\nPA12 dois\nPA13 tres\n");
    LinhasImportacao linhas;
    Ler(linhas, caminho);

    // The same size, one byte different, beyond the part of the file read so far.
    Sobrescrever(caminho, 13, "D");
    linhas.first();
    EXPECT_EQ(linhas.linha(), QStringLiteral("PA11 um"));
    linhas.next();
    try {
        // Moving to the line does not fail; the comparison is made when its text is asked for.
        linhas.linha();
        FAIL() << "a changed line was taken";
    } catch (const ErroLeituraArquivo &erro) {
        EXPECT_EQ(erro.message(),
                  QStringLiteral("O arquivo foi alterado durante a importação: a linha 2 não é mais a que foi lida."));
    }

    // A file cut short loses its last line; the lines before it still read.
    LinhasImportacao cortadas;
    Ler(cortadas, caminho);
    ASSERT_TRUE(QFile::resize(caminho, 22));
    cortadas.last();
    EXPECT_THROW(cortadas.linha(), ErroLeituraArquivo);
    cortadas.first();
    EXPECT_EQ(cortadas.linha(), QStringLiteral("PA11 um"));
}
