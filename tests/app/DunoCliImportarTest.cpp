/*
 * Starts the duno-cli program as a child process against a test database and judges it from
 * outside: by exit code, by the exact text on each output stream, and by rows read back with SQL.
 * The fixture prepares the database, builds import files carrying that database's own operator,
 * and runs commands through importar and executar, which return an Execucao. Refusal tests take
 * estadoBanco before and after the run and compare the two. Tests that need a terminal, a file
 * size limit or a kill start the process themselves. Phases have to be imported in the order 1, 2,
 * 3, because a phase is refused while its predecessor is missing.
 */
#include "ArquivoDux.h"
#include "BancoTeste.h"
#include "ConsultaBanco.h"
#include "LeitorArquivoDux.h"
#include "PlanoExemploDux.h"
#include "TempDir.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

// duno-cli importar on a copy of the delivered database named with --banco.

namespace {

// What one finished run left behind. Both streams are kept apart because the tests depend on the
// split: numbered file errors come on standard output, while the question and the messages come on
// standard error.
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
    // Only root has these capabilities to lose. Taking them out of the bounding set means the
    // program cannot regain them when it is executed. Both must go, since either one alone still
    // lets root read a file whose permissions forbid it.
    if (geteuid() == 0) {
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
}

// GoogleTest builds a new fixture object for each test, so folder, database and files are not
// shared between tests, and a test may move or damage its own copy.
class DunoCliImportar : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on registro and
    // cnpj coming from exactly one operator row.
    void SetUp() override
    {
        base = std::make_unique<BancoTeste>(dir);
        banco = base->arquivo();
        if (!base->servidor())
            QFile::setPermissions(banco, QFile::ReadOwner | QFile::WriteOwner);
        // Rows come back as one string with the columns joined by '|', so a row "123|456" gives
        // registro "123" and cnpj "456". Taking both from the database makes the generated files
        // match it. A file with another number is reported as not belonging to the operator.
        const QStringList operadora = consultar(QStringLiteral("select nr_reg_oper, cd_cnpj_oper from TB_OPERADORA"));
        ASSERT_EQ(operadora.size(), 1);
        registro = operadora.first().section(QLatin1Char('|'), 0, 0);
        cnpj = operadora.first().section(QLatin1Char('|'), 1, 1);
    }

