#include "ArquivoDux.h"
#include "TempDir.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/prctl.h>
#include <unistd.h>

// duno-cli importar on a copy of the delivered database named with --banco.

namespace {

struct Execucao
{
    int saida; // -1 when the program did not end by itself
    QString saidaPadrao;
    QString erros;
};

// Runs without an administrator's right to ignore file permissions, so that
// an unreadable file is refused even when the tests run as root.
void semPrivilegio()
{
    if (geteuid() == 0) {
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
}

class DunoCliImportar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        banco = dir.file(QStringLiteral("duno.mdb"));
        ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), banco));
        QFile::setPermissions(banco, QFile::ReadOwner | QFile::WriteOwner);
        const QStringList operadora = consultar(QStringLiteral("select nr_reg_oper, cd_cnpj_oper from TB_OPERADORA"));
        ASSERT_EQ(operadora.size(), 1);
        registro = operadora.first().section(QLatin1Char('|'), 0, 0);
        cnpj = operadora.first().section(QLatin1Char('|'), 1, 1);
    }

    Execucao importar(const QStringList &argumentos, bool sim = true, bool privilegios = true)
    {
        QStringList completos{QStringLiteral("--banco"), banco};
        if (sim)
            completos.prepend(QStringLiteral("--sim"));
        QProcess p;
        if (!privilegios)
            p.setChildProcessModifier(semPrivilegio);
        p.start(QStringLiteral(DUNO_CLI), completos + QStringList{QStringLiteral("importar")} + argumentos);
        p.waitForFinished(-1);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Each row of the SELECT as its columns joined by "|".
    QStringList consultar(const QString &sql)
    {
        QStringList linhas;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("leitura-teste"));
            db.setDatabaseName(banco);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            while (q.next()) {
                QStringList valores;
                for (int i = 0; i < q.record().count(); ++i)
                    valores << q.value(i).toString();
                linhas << valores.join(QLatin1Char('|'));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("leitura-teste"));
        return linhas;
    }

    // What an import may change: the registry's rows and the phase flags.
    QStringList estadoBanco()
    {
        QStringList estado;
        for (const char *tabela : {"TB_PLANO_ANTIGO", "TB_CLAUSULA_IMPAC_FINANC", "TB_FAIXA_ETARIA",
                                   "TB_CLAUSULA_COBERTURA_ASSISTENCIAL", "TB_CLAUSULA_EXCLUSAO",
                                   "TB_EXCLUSAO_COBERTURA", "TB_ESTAB_SAUDE", "RL_PLANO_ESTAB_SAUDE"})
            estado << consultar(QStringLiteral("select '%1', count(*) from %1").arg(QLatin1String(tabela)));
        return estado + consultar(QStringLiteral("select * from TB_CONTROLE order by 1"));
    }

    ArquivoDux arquivo(int fase) const
    {
        ArquivoDux dux(fase);
        dux.operadora(registro, cnpj);
        return dux;
    }

    // A valid phase-1 file of one plan.
    ArquivoDux fase1() const
    {
        ArquivoDux dux = arquivo(1);
        dux.plano({.codigo = QStringLiteral("P1"), .nome = QStringLiteral("Plano Um"), .modalidade = 1})
            .clausulaReajuste(1, 1, 2, QStringLiteral("Reajuste anual pelo índice"))
            .clausula(QStringLiteral("PA14"), 1, 1, QStringLiteral("Carência de 180 dias"))
            .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão unilateral"))
            .clausula(QStringLiteral("PA16"), 1, 1, QStringLiteral("Faixas com percentuais"))
            .faixaEtaria(0, 17, 0)
            .faixaEtaria(18, 99, 3000);
        return dux;
    }

    TempDir dir;
    QString banco;
    QString registro;
    QString cnpj;
};

const QString Confirmacao = QStringLiteral("Confirmação de Importação: Ao importar estas informações, os dados anteriormente gravados serão "
                                           "apagados.\n\nDeseja Continuar?\n");
const QString Falha = QStringLiteral("E R R O: Não foi possível realizar a importação\n");

QString numeradas(const QStringList &linhas)
{
    QString saida;
    for (int i = 0; i < linhas.size(); ++i)
        saida += QString::number(i + 1) + QLatin1Char('\t') + linhas.at(i) + QLatin1Char('\n');
    return saida;
}

