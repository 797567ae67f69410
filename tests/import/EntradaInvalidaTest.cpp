/*
 * Feeds the phase 1 reader files that are empty, damaged, impossible to open or changed during the
 * reading, and compares the complete list of error lines. Each table row pairs a function that
 * makes the input and returns its path with one that builds the expected messages; the
 * parameterized test runs the first before it starts the reading. Rows that disturb a file hook
 * the reader's progress callback, so the change lands at a known line. Two separate tests cover an
 * over-long line and a file without read permission.
 */
#include "LeitorLinhas.h"
#include "LeituraFixture.h"
#include "text/Windows1252.h"

#include <QDir>
#include <functional>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using Preparar = std::function<QString(const TempDir &, LeituraImportacao &)>;

// The reader is passed to preparar because some rows must install a callback before the reading
// starts. The expected lines come from a function, so they are built when the test runs and not
// while the table is initialized.
struct CasoEntrada
{
    const char *nome;
    Preparar preparar;
    std::function<QStringList()> esperadas;
};

void PrintTo(const CasoEntrada &caso, std::ostream *saida)
{
    *saida << caso.nome;
}

QString escrever(const TempDir &dir, const QByteArray &conteudo)
{
    return dir.write(QStringLiteral("arquivo.dux"), conteudo);
}

QByteArray valido()
{
    return Fase1Completo().conteudo();
}

int linhasValido()
{
    return Fase1Completo().linhas().size();
}

// The valid file with one byte replaced at a line and column.
QByteArray comByte(int linha, int coluna, char byte)
{
    QList<QByteArray> linhas = valido().split('\n');
    linhas[linha - 1][coluna - 1] = byte;
    return linhas.join('\n');
}

// At the second line read, the test does something to the file.
Preparar aoLerSegundaLinha(const QByteArray &conteudo, std::function<void(const QString &)> acao)
{
    return [conteudo, acao](const TempDir &dir, LeituraImportacao &leitura) {
        const QString caminho = escrever(dir, conteudo);
        leitura.ProgressoLeitura = [caminho, acao](int linhas) {
            if (linhas == 2)
                acao(caminho);
        };
        return caminho;
    };
}

void acrescentar(const QString &caminho)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("PA17\r\n");
}

// A file of several buffers of 152-byte lines.
QByteArray grande()
{
    ArquivoDux arquivo(1);
    arquivo.plano({.codigo = QStringLiteral("P1")});
    // The last field starts at column 29 and is 122 wide, so it ends at column 150; CR and LF make
    // it 152 bytes.
    for (int i = 0; i < 1000; ++i)
        arquivo.linha(LinhaDux(QStringLiteral("PA17")).numero(20, 2, 0).numero(22, 2, 99).numero(24, 5, 0).texto(29, 122, QString()));
    return arquivo.conteudo();
}

QString abrir()
{
    return QStringLiteral("Não foi possível abrir o arquivo para importação.");
}