    // Another command of duno-cli on the same database.
    Execucao executar(const QStringList &argumentos)
    {
        // The database option goes before the command name. The wait has no time limit, and
        // QProcess buffers both streams meanwhile, so a long output cannot block the program on a
        // full pipe.
        QProcess p;
        p.start(QStringLiteral(DUNO_CLI), opcaoCli() + argumentos);
        p.waitForFinished(-1);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Runs "[--sim] database-option importar arguments". With sim false the confirmation question
    // is not answered in advance. With privilegios false the child drops root's right to pass over
    // file permissions, which tests built on an unreadable file or a read-only folder need.
    Execucao importar(const QStringList &argumentos, bool sim = true, bool privilegios = true)
    {
        QStringList completos = opcaoCli();
        if (sim)
            completos.prepend(QStringLiteral("--sim"));
        QProcess p;
        // The modifier runs in the child between fork and exec, so the test process keeps its own
        // rights.
        if (!privilegios)
            p.setChildProcessModifier(semPrivilegio);
        p.start(QStringLiteral(DUNO_CLI), completos + QStringList{QStringLiteral("importar")} + argumentos);
        p.waitForFinished(-1);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // After a test changed the file's place, the file at that place.
    QStringList consultar(const QString &sql)
    {
        // The file branch goes by banco and not by base, so a test that moves the file only has to
        // update banco for queries and commands to follow.
        return base->servidor() ? base->consultar(sql) : ConsultarBanco(banco, sql);
    }
    // --banco (the file at its place), or --servidor.
    QStringList opcaoCli() const
    {
        // The list has to be an option followed by its value: the terminal test passes first() and
        // last() as two separate arguments.
        return base->servidor() ? base->opcaoCli() : QStringList{QStringLiteral("--banco"), banco};
    }

    // What an import may change: the registry's rows and the phase flags.
    QStringList estadoBanco()
    {
        // Gives one "table|count" entry for each of the eight tables, followed by the full rows of
        // TB_CONTROLE. Table contents are compared by row count only, while the control rows are
        // compared value by value.
        QStringList estado;
        for (const char *tabela : {"TB_PLANO_ANTIGO", "TB_CLAUSULA_IMPAC_FINANC", "TB_FAIXA_ETARIA",
                                   "TB_CLAUSULA_COBERTURA_ASSISTENCIAL", "TB_CLAUSULA_EXCLUSAO",
                                   "TB_EXCLUSAO_COBERTURA", "TB_ESTAB_SAUDE", "RL_PLANO_ESTAB_SAUDE"})
            estado << consultar(QStringLiteral("select '%1', count(*) from %1").arg(QLatin1String(tabela)));
        // Two snapshots are compared as lists, so the rows need a fixed order.
        return estado + consultar(QStringLiteral("select * from TB_CONTROLE order by 1"));
    }

    // Starts a file of the given phase with the operator of this test's database, ready for plans
    // to be added.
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

    // Declared before base, so it is destroyed after it: the folder outlives the database object
    // that was built on it.
    TempDir dir;
    std::unique_ptr<BancoTeste> base;
    QString banco;
    QString registro;
    QString cnpj;
};

// Printed on standard error even when --sim has answered it, so the expected error text of a run
// that got as far as the question starts with it. A refusal that comes earlier lacks it.
const QString Confirmacao = QStringLiteral("Confirmação de Importação: Ao importar estas informações, os dados anteriormente gravados serão "
                                           "apagados.\n\nDeseja Continuar?\n");
// The general failure line. A missing phase is explained before it, errors in the file are
// announced after it, so the order of concatenation in the expected texts matters.
const QString Falha = QStringLiteral("E R R O: Não foi possível realizar a importação\n");

// Builds the error list as the program prints it, counting from 1: {"a", "b"} gives
// "1\ta\n2\tb\n". These are positions in the list, not lines of the import file.
QString numeradas(const QStringList &linhas)
{
    QString saida;
    for (int i = 0; i < linhas.size(); ++i)
        saida += QString::number(i + 1) + QLatin1Char('\t') + linhas.at(i) + QLatin1Char('\n');
    return saida;
}

// Wraps the text of a failed conversion in the message around it. The wrapper adds single quotes
// of its own, so a value the text already puts in doubled quotes shows three in a row at the
// start.
QString verificacao(const QString &texto)
{
    return QStringLiteral("Não foi possivel realizar a verificação, pois ocorreu o seguinte erro: '%1'").arg(texto);
}

// The cases are no arguments, no file, a phase above 3, a phase that is not a number, and one
// argument too many. The test never creates a.dux, yet 2 is expected and not 1, so the arguments
// have to be judged before the file is looked for.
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

// The file is valid, so the exit code 1 can only come from the unanswered question. Comparing the
// whole error text shows that no further message follows it.
TEST_F(DunoCliImportar, WithoutSimTheAnswerIsNoAndNothingIsRead)
{
    const QString caminho = fase1().gravar(dir);

    const Execucao execucao = importar({QStringLiteral("1"), caminho}, false);

    EXPECT_EQ(execucao.saida, 1);
    EXPECT_EQ(execucao.erros, Confirmacao);
    EXPECT_TRUE(execucao.saidaPadrao.isEmpty());
}

// The phase-2 file carries the right operator, so the missing phase 1 is the reason for the
// refusal. The expected text also fixes the order: question, then warning, then failure line.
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

// The other connection stays open until the end of the test, past the import. The expected text
// has no question in it, so the refusal must come before the user is asked.
TEST_F(DunoCliImportar, ExclusiveUseIsRefusedWhileAnotherCopyHasTheDatabaseOpen)
{
    Connection outraCopia(QStringLiteral("outra-copia"));
    base->configurar(outraCopia);
    outraCopia.open();

    const Execucao execucao = importar({QStringLiteral("1"), fase1().gravar(dir)});

    EXPECT_EQ(execucao.saida, 1);
    EXPECT_EQ(execucao.erros, QStringLiteral("CUIDADO: Para que a importação seja realizada, é necessário que todos os "
                                             "usuários fechem o sistema.\n"));
    EXPECT_TRUE(execucao.saidaPadrao.isEmpty());
}

// SQLite creates its journal beside the database, so a folder without write permission stops the
// writing even though the file itself may be written. The message must name the folder and not
// tell users to close the program.
TEST_F(DunoCliImportar, AFolderThatCannotBeWrittenIsNamedAsTheCauseNotOtherCopies)
{
    QDir(dir.path()).mkpath(QStringLiteral("somente-leitura"));
    const QString pasta = dir.file(QStringLiteral("somente-leitura"));
    ASSERT_TRUE(QFile::rename(banco, pasta + QStringLiteral("/duno.mdb")));
    banco = pasta + QStringLiteral("/duno.mdb");
    ASSERT_TRUE(QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                 | QFileDevice::ExeOther));
    const QStringList antes = estadoBanco();

    // The import file goes to the parent folder, which is still writable. The last argument
    // removes root's rights, without which the folder's permissions would have no effect.
    const Execucao execucao = importar({QStringLiteral("1"), fase1().gravar(dir)}, true, false);
    // Files in a folder without write permission cannot be deleted by an ordinary user, so the
    // permission is given back for the cleanup, before any check.
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(execucao.saida, 1);
    EXPECT_TRUE(execucao.erros.contains(QStringLiteral("a pasta '%1' não permite gravação").arg(pasta)))
        << execucao.erros.toStdString();
    EXPECT_FALSE(execucao.erros.contains(QStringLiteral("todos os usuários"))) << execucao.erros.toStdString();
    EXPECT_EQ(estadoBanco(), antes);
}

// Uses a pseudo-terminal as the program's standard error, because QProcess would give it a pipe.
// The file lacks its trailer line, so the run ends with an error message, and the test can see how
// that message follows the progress line.
TEST_F(DunoCliImportar, OnATerminalProgressIsOneLineRewrittenInPlace)
{
    const QString caminho = fase1().semTrailler().gravar(dir);
    int mestre = -1;
    int escravo = -1;
    ASSERT_EQ(openpty(&mestre, &escravo, nullptr, nullptr, nullptr), 0);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // The actions are carried out in the child in the order they were added: standard error
    // becomes the terminal, standard output is thrown away, and the child's copy of the master
    // side is closed.
    posix_spawn_file_actions_adddup2(&acoes, escravo, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&acoes, mestre);
    const QByteArray programa = QByteArrayLiteral(DUNO_CLI);
    // The argument array holds plain pointers into these byte arrays, so they must be named
    // variables that live until the spawn. Temporaries would leave the pointers dangling.
    const QByteArray opcao = opcaoCli().first().toLocal8Bit();
    const QByteArray bancoLocal = opcaoCli().last().toLocal8Bit();
    const QByteArray arquivoLocal = caminho.toLocal8Bit();
    const char *argumentos[] = {programa.constData(), "--sim", opcao.constData(), bancoLocal.constData(), "importar", "1",
                                arquivoLocal.constData(), nullptr};
    pid_t filho = 0;
    ASSERT_EQ(posix_spawn(&filho, programa.constData(), &acoes, nullptr, const_cast<char **>(argumentos), environ), 0);
    posix_spawn_file_actions_destroy(&acoes);
    ::close(escravo);
    QByteArray terminal;
    char bloco[4096];
    // On Linux, reading the master side fails once the last copy of the other side is closed, and
    // that ends the loop. The parent therefore closes its own copy first, or the read would wait
    // forever. Emptying the terminal before waitpid also keeps the child from blocking on a full
    // buffer.
    for (ssize_t lidos; (lidos = ::read(mestre, bloco, sizeof bloco)) > 0;)
        terminal.append(bloco, lidos);
    ::close(mestre);
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);