QString verificacao(const QString &texto)
{
    return QStringLiteral("Não foi possivel realizar a verificação, pois ocorreu o seguinte erro: '%1'").arg(texto);
}

TEST_F(DunoCliImportar, WrongUsageExitsWithTwo)
{
    for (const QStringList &argumentos : {QStringList{}, QStringList{QStringLiteral("1")},
                                          QStringList{QStringLiteral("4"), QStringLiteral("a.dux")},
                                          QStringList{QStringLiteral("um"), QStringLiteral("a.dux")},
                                          QStringList{QStringLiteral("1"), QStringLiteral("a.dux"), QStringLiteral("b")}}) {
        const Execucao execucao = importar(argumentos);
        EXPECT_EQ(execucao.saida, 2) << argumentos.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(execucao.erros.contains(QLatin1String("importar FASE ARQUIVO")));
    }
}

TEST_F(DunoCliImportar, WithoutSimTheAnswerIsNoAndNothingIsRead)
{
    const QString caminho = fase1().gravar(dir);

    const Execucao execucao = importar({QStringLiteral("1"), caminho}, false);

    EXPECT_EQ(execucao.saida, 1);
    EXPECT_EQ(execucao.erros, Confirmacao);
    EXPECT_TRUE(execucao.saidaPadrao.isEmpty());
}

TEST_F(DunoCliImportar, APhaseWhosePredecessorIsMissingIsRefused)
{
    const QStringList antes = estadoBanco();

    const Execucao execucao = importar({QStringLiteral("2"), arquivo(2).gravar(dir)});

    EXPECT_EQ(execucao.saida, 1);
    EXPECT_EQ(execucao.erros,
              Confirmacao + QStringLiteral("CUIDADO: As informações Econômico-Financeiras (Fase 1) ainda não foram importadas\n")
                  + Falha);
    EXPECT_TRUE(execucao.saidaPadrao.isEmpty());
    EXPECT_EQ(estadoBanco(), antes);
}

TEST_F(DunoCliImportar, ExclusiveUseIsRefusedWhileAnotherCopyHasTheDatabaseOpen)
{
    Connection outraCopia(QStringLiteral("outra-copia"));
    outraCopia.setDatabasePath(banco);
    outraCopia.open();

    const Execucao execucao = importar({QStringLiteral("1"), fase1().gravar(dir)});

    EXPECT_EQ(execucao.saida, 1);
    EXPECT_EQ(execucao.erros, QStringLiteral("CUIDADO: Para que a importação seja realizada, é necessário que todos os "
                                             "usuários fechem o sistema.\n"));
    EXPECT_TRUE(execucao.saidaPadrao.isEmpty());
}