// In BinaryFile the explicit length 16 keeps the NUL bytes, where a C string would end; the 'NG'
// of its message is columns 3 and 4 of the first line. Windows-1252 has no character at 0x81 but
// has one at 0x80, so only the first is an error. RemovedWhileRead still counts all the lines,
// because an open file stays readable after its name is gone.
const CasoEntrada CasosEntrada[] = {
    {"ZeroBytes", [](const TempDir &d, LeituraImportacao &) { return escrever(d, QByteArray()); },
     [] { return QStringList{QStringLiteral("Arquivo sem a linha Header"), QStringLiteral("Arquivo sem a linha Trailler")}; }},
    {"BinaryFile",
     [](const TempDir &d, LeituraImportacao &) { return escrever(d, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
     [] { return QStringList{LinhaErroVerificacao(QStringLiteral("'NG' não é um valor inteiro válido, na linha 1 do arquivo"))}; }},
    {"NulByte", [](const TempDir &d, LeituraImportacao &) { return escrever(d, comByte(3, 30, '\0')); },
     [] { return QStringList{QStringLiteral("A linha 3 do arquivo contém um caractere inválido na coluna 30.")}; }},
    {"ByteWindows1252LeavesUndefined", [](const TempDir &d, LeituraImportacao &) { return escrever(d, comByte(2, 40, '\x81')); },
     [] { return QStringList{QStringLiteral("A linha 2 do arquivo contém um caractere inválido na coluna 40.")}; }},
    {"DefinedHighBytesAreText", [](const TempDir &d, LeituraImportacao &) { return escrever(d, comByte(2, 40, '\x80')); },
     [] { return QStringList(); }},
    {"LfLineEnds", [](const TempDir &d, LeituraImportacao &) { return escrever(d, valido().replace("\r\n", "\n")); },
     [] { return QStringList(); }},
    {"NoFinalLineEnd", [](const TempDir &d, LeituraImportacao &) { return escrever(d, valido().chopped(2)); },
     [] { return QStringList(); }},
    {"AFolder",
     [](const TempDir &d, LeituraImportacao &) {
         QDir(d.path()).mkdir(QStringLiteral("pasta.dux"));
         return d.file(QStringLiteral("pasta.dux"));
     },
     [] { return QStringList{abrir()}; }},
    {"AMissingFile", [](const TempDir &d, LeituraImportacao &) { return d.file(QStringLiteral("nenhum.dux")); },
     [] { return QStringList{abrir()}; }},
    {"RemovedWhileRead", aoLerSegundaLinha(valido(), [](const QString &c) { QFile::remove(c); }),
     [] { return QStringList{QStringLiteral("O arquivo deixou de existir enquanto era lido (linhas lidas: %1).").arg(linhasValido())}; }},
    {"GrowsWhileRead", aoLerSegundaLinha(valido(), acrescentar),
     [] { return QStringList{QStringLiteral("O arquivo foi alterado enquanto era lido (linhas lidas: %1).").arg(linhasValido())}; }},
    {"ReplacedWhileRead",
     aoLerSegundaLinha(valido(),
                       [](const QString &c) {
                           QFile::remove(c);
                           QFile f(c);
                           ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                           // The new file holds the same bytes, so neither size nor content can
                           // tell it from the old one.
                           f.write(valido());
                       }),
     [] { return QStringList{QStringLiteral("O arquivo foi alterado enquanto era lido (linhas lidas: %1).").arg(linhasValido())}; }},
    {"CutShortWhileReadStopsAtTheEndOfTheBuffer",
     aoLerSegundaLinha(grande(), [](const QString &c) { QFile::resize(c, 10); }),
     [] {
         // Only lines whose LF lies in the first block count: the cut comes after that block was
         // read, so a line split by the end of the block is left out.
         return QStringList{QStringLiteral("O arquivo foi alterado enquanto era lido (linhas lidas: %1).")
                                .arg(grande().left(LeitorLinhas::TamanhoBloco).count('\n'))};
     }},
};

class EntradaInvalida : public LeituraFixture, public ::testing::WithParamInterface<CasoEntrada>
{
};

TEST_P(EntradaInvalida, GetsOneClearLine)
{
    const QString arquivo = GetParam().preparar(dir, leitura);
    // The whole list is compared, so a second message caused by the first problem would fail the
    // test too.
    EXPECT_EQ(verificar(1, arquivo), GetParam().esperadas());
}

INSTANTIATE_TEST_SUITE_P(Leitura, EntradaInvalida, ::testing::ValuesIn(CasosEntrada),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(LeituraFixture, ATenMegabyteLineIsKeptCutTo150)
{
    ArquivoDux arquivo(1);
    arquivo.plano({.codigo = QStringLiteral("P1")});
    const QString caminho = dir.file(QStringLiteral("longa.dux"));
    {
        // The inner scope closes the file, so its buffered bytes are written out before the
        // reading starts.
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QStringList linhas = arquivo.linhas();
        f.write(Windows1252::encode(linhas[0] + QStringLiteral("\r\n") + linhas[1]));
        const QByteArray bloco(1024 * 1024, 'x');
        for (int i = 0; i < 10; ++i)
            f.write(bloco);
        // The empty first string supplies the line end that closes the long line before the
        // trailer.
        f.write(Windows1252::encodeLines({QString(), linhas[2]}));
    }

    EXPECT_EQ(verificar(1, caminho), QStringList());
    const QStringList guardadas = linhasGuardadas();
    ASSERT_EQ(guardadas.size(), 3);
    // 150 more characters fill the cut line whatever the length of the plan line.
    EXPECT_EQ(guardadas[1], (arquivo.linhas()[1] + QString(150, QLatin1Char('x'))).left(150));
}

TEST_F(LeituraFixture, AFileWithoutReadPermissionCannotBeOpened)
{
    const QString caminho = gravar(valido());
    // Others keep read and search rights on the folder, so the unprivileged user reaches the file
    // and it is the file's own empty permissions that refuse the opening.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(caminho, QFileDevice::Permissions());
    // Starts as true so that a thread leaving early at its ASSERT also fails the check after the
    // join.
    bool lido = true;
    // Root reads anything: the reading runs on a thread of its own that
    // gives the privilege up for itself alone (the raw call, unlike the C
    // library's, changes only the calling thread).
    std::thread leitor([&] {
        if (::geteuid() == 0) {
            ASSERT_EQ(::syscall(SYS_setresuid, -1, 65534, -1), 0);
        }
        lido = leitura.LerArquivo(1, caminho);
    });
    leitor.join();
    EXPECT_FALSE(lido);
    EXPECT_EQ(erros, QStringList{abrir()});
}

} // namespace