    EXPECT_EQ(WEXITSTATUS(estado), 1);
    const QString texto = QString::fromUtf8(terminal);
    // "\r" returns to the start of the line and "\x1b[K" erases from the cursor to its end.
    // Without the erasing, a shorter text would leave the tail of the longer one before it on
    // screen.
    EXPECT_TRUE(texto.contains(QStringLiteral("\rLendo arquivo .DUX\x1b[K"))) << terminal.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\rCarregando os dados e criticando...\x1b[K")));
    // Each step's line is wiped before the next message is printed.
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\x1b[KE R R O: Não foi possível realizar a importação")))
        << terminal.toStdString();
}

// One bad input and its expected refusal. An empty mensagem means the file errors in linhas are
// expected on standard output. Otherwise mensagem is the entire error text, with %1 standing for
// the path, and standard output must be empty.
struct CasoEntrada
{
    const char *nome;
    // Writes the input into the folder and gives the name to import.
    std::function<QString(const TempDir &, const QByteArray &valido)> preparar;
    // The lines of the error list, or the message when the attempt does not
    // get to read the file.
    QStringList linhas{};
    QString mensagem{};
    // False where the refusal rests on file permissions, which root would otherwise ignore.
    bool privilegios = true;
};

// GoogleTest finds this by its name and parameter type when it prints a parameter. Without it, a
// failure would show the raw bytes of the struct.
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
    // Line and column count from 1, as in the program's messages, so (3, 30) changes
    // linhas[2][29]. The position must exist, as nothing checks it. Splitting at '\n' leaves each
    // '\r' on its line, so joining restores the line ends.
    QList<QByteArray> linhas = valido.split('\n');
    linhas[linha - 1][coluna - 1] = byte;
    return linhas.join('\n');
}

// Adds the parameter to the fixture here, so the plain tests of DunoCliImportar stay without one
// while these cases still use its helpers.
class EntradaInvalida : public DunoCliImportar, public ::testing::WithParamInterface<CasoEntrada>
{
};

// Runs each case as a phase-1 import, since phase 1 can be refused only for its input here and not
// for a missing predecessor.
TEST_P(EntradaInvalida, IsRefusedNamingTheLineAndWritesNothing)
{
    const CasoEntrada &caso = GetParam();
    // The input is prepared before the snapshot, and each case gets the same valid bytes to spoil,
    // or ignores them.
    const QString caminho = caso.preparar(dir, fase1().conteudo());
    const QStringList antes = estadoBanco();

    const Execucao execucao = importar({QStringLiteral("1"), caminho}, true, caso.privilegios);

    EXPECT_EQ(execucao.saida, 1) << execucao.erros.toStdString();
    if (caso.mensagem.isEmpty()) {
        EXPECT_EQ(execucao.saidaPadrao, numeradas(caso.linhas));
        EXPECT_EQ(execucao.erros, Confirmacao + Falha
                                      + QStringLiteral("Erros ocorridos na crítica/importação dos dados da Fase 1\n"));
    } else {
        // The expected text holds no question: such an input is turned away before the user is
        // asked.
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
                        // The length is given because the bytes contain zeros, at which a plain C
                        // string would end. The first line begins with two characters followed by
                        // "NG", and the message quotes "NG", so the number is looked for in the
                        // third and fourth characters.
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
                        // Inserting at index 1 makes the long line number 2 of the file. It gets
                        // its own '\r' because the split lines still carry theirs. After "PA" come
                        // only Z's, so the error quotes just "ZZ" and not the ten megabytes behind
                        // it.
                        QList<QByteArray> linhas = v.split('\n');
                        linhas.insert(1, "PA" + QByteArray(10 * 1024 * 1024, 'Z') + '\r');
                        return escrever(d, linhas.join('\n'));
                    },
                    {verificacao(QStringLiteral("''ZZ'' não é um valor inteiro válido, na linha 2 do arquivo"))}},
        CasoEntrada{"AFolder",
                    [](const TempDir &d, const QByteArray &) {
                        // The name looks like an import file but is a folder. It is reported as
                        // not found, without the question and without an error list.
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

namespace {

// Follows the question directly when an import succeeds, with nothing on standard output.
const QString Sucesso = QStringLiteral("Informação: A importação foi concluída com sucesso\n");

// Imports the three phases in turn into one database and checks the rows of a phase before going
// on, so a wrong value is found next to the phase that wrote it.
TEST_F(DunoCliImportar, EachPhaseWrittenReadsBackAsTheFileSaid)
{
    const ArquivoDux fase1Arquivo = PlanoExemploFase1(arquivo(1));
    Execucao execucao = importar({QStringLiteral("1"), fase1Arquivo.gravar(dir, QStringLiteral("f1.dux"))});
    ASSERT_EQ(execucao.saida, 0) << execucao.erros.toStdString() << execucao.saidaPadrao.toStdString();
    EXPECT_EQ(execucao.erros, Confirmacao + Sucesso) << execucao.erros.toStdString() << execucao.saidaPadrao.toStdString();
    EXPECT_TRUE(execucao.saidaPadrao.isEmpty());
    EXPECT_EQ(consultar(QStringLiteral(
                  "select cd_plano_oper, nm_comercial_plano, id_tipo_contr, id_tipo_segm, id_tipo_abran, "
                  "id_tipo_moda_financ, dt_inic_comerc, dt_fim_comerc, id_tipo_clau_reaj, de_clau_reaj, "
                  "id_indice_reajuste, id_tipo_clau_reci, de_clau_reci, id_tipo_clau_faix_etaria, de_clau_faix_etaria, "
                  "lg_plano_reembolso, lg_fm_coparticipacao, lg_fm_franquia from TB_PLANO_ANTIGO")),
              QStringList{QStringLiteral("P1|Plano Um|1|2|1|1|199001|199812|1|") + TextoReajusteExemplo
                          + QStringLiteral("|2|1|Rescisão unilateral|1|Faixas com percentuais|N|N|N")});
    EXPECT_EQ(consultar(QStringLiteral("select de_clau_financ, id_tipo_clau_impa_financ from TB_CLAUSULA_IMPAC_FINANC")),
              QStringList{QStringLiteral("Carência de 180 dias|1")});
    // The percentage comes back as a plain number here, 30, whereas the submission file of the
    // next test writes the same band as 30.00.
    EXPECT_EQ(consultar(QStringLiteral("select nr_idade_inicial, nr_idade_final, pc_reajuste from TB_FAIXA_ETARIA "
                                       "order by 1")),
              (QStringList{QStringLiteral("0|17|0"), QStringLiteral("18|99|30")}));

    const ArquivoDux fase2Arquivo = PlanoExemploFase2(arquivo(2));
    execucao = importar({QStringLiteral("2"), fase2Arquivo.gravar(dir, QStringLiteral("f2.dux"))});
    ASSERT_EQ(execucao.saida, 0) << execucao.erros.toStdString() << execucao.saidaPadrao.toStdString();
    EXPECT_EQ(execucao.erros, Confirmacao + Sucesso) << execucao.erros.toStdString() << execucao.saidaPadrao.toStdString();
    // The plan's id is given by the database, so it is read back and then used to check that the
    // rows of phase 2 hang on this plan.
    const QString plano = consultar(QStringLiteral("select id_plano_antigo from TB_PLANO_ANTIGO")).value(0);
    EXPECT_EQ(consultar(QStringLiteral("select id_plano_antigo, de_clau_cobe_assi from TB_CLAUSULA_COBERTURA_ASSISTENCIAL")),
              QStringList{plano + QStringLiteral("|Cobre consultas e exames")});
    EXPECT_EQ(consultar(QStringLiteral("select id_plano_antigo, de_clau_exclusao from TB_CLAUSULA_EXCLUSAO")),
              QStringList{plano + QStringLiteral("|Exclui tratamentos estéticos")});
    // Trimmed in the query so that padding around the stored text does not count as a difference.
    EXPECT_EQ(consultar(QStringLiteral("select id_plano_antigo, id_tipo_excl_cobert, id_item_excl_cobert, "
                                       "trim(de_outros_itens_excl_cobert), de_outras_excl_cobert, nr_quant_por_ano "
                                       "from TB_EXCLUSAO_COBERTURA")),
              QStringList{plano + QStringLiteral("|2|28|Outros|Outras exclusões|3")})
        << consultar(QStringLiteral("select * from TB_EXCLUSAO_COBERTURA")).join(QLatin1Char('#')).toStdString();
    EXPECT_EQ(consultar(QStringLiteral("select id_plano_antigo, id_item_excl_cobert, id_tipo_atend from "
                                       "RL_ATENDIMENTO_EXCL_COBERT")),
              QStringList{plano + QStringLiteral("|28|2")});
    EXPECT_EQ(consultar(QStringLiteral("select id_especialidade from RL_ESPECIALIDADE_EXCL_COBERT")),
              QStringList{QStringLiteral("6101")});
    EXPECT_EQ(consultar(QStringLiteral("select cd_diagnostico from RL_DIAGNOSTICO_EXCL_COBERT")),
              QStringList{QStringLiteral("A00")});

    const QString cnpjHospital = CnpjHospitalExemplo();
    const ArquivoDux fase3Arquivo = PlanoExemploFase3(arquivo(3));
    execucao = importar({QStringLiteral("3"), fase3Arquivo.gravar(dir, QStringLiteral("f3.dux"))});
    ASSERT_EQ(execucao.saida, 0) << execucao.erros.toStdString() << execucao.saidaPadrao.toStdString();
    EXPECT_EQ(execucao.erros, Confirmacao + Sucesso) << execucao.erros.toStdString() << execucao.saidaPadrao.toStdString();
    EXPECT_EQ(consultar(QStringLiteral("select cd_cnpj_estab_saude, nm_razao_social_estab_saude, codigomunicipio, "
                                       "lg_novo, cd_tipo_estab_saude from TB_ESTAB_SAUDE")),
              QStringList{cnpjHospital + QStringLiteral("|Hospital Central|3550308|S|1000")});
    // The joins turn the generated ids back into the plan code and the hospital's CNPJ, which
    // shows that the link joins the right two rows and not merely that one exists.
    EXPECT_EQ(consultar(QStringLiteral("select p.cd_plano_oper, e.cd_cnpj_estab_saude from RL_PLANO_ESTAB_SAUDE r "
                                       "join TB_PLANO_ANTIGO p on p.id_plano_antigo = r.id_plano_antigo "
                                       "join TB_ESTAB_SAUDE e on e.id_estab_saude = r.id_estab_saude")),
              QStringList{QStringLiteral("P1|") + cnpjHospital});
    // After the third import each of the three control rows must carry the flag.
    EXPECT_EQ(consultar(QStringLiteral("select lg_info_criticar from TB_CONTROLE order by 1")),
              (QStringList{QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S")}));
}

// The three phases imported, then checked and written into the submission
// file, which reads back with the values the import files gave.
TEST_F(DunoCliImportar, ImportedPhasesPassTheChecksAndGoIntoTheSubmissionFile)
{
    const QStringList fases{PlanoExemploFase1(arquivo(1)).gravar(dir, QStringLiteral("f1.dux")),
                            PlanoExemploFase2(arquivo(2)).gravar(dir, QStringLiteral("f2.dux")),
                            PlanoExemploFase3(arquivo(3)).gravar(dir, QStringLiteral("f3.dux"))};
    // The files are in phase order with phase 1 at index 0. The loop stops at the first failure,
    // because the later phases would then be refused for the missing predecessor.
    for (int fase = 1; fase <= 3; ++fase) {
        const Execucao execucao = importar({QString::number(fase), fases.at(fase - 1)});
        ASSERT_EQ(execucao.saida, 0) << fase << execucao.erros.toStdString() << execucao.saidaPadrao.toStdString();
    }

    // Exit code 0 with empty output means that the check found nothing to report in the imported
    // data.
    const Execucao critica = executar({QStringLiteral("criticar"), QStringLiteral("--fase"), QStringLiteral("3")});
    EXPECT_EQ(critica.saida, 0) << critica.erros.toStdString();
    EXPECT_EQ(critica.saidaPadrao, QString());

    QDir(dir.path()).mkpath(QStringLiteral("saida"));
    const Execucao geracao = executar({QStringLiteral("gerar"), QStringLiteral("--fase"), QStringLiteral("3"),
                                       QStringLiteral("--pasta"), dir.file(QStringLiteral("saida"))});
    ASSERT_EQ(geracao.saida, 0) << geracao.erros.toStdString();
    // The command prints the path of the file it wrote. The line end is trimmed off, or the name
    // would not open.
    QFile gerado(geracao.saidaPadrao.trimmed());
    ASSERT_TRUE(gerado.open(QIODevice::ReadOnly)) << geracao.saidaPadrao.toStdString();
    const ArquivoLido lido = lerArquivo(gerado.readAll());
    ASSERT_TRUE(lido.erros.isEmpty()) << lido.erros.join(QStringLiteral("; ")).toStdString();

    // Collects one column over all records of an entity, in file order. An unknown column gives
    // index -1, for which value() returns an empty string, so a wrong name shows up as a failed
    // comparison and not as a crash.
    const auto valores = [&](const char *entidade, const char *coluna) {
        const EntidadeLida &e = lido.entidades[QLatin1String(entidade)];
        QStringList lista;
        for (const QStringList &r : e.registros)
            lista << r.value(e.colunas.indexOf(QLatin1String(coluna))).trimmed();
        return lista;
    };
    EXPECT_EQ(valores("PLANO_ANTIGO", "cd_plano_oper"), QStringList{QStringLiteral("P1")}) << lido.ordem.join(' ').toStdString();
    EXPECT_EQ(valores("PLANO_ANTIGO", "nm_comercial_plano"), QStringList{QStringLiteral("Plano Um")});
    EXPECT_EQ(valores("PLANO_ANTIGO", "de_clau_reaj"), QStringList{TextoReajusteExemplo});
    // The order counts as well: the band ending at 17 must be written before the one ending at 99.
    EXPECT_EQ(valores("FAIXA_ETARIA", "nr_idade_final"), (QStringList{QStringLiteral("17"), QStringLiteral("99")}));
    EXPECT_EQ(valores("FAIXA_ETARIA", "pc_reajuste"), (QStringList{QStringLiteral("0.00"), QStringLiteral("30.00")}));
    EXPECT_EQ(valores("CLAUSULA_IMPAC_FINANC", "de_clau_financ"), QStringList{QStringLiteral("Carência de 180 dias")});
    EXPECT_EQ(valores("CLAUSULA_COBERTURA_ASSISTENCIAL", "de_clau_cobe_assi"),
              QStringList{QStringLiteral("Cobre consultas e exames")});
    EXPECT_EQ(valores("CLAUSULA_EXCLUSAO", "de_clau_exclusao"), QStringList{QStringLiteral("Exclui tratamentos estéticos")});
    EXPECT_EQ(valores("EXCLUSAO_COBERTURA", "id_item_excl_cobert"), QStringList{QStringLiteral("28")});
    EXPECT_EQ(valores("EXCLUSAO_COBERTURA", "nr_quant_por_ano"), QStringList{QStringLiteral("3")});
    EXPECT_EQ(valores("ATENDIMENTO_EXCL_COBERT", "id_tipo_atend"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(valores("ESPECIALIDADE_EXCL_COBERT", "id_especialidade"), QStringList{QStringLiteral("6101")});
    EXPECT_EQ(valores("DIAGNOSTICO_EXCL_COBERT", "cd_diagnostico"), QStringList{QStringLiteral("A00")});
    EXPECT_EQ(valores("ESTAB_SAUDE", "cd_cnpj_estab_saude"), QStringList{CnpjHospitalExemplo()});
    EXPECT_EQ(valores("ESTAB_SAUDE", "nm_razao_social_estab_saude"), QStringList{QStringLiteral("Hospital Central")});
    EXPECT_EQ(valores("PLANO_ESTAB_SAUDE", "cd_plano_oper"), QStringList{QStringLiteral("P1")});
    EXPECT_EQ(lido.total, lido.registros + 2);
}

// Tries the file with bare "\n" line ends, and then with its last "\r\n" cut off, so that the
// final line has no end at all.
TEST_F(DunoCliImportar, LineEndsOfOtherSystemsImportAlike)
{
    const QByteArray crlf = fase1().conteudo();
    for (const QByteArray &conteudo : {QByteArray(crlf).replace("\r\n", "\n"), crlf.chopped(2)}) {
        const Execucao execucao = importar({QStringLiteral("1"), dir.write(QStringLiteral("f.dux"), conteudo)});
        EXPECT_EQ(execucao.saida, 0) << execucao.erros.toStdString() << execucao.saidaPadrao.toStdString();
        // The second round imports over the first. Still finding one plan and two bands shows that
        // an import replaces the earlier rows and does not add to them.
        EXPECT_EQ(consultar(QStringLiteral("select cd_plano_oper from TB_PLANO_ANTIGO")), QStringList{"P1"});
        EXPECT_EQ(consultar(QStringLiteral("select count(*) from TB_FAIXA_ETARIA")), QStringList{"2"});
    }
}

TEST_F(DunoCliImportar, AFileWithErrorsPrintsItsNumberedLinesAndWritesNothing)
{
    // Built directly and not through arquivo(), so that the registration number can differ from
    // the database's while the CNPJ stays right. The plan's reimbursement value "X" supplies a
    // second error.
    ArquivoDux dux(1);
    dux.operadora(QStringLiteral("654321"), cnpj)
        .plano({.codigo = QStringLiteral("P1"), .modalidade = 1, .reembolso = QStringLiteral("X")})
        .faixaEtaria(0, 99, 0);
    const QStringList antes = estadoBanco();

    const Execucao execucao = importar({QStringLiteral("1"), dux.gravar(dir)});

    EXPECT_EQ(execucao.saida, 1);
    const QStringList linhas = execucao.saidaPadrao.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Must stop the test when there are too few lines, since the first two are read by index
    // below.
    ASSERT_GE(linhas.size(), 2) << execucao.saidaPadrao.toStdString();
    EXPECT_EQ(linhas.first(), QStringLiteral("1\tNúmero do Registro da Operadora não confere"));
    for (int i = 0; i < linhas.size(); ++i)
        EXPECT_TRUE(linhas.at(i).startsWith(QString::number(i + 1) + QLatin1Char('\t'))) << linhas.at(i).toStdString();
    // The first 2 is the position in the error list, the second is the plan's line in the file.
    EXPECT_TRUE(linhas.at(1).startsWith(QStringLiteral("2\tPlano da linha 2:  "))) << linhas.at(1).toStdString();
    EXPECT_EQ(execucao.erros, Confirmacao + Falha + QStringLiteral("Erros ocorridos na crítica/importação dos dados da Fase 1\n"));
    EXPECT_EQ(estadoBanco(), antes);
}

// A plan of the large file: its sequence number and the clauses and bands it
// was written with, as the database must hold them all or none.
TEST_F(DunoCliImportar, ADiskThatFillsUpEndsTheImportWithItsCauseAndTheDatabaseAsBefore)
{
    // Past 100 KB more than the database holds now, the disk refuses.
    const qint64 limite = QFileInfo(banco).size() + 100'001;
    // The data must outgrow the limit: 100,001 bytes over 2,000 plans is about 50 bytes each, and
    // a plan here carries three texts and two bands. With far fewer plans the import could fit and
    // succeed.
    ArquivoDux planos = arquivo(1);
    for (int p = 1; p <= 2'000; ++p)
        planos.plano({.codigo = QStringLiteral("P%1").arg(p), .modalidade = 1})
            .clausulaReajuste(1, 1, 2, QStringLiteral("Reajuste anual"))
            .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão"))
            .clausula(QStringLiteral("PA16"), 1, 1, QStringLiteral("Faixas"))
            .faixaEtaria(0, 58, 0)
            .faixaEtaria(59, 99, 3000);
    const QStringList antes = estadoBanco();

    QProcess p;
    // Set between fork and exec, so the limit binds the child alone. Going over it raises SIGXFSZ,
    // which would end the program by default. Ignored, a setting that survives exec, it makes the
    // write fail with an error the program can report.
    p.setChildProcessModifier([limite] {
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit applies to each file the program writes, not to their sum, so it leaves room
        // for the whole existing database plus the 100,001 bytes.
        const rlimit tamanho{rlim_t(limite), rlim_t(limite)};
        setrlimit(RLIMIT_FSIZE, &tamanho);
    });
    p.start(QStringLiteral(DUNO_CLI), {QStringLiteral("--sim"), QStringLiteral("--banco"), banco, QStringLiteral("importar"),
                                       QStringLiteral("1"), planos.gravar(dir)});
    p.waitForFinished(-1);
    const QString erros = QString::fromUtf8(p.readAllStandardError());
    // The program has to end by itself with an error code. Being ended by a signal would mean that
    // the failed write was not handled.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << erros.toStdString();
    EXPECT_EQ(p.exitCode(), 1) << erros.toStdString();
    EXPECT_TRUE(erros.contains(Falha)) << erros.toStdString();
    EXPECT_TRUE(erros.contains(QStringLiteral("o arquivo excede o tamanho máximo permitido"))
                || erros.contains(QStringLiteral("não há espaço livre no disco")))
        << erros.toStdString();
    // SQLite answers with the single row "ok" when it finds no damage. This covers the file's
    // structure, and the comparison after it covers what an import may change.
    EXPECT_EQ(consultar(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(estadoBanco(), antes);
}

TEST_F(DunoCliImportar, KilledWhileWritingLeavesTheDatabaseWholeAndAsBeforeOrWithWholePlans)
{
    // Enough plans for the writing to last well past the moment it is killed.
    constexpr int Planos = 12'000;
    ArquivoDux dux = arquivo(1);
    for (int p = 1; p <= Planos; ++p)
        dux.plano({.codigo = QStringLiteral("P%1").arg(p), .modalidade = 1})
            .clausulaReajuste(1, 1, 2, QStringLiteral("Reajuste anual"))
            .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão"))
            .clausula(QStringLiteral("PA16"), 1, 1, QStringLiteral("Faixas"))
            .faixaEtaria(0, 58, 0)
            .faixaEtaria(59, 99, 3000);
    const QString caminho = dux.gravar(dir);
    const QStringList antes = estadoBanco();
    // SQLite names these files by adding to the database's name: "-journal" for a rollback
    // journal, "-wal" for a write-ahead log. Either one counts, so the test does not depend on the
    // journal mode.
    const QString diario = banco + QStringLiteral("-journal");
    const QString wal = banco + QStringLiteral("-wal");
    // The writing has begun once, after the question, the engine keeps its
    // journal beside the file (the start-up's write test keeps one too), or,
    // on the server, a transaction has written rows.
    const auto gravando = [&] {
        if (!base->servidor())
            return QFile::exists(diario) || QFile::exists(wal);
        // PostgreSQL gives a transaction its id at the first write, so backend_xid tells a writer
        // from a mere reader. The querying connection leaves itself out by its pid.
        return consultar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                        "AND pid <> pg_backend_pid() AND backend_xid IS NOT NULL"))
                   .value(0)
               != QLatin1String("0");
    };

    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    // waitForReadyRead watches only the current read channel, which is standard output by default.
    // Without this line, text on standard error would not wake the loop below.
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(DUNO_CLI), QStringList{QStringLiteral("--sim")} + opcaoCli()
                                          + QStringList{QStringLiteral("importar"), QStringLiteral("1"), caminho});
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer espera;
    espera.start();
    QByteArray erros;
    // Waits for the question first, because a journal seen before it may belong to the write test
    // at start-up. "Confirma" stops short of the accented letters, so the comparison needs no
    // decoding. The sixty seconds are shared with the next loop.
    while (!erros.contains("Confirma") && p.state() == QProcess::Running && espera.elapsed() < 60'000) {
        p.waitForReadyRead(50);
        erros += p.readAllStandardError();
    }
    // Polls at short intervals to catch the beginning of the writing, and gives up if the program
    // ends or the time runs out.
    while (!gravando() && p.state() == QProcess::Running && espera.elapsed() < 60'000)
        QThread::msleep(2);
    ASSERT_EQ(p.state(), QProcess::Running) << "the import ended before it was killed";
    // Lets some rows be written first. The two checks after it make sure that the kill lands
    // during the writing and not after the end.
    QThread::msleep(100);
    ASSERT_EQ(p.state(), QProcess::Running) << "the writing ended before it was killed";
    ASSERT_TRUE(gravando());
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished(-1);
    // Confirms that the signal ended the program. A normal exit would mean that the import had
    // finished and the test had proved nothing.
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);

    if (!base->servidor()) {
        EXPECT_EQ(consultar(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    }
    // The kill falls at an arbitrary moment, so two outcomes are accepted: no plans, and then the
    // state must equal the snapshot, or some plans, each of which must be complete.
    const int gravados = consultar(QStringLiteral("select count(*) from TB_PLANO_ANTIGO")).value(0).toInt();
    if (gravados == 0) {
        EXPECT_EQ(estadoBanco(), antes);
    } else {
        // Only whole plans: each with its texts and both of its bands.
        EXPECT_EQ(consultar(QStringLiteral("select count(*) from TB_PLANO_ANTIGO where de_clau_reaj is null "
                                           "or de_clau_faix_etaria is null or (select count(*) from TB_FAIXA_ETARIA f "
                                           "where f.id_plano_antigo = TB_PLANO_ANTIGO.id_plano_antigo) <> 2")),
                  QStringList{QStringLiteral("0")});
        // The query above starts from the plans and cannot see bands that belong to none. The
        // total closes that gap: 500 plans must come with exactly 1,000 bands.
        EXPECT_EQ(consultar(QStringLiteral("select count(*) from TB_FAIXA_ETARIA")).value(0).toInt(), 2 * gravados);
    }
}

} // namespace