TEST_F(DunoCliImportar, OnATerminalProgressIsOneLineRewrittenInPlace)
{
    const QString caminho = fase1().semTrailler().gravar(dir);
    int mestre = -1;
    int escravo = -1;
    ASSERT_EQ(openpty(&mestre, &escravo, nullptr, nullptr, nullptr), 0);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, escravo, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&acoes, mestre);
    const QByteArray programa = QByteArrayLiteral(DUNO_CLI);
    const QByteArray bancoLocal = banco.toLocal8Bit();
    const QByteArray arquivoLocal = caminho.toLocal8Bit();
    const char *argumentos[] = {programa.constData(), "--sim", "--banco", bancoLocal.constData(), "importar", "1",
                                arquivoLocal.constData(), nullptr};
    pid_t filho = 0;
    ASSERT_EQ(posix_spawn(&filho, programa.constData(), &acoes, nullptr, const_cast<char **>(argumentos), environ), 0);
    posix_spawn_file_actions_destroy(&acoes);
    ::close(escravo);
    QByteArray terminal;
    char bloco[4096];
    for (ssize_t lidos; (lidos = ::read(mestre, bloco, sizeof bloco)) > 0;)
        terminal.append(bloco, lidos);
    ::close(mestre);
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);

    EXPECT_EQ(WEXITSTATUS(estado), 1);
    const QString texto = QString::fromUtf8(terminal);
    EXPECT_TRUE(texto.contains(QStringLiteral("\rLendo arquivo .DUX\x1b[K"))) << terminal.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\rCarregando os dados e criticando...\x1b[K")));
    // Each step's line is wiped before the next message is printed.
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\x1b[KE R R O: Não foi possível realizar a importação")))
        << terminal.toStdString();
}

struct CasoEntrada
{
    const char *nome;
    // Writes the input into the folder and gives the name to import.
    std::function<QString(const TempDir &, const QByteArray &valido)> preparar;
    // The lines of the error list, or the message when the attempt does not
    // get to read the file.
    QStringList linhas{};
    QString mensagem{};
    bool privilegios = true;
};

void PrintTo(const CasoEntrada &caso, std::ostream *saida)
{
    *saida << caso.nome;
}

QString escrever(const TempDir &dir, const QByteArray &conteudo)
{
    return dir.write(QStringLiteral("entrada.dux"), conteudo);
}

// The valid file with one byte replaced at a line and column.
QByteArray comByte(QByteArray valido, int linha, int coluna, char byte)
{
    QList<QByteArray> linhas = valido.split('\n');
    linhas[linha - 1][coluna - 1] = byte;
    return linhas.join('\n');
}

class EntradaInvalida : public DunoCliImportar, public ::testing::WithParamInterface<CasoEntrada>
{
};

TEST_P(EntradaInvalida, IsRefusedNamingTheLineAndWritesNothing)
{
    const CasoEntrada &caso = GetParam();
    const QString caminho = caso.preparar(dir, fase1().conteudo());
    const QStringList antes = estadoBanco();

    const Execucao execucao = importar({QStringLiteral("1"), caminho}, true, caso.privilegios);

    EXPECT_EQ(execucao.saida, 1) << execucao.erros.toStdString();
    if (caso.mensagem.isEmpty()) {
        EXPECT_EQ(execucao.saidaPadrao, numeradas(caso.linhas));
        EXPECT_EQ(execucao.erros, Confirmacao + Falha
                                      + QStringLiteral("Erros ocorridos na crítica/importação dos dados da Fase 1\n"));
    } else {
        EXPECT_TRUE(execucao.saidaPadrao.isEmpty());
        EXPECT_EQ(execucao.erros, caso.mensagem.arg(caminho));
    }
    EXPECT_EQ(estadoBanco(), antes);
}

INSTANTIATE_TEST_SUITE_P(
    Arquivos, EntradaInvalida,
    ::testing::Values(
        CasoEntrada{"ZeroBytes", [](const TempDir &d, const QByteArray &) { return escrever(d, QByteArray()); },
                    {QStringLiteral("Arquivo sem a linha Header"), QStringLiteral("Arquivo sem a linha Trailler")}},
        CasoEntrada{"BinaryFile",
                    [](const TempDir &d, const QByteArray &) {
                        return escrever(d, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
                    },
                    {verificacao(QStringLiteral("''NG'' não é um valor inteiro válido, na linha 1 do arquivo"))}},
        CasoEntrada{"NulByte", [](const TempDir &d, const QByteArray &v) { return escrever(d, comByte(v, 3, 30, '\0')); },
                    {QStringLiteral("A linha 3 do arquivo contém um caractere inválido na coluna 30.")}},
        CasoEntrada{"ByteWindows1252LeavesUndefined",
                    [](const TempDir &d, const QByteArray &v) { return escrever(d, comByte(v, 2, 40, '\x9D')); },
                    {QStringLiteral("A linha 2 do arquivo contém um caractere inválido na coluna 40.")}},
        CasoEntrada{"TenMegabyteLine",
                    [](const TempDir &d, const QByteArray &v) {
                        QList<QByteArray> linhas = v.split('\n');
                        linhas.insert(1, "PA" + QByteArray(10 * 1024 * 1024, 'Z') + '\r');
                        return escrever(d, linhas.join('\n'));
                    },
                    {verificacao(QStringLiteral("''ZZ'' não é um valor inteiro válido, na linha 2 do arquivo"))}},
        CasoEntrada{"AFolder",
                    [](const TempDir &d, const QByteArray &) {
                        QDir(d.path()).mkdir(QStringLiteral("pasta.dux"));
                        return d.file(QStringLiteral("pasta.dux"));
                    },
                    {},
                    QStringLiteral("E R R O: O arquivo \"%1\" não foi encontrado\n")},
        CasoEntrada{"NoReadPermission",
                    [](const TempDir &d, const QByteArray &v) {
                        const QString caminho = escrever(d, v);
                        QFile::setPermissions(caminho, QFileDevice::Permissions());
                        return caminho;
                    },
                    {QStringLiteral("Não foi possível abrir o arquivo para importação.")},
                    QString(),
                    false}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
