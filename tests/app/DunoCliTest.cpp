/*
 * Runs a copied duno-cli for backup, restore, help, version and the plans report, and checks exit
 * codes, messages and the files left in the folders. The fixture sets up a program folder with its
 * duno.ini and a data folder with the database; rodar() starts that copy through executar(), which
 * can first put the child under a Restricao. The database is remembered as raw bytes, for runs
 * that must not touch it, and as a dump, for a restore that rebuilds it. alterarBanco() stands
 * between a backup and its restore, since an untouched database would look restored without any
 * work done.
 */
#include "PlanosExemplo.h"
#include "RelatorioPdf.h"
#include "TempDir.h"
#include "db/ShareLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

// duno-cli run as operators run it: a copy of the program in its own folder,
// with a duno.ini that points to the database folder, where a copy of the
// delivered database lies.

namespace {

// Standard output is not part of it: a test that needs it has executar() send it to a file and
// reads that with ler().
struct Execucao
{
    int saida; // -1 when the program did not end by itself
    QString erros;
};

// What holds back the process that runs the program, to meet the failures
// operators meet.
enum class Restricao {
    Nenhuma,
    // Files may not grow past a few kilobytes; a write beyond fails.
    TamanhoLimitado,
    // The same limit with its default signal: the program dies in the middle
    // of a write, as under kill -9.
    MorteNoLimite,
    // Without an administrator's right to ignore file permissions, so that a
    // read-only folder refuses even when the tests run as root.
    SemPrivilegio,
};

// Counted in bytes and applied to each file on its own. The backup and the restored database must
// both be larger than this, or the tests of a cut-short run would meet no failure.
constexpr rlim_t LimiteArquivo = 4096;

// Runs in the child between fork and exec. Limits, ignored signals and the capability bounding set
// all pass on to the program, and the test process is not affected.
void restringir(Restricao restricao)
{
    switch (restricao) {
    case Restricao::Nenhuma:
        return;
    case Restricao::TamanhoLimitado:
        // Ignoring the signal turns a write past the limit into an ordinary error that the program
        // can report. The limit itself is the same as in the next case, hence the fall through.
        std::signal(SIGXFSZ, SIG_IGN);
        [[fallthrough]];
    case Restricao::MorteNoLimite: {
        // Soft and hard limit are equal, so an ordinary program cannot raise its limit again.
        const rlimit limite{LimiteArquivo, LimiteArquivo};
        setrlimit(RLIMIT_FSIZE, &limite);
        return;
    }
    case Restricao::SemPrivilegio:
        // At exec root gets back no more than the bounding set holds, so without these two
        // capabilities it is bound by file permissions like anyone else. Other users have nothing
        // to drop.
        if (geteuid() == 0) {
            prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        }
        return;
    }
}

// When saidaPadrao names a file, standard output goes there and the file is emptied first, so a
// run that prints nothing leaves it empty. It also runs helper tools such as gzip and touch under
// the same rules.
Execucao executar(const QString &programa, const QStringList &argumentos, Restricao restricao = Restricao::Nenhuma,
                  const QString &saidaPadrao = QString())
{
    QProcess p;
    p.setChildProcessModifier([restricao] { restringir(restricao); });
    // As under cron or a service: no runtime folder.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is passed on as it is now, so variables a test sets with qputenv
    // reach the program.
    ambiente.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(ambiente);
    if (!saidaPadrao.isEmpty())
        p.setStandardOutputFile(saidaPadrao);
    p.start(programa, argumentos);
    // Waits without a time limit; the exit code is then used only for a program that ended by
    // itself.
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// The lines on standard error: the program's own, nothing of Qt's.
QStringList mensagens(const Execucao &execucao)
{
    // Empty parts are left out, so the final newline adds no entry and a silent run gives an empty
    // list.
    return execucao.erros.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A file that cannot be opened gives the same empty array as an empty file. Tests that care about
// the difference ask QFile::exists instead.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a database holds, as the sqlite3 tool writes it out: a restored
// database is the engine's copy of the one backed up, page by page, not
// byte by byte.
QByteArray conteudo(const QString &banco)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {banco, QStringLiteral(".dump")});
    p.waitForFinished(-1);
    // A failed dump gives a text that no real dump consists of, so it cannot pass for the content
    // of a database.
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("(falhou)");
}

// The program is copied and not run in place because it looks for duno.ini in its own folder, and
// each test needs one that points to its own database.
class DunoCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(dir.path()).mkpath(QStringLiteral("programa"));
        QDir(dir.path()).mkpath(QStringLiteral("dados"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(DUNO_CLI), programa()));
        // DiretorioBase stands before the first section heading and ends with a slash; the lines
        // end in carriage return and newline.
        dir.write(QStringLiteral("programa/duno.ini"),
                  QStringLiteral("DiretorioBase=%1/dados/\r\n[Defaults]\r\nServidorInternet=x\r\nPortaServico=80\r\n")
                      .arg(dir.path())
                      .toUtf8());
        ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), banco()));
        // The copy takes over the permissions of the delivered file, which may be read-only, so
        // the owner's write permission is added to them.
        QFile::setPermissions(banco(), QFile::permissions(banco()) | QFileDevice::WriteOwner);
        // Both forms are taken before any command has run, so they show the database as delivered.
        original = ler(banco());
        conteudoOriginal = conteudo(banco());
    }

    QString programa() const { return dir.file(QStringLiteral("programa/duno-cli")); }
    QString banco() const { return dir.file(QStringLiteral("dados/duno.mdb")); }

    void alterarBanco()
    {
        {
            // The inner block is needed: removeDatabase() may be called only when no QSqlDatabase
            // object or query uses the connection any more, and leaving the block destroys them.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cli"));
            db.setDatabaseName(banco());
            ASSERT_TRUE(db.open());
            // A new table changes the schema, so the dump differs afterwards and not just the
            // bytes.
            ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE alteracao (id INT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cli"));
        // Makes sure the change has reached the file, because the restore tests prove nothing if
        // the database is still the one backed up.
        ASSERT_NE(ler(banco()), original);
    }

    // A gzip file made by the gzip tool from a file named duno.mdb with this content.
    QString gzipDeUmDunoMdb(const QString &nomeBackup, const QByteArray &conteudo)
    {
        // A folder of its own lets the source be called duno.mdb without touching the real
        // database. gzip stores the source's name in its header, so the result looks like a backup
        // by name and only its content is false.
        QDir(dir.path()).mkpath(QStringLiteral("outro"));
        const QString fonte = dir.write(QStringLiteral("outro/duno.mdb"), conteudo);
        const QString backup = dir.file(nomeBackup);
        // -c leaves the source in place and writes to standard output, which executar() sends into
        // the backup file.
        EXPECT_EQ(executar(QStringLiteral("gzip"), {QStringLiteral("-c"), fonte}, Restricao::Nenhuma, backup).saida, 0);
        return backup;
    }

    // Files of the folder other than the ones named.
    QStringList sobras(const QString &pasta, const QStringList &esperados) const
    {
        // Hidden files are listed too, so a temporary file that starts with a dot does not go
        // unseen. Subfolders are not. An expected name that is absent does no harm, as removing it
        // from the list changes nothing.
        QStringList nomes = QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &nome : esperados)
            nomes.removeAll(nome);
        return nomes;
    }

    // For runs whose standard output is of no interest; the others call executar() with programa()
    // and an output file.
    Execucao rodar(const QStringList &argumentos, Restricao restricao = Restricao::Nenhuma)
    {
        return executar(programa(), argumentos, restricao);
    }

    // The question a restore asks, answered by --sim.
    static QString pergunta(const QString &backup)
    {
        // The path appears just as it was given on the command line. Restore prints this to
        // standard error ahead of the outcome, with or without --sim.
        return QStringLiteral("Confirme: A base de dados atual será substituída pela cópia de segurança ") + backup
               + QStringLiteral(". Deseja continuar?\n");
    }

    TempDir dir;
    // For runs that must leave the file alone down to the last byte.
    QByteArray original;
    // For checks after a restore, where the content must agree but the bytes may not.
    QByteArray conteudoOriginal;
};

} // namespace

TEST_F(DunoCli, BackupThenRestorePutsTheDatabaseBack)
{
    const QString copia = dir.file(QStringLiteral("DUNO200603051407.bkp"));
    const Execucao backup = rodar({QStringLiteral("backup"), copia});
    EXPECT_EQ(backup.saida, 0) << backup.erros.toStdString();
    EXPECT_EQ(backup.erros, "Informação: Cópia de segurança criada com sucesso\n");
    // This looks at the files directly in the temporary folder, where the backup was written; the
    // program and data folders are not listed.
    EXPECT_EQ(sobras(dir.path(), {QStringLiteral("DUNO200603051407.bkp")}), QStringList()) << "no temporary file left";

    // From here on the database differs from the backup, so both a refused and a completed restore
    // can be told from its content.
    alterarBanco();
    const Execucao semSim = rodar({QStringLiteral("restore"), copia});
    EXPECT_EQ(semSim.saida, 1) << "without --sim the answer is no";
    EXPECT_EQ(semSim.erros, pergunta(copia));
    // Still unequal to the delivered content, so the declined restore has not put the backup in
    // place.
    EXPECT_NE(conteudo(banco()), conteudoOriginal);

    const Execucao restore = rodar({QStringLiteral("--sim"), QStringLiteral("restore"), copia});
    EXPECT_EQ(restore.saida, 0) << restore.erros.toStdString();
    EXPECT_EQ(restore.erros, pergunta(copia) + QStringLiteral("Informação: Restauração concluída com sucesso\n"));
    EXPECT_EQ(conteudo(banco()), conteudoOriginal);
    // duno.ldb may stay beside the database; any other name, such as a part-written copy, counts
    // as left over.
    EXPECT_EQ(sobras(dir.file(QStringLiteral("dados")), {QStringLiteral("duno.mdb"), QStringLiteral("duno.ldb")}),
              QStringList());
}

// Each case meets one cause: the database in use, a file of another format, a missing backup, a
// missing folder. The bytes are compared once at the end, as none of them may have touched the
// database.
TEST_F(DunoCli, FailuresPrintTheMessageAndExitNonZero)
{
    const QString copia = dir.file(QStringLiteral("copia.bkp"));
    // A real backup, made before the lock is taken, so that the first restore can fail for no
    // other reason than the lock.
    ASSERT_EQ(rodar({QStringLiteral("backup"), copia}).saida, 0);

    // The lock held by the test process plays another copy at work. Shared use is enough to stop a
    // restore, and the refusal comes after the question.
    ShareLock outraCopia(banco());
    ASSERT_EQ(outraCopia.acquire(ShareLock::Mode::Shared), ShareLock::Result::Acquired);
    const Execucao emUso = rodar({QStringLiteral("--sim"), QStringLiteral("restore"), copia});
    EXPECT_EQ(emUso.saida, 1);
    EXPECT_EQ(emUso.erros, pergunta(copia) + "Informação: Não será possível efetuar a restauração da base de dados neste momento, pois "
                           "possivelmente ela está sendo utilizada por algum outro usuário.\n");
    // Given up here so that the cases below fail for their own cause.
    outraCopia.release();

    const Execucao texto = rodar({QStringLiteral("restore"), dir.write(QStringLiteral("notas.txt"), "nada")});
    EXPECT_EQ(texto.saida, 1);
    EXPECT_TRUE(texto.erros.contains(QStringLiteral("não possui o formato correspondente"))) << texto.erros.toStdString();

    const Execucao semArquivo = rodar({QStringLiteral("restore"), dir.file(QStringLiteral("falta.bkp"))});
    EXPECT_EQ(semArquivo.saida, 1);
    // The whole of standard error is compared, which shows that no question is asked about a
    // backup that does not exist.
    EXPECT_EQ(semArquivo.erros, QStringLiteral("E R R O: O arquivo de backup ") + dir.file(QStringLiteral("falta.bkp"))
                                    + QStringLiteral(" não foi encontrado\n"));

    const Execucao semPasta = rodar({QStringLiteral("backup"), QStringLiteral("/nao/existe/copia.bkp")});
    EXPECT_EQ(semPasta.saida, 1);
    // The message names the missing folder, not just the file. What follows "Detalhe: " is left
    // open.
    EXPECT_TRUE(semPasta.erros.startsWith(QStringLiteral("Erro: Não foi possível criar o arquivo \"/nao/existe/copia.bkp\": "
                                                         "a pasta \"/nao/existe\" não existe.\nDetalhe: ")))
        << semPasta.erros.toStdString();
    EXPECT_EQ(ler(banco()), original);
}

TEST_F(DunoCli, RestoreRefusesAGzipThatHoldsNoDatabase)
{
    struct Caso
    {
        const char *nome;
        QByteArray conteudo;
    };
    // All three are proper gzip files around a wrong content. The last starts like a real database
    // and then breaks off, so looking at its beginning alone would not be enough to refuse it.
    const Caso casos[] = {
        {"a text", "Apenas anotações, nenhuma base de dados.\r\n"},
        {"an empty file", QByteArray()},
        {"the first half of a database", original.left(original.size() / 2)},
    };
    for (const Caso &c : casos) {
        // The same backup name is used again in each round; gzip's output overwrites it.
        const QString backup = gzipDeUmDunoMdb(QStringLiteral("falso.bkp"), c.conteudo);
        const Execucao restore = rodar({QStringLiteral("--sim"), QStringLiteral("restore"), backup});
        EXPECT_EQ(restore.saida, 1) << c.nome;
        // The question comes first, so the content is judged after the yes. Only the start is
        // compared, because the detail may differ from case to case.
        EXPECT_TRUE(restore.erros.startsWith(pergunta(backup) + QStringLiteral("Erro: O arquivo de backup ") + backup
                                             + QStringLiteral(" não contém uma base de dados válida. A base de dados "
                                                              "atual foi mantida.\nDetalhe: ")))
            << c.nome << ": " << restore.erros.toStdString();
        // Compared by bytes, since a refused restore must not even rewrite the database with equal
        // content.
        EXPECT_EQ(ler(banco()), original) << c.nome;
        EXPECT_EQ(sobras(dir.file(QStringLiteral("dados")), {QStringLiteral("duno.mdb"), QStringLiteral("duno.ldb")}),
                  QStringList())
            << c.nome;
    }
}

TEST_F(DunoCli, BackupOntoTheDatabaseItselfIsRefused)
{
    // QFile::link makes symbolic links, one to the file and one to its folder. The hard link below
    // needs the POSIX call; it is a second name of the same file, which a comparison of resolved
    // paths cannot tell.
    ASSERT_TRUE(QFile::link(banco(), dir.file(QStringLiteral("atalho.bkp"))));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("dados")), dir.file(QStringLiteral("pasta-atalho"))));
    ASSERT_EQ(::link(QFile::encodeName(banco()).constData(),
                     QFile::encodeName(dir.file(QStringLiteral("vinculo.bkp"))).constData()),
              0);

    // Four names lead to the same file. Each must be refused before anything is written, for a
    // backup that first emptied its target would destroy the data it is to copy.
    for (const QString &alvo : {banco(), dir.file(QStringLiteral("atalho.bkp")),
                                dir.file(QStringLiteral("pasta-atalho/duno.mdb")), dir.file(QStringLiteral("vinculo.bkp"))}) {
        const Execucao backup = rodar({QStringLiteral("backup"), alvo});
        EXPECT_EQ(backup.saida, 1) << alvo.toStdString();
        EXPECT_EQ(backup.erros, QStringLiteral("E R R O: O arquivo de backup ") + alvo
                                    + QStringLiteral(" é o próprio arquivo de dados do sistema. Escolha outro nome para "
                                                     "a cópia de segurança.\n"));
        EXPECT_EQ(ler(banco()), original) << alvo.toStdString();
    }
    // The link must not have been replaced by an ordinary file either.
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("atalho.bkp"))).isSymLink());
}

TEST_F(DunoCli, RestoreKeepsABackupNamedLikeAWorkingFileOfTheDatabase)
{
    // The backup lies in the data folder under a name that looks like the database's own working
    // file. A restore that wrote its temporary copy there, or cleared such names away, would
    // destroy the backup.
    const QString backup = dir.file(QStringLiteral("dados/duno.mdb.restore"));
    ASSERT_EQ(rodar({QStringLiteral("backup"), backup}).saida, 0);
    // Kept from before the restore, so that the last check shows the backup unchanged to the byte.
    const QByteArray copia = ler(backup);
    alterarBanco();

    const Execucao restore = rodar({QStringLiteral("--sim"), QStringLiteral("restore"), backup});
    EXPECT_EQ(restore.saida, 0) << restore.erros.toStdString();
    EXPECT_EQ(conteudo(banco()), conteudoOriginal);
    EXPECT_EQ(ler(backup), copia);
}

TEST_F(DunoCli, ABackupCutShortLeavesTheOldOneIntact)
{
    const QString copia = dir.file(QStringLiteral("copias/DUNO.bkp"));
    QDir(dir.path()).mkpath(QStringLiteral("copias"));
    // Any bytes will do, as this file is only compared and never restored.
    const QByteArray anterior = "a cópia da semana passada";

    // In the first round the write fails and the program can still clean up and report; in the
    // second it is killed by the signal and can do neither.
    for (const Restricao restricao : {Restricao::TamanhoLimitado, Restricao::MorteNoLimite}) {
        const bool morre = restricao == Restricao::MorteNoLimite;
        // Written again in each round, because the unrestricted backup at the end of the other
        // branch replaces it.
        dir.write(QStringLiteral("copias/DUNO.bkp"), anterior);
        const Execucao backup = rodar({QStringLiteral("--sim"), QStringLiteral("backup"), copia}, restricao);
        EXPECT_EQ(ler(copia), anterior) << "killed: " << morre;
        if (morre) {
            // Ended by the signal, not by an exit of its own.
            EXPECT_EQ(backup.saida, -1);
            // What the dead program was writing is left under its temporary name only.
            const QStringList partes = sobras(dir.file(QStringLiteral("copias")), {QStringLiteral("DUNO.bkp")});
            // Asserted because first() below needs an entry.
            ASSERT_EQ(partes.size(), 1);
            EXPECT_TRUE(partes.first().startsWith(QLatin1String("DUNO.bkp.parcial-"))) << partes.first().toStdString();
            // The next backup of that name clears it away.
            ASSERT_EQ(rodar({QStringLiteral("--sim"), QStringLiteral("backup"), copia}).saida, 0);
            EXPECT_EQ(sobras(dir.file(QStringLiteral("copias")), {QStringLiteral("DUNO.bkp")}), QStringList());
            // What follows concerns a program that lived to print its message and to remove its
            // temporary file.
            continue;
        }
        EXPECT_EQ(backup.saida, 1);
        EXPECT_TRUE(backup.erros.contains(QStringLiteral("Não foi possivel realizar o processo de backup")))
            << backup.erros.toStdString();
        EXPECT_TRUE(backup.erros.contains(QStringLiteral(": o arquivo excede o tamanho máximo permitido.\nDetalhe: ")))
            << backup.erros.toStdString();
        // A failed backup must not announce success as well.
        EXPECT_FALSE(backup.erros.contains(QLatin1String("sucesso")));
        EXPECT_EQ(sobras(dir.file(QStringLiteral("copias")), {QStringLiteral("DUNO.bkp")}), QStringList());
    }

    // With no older copy to fall back on, a failed backup must leave nothing at all; a short file
    // under the final name would pass for a backup.
    QFile::remove(copia);
    ASSERT_EQ(rodar({QStringLiteral("backup"), copia}, Restricao::TamanhoLimitado).saida, 1);
    EXPECT_EQ(sobras(dir.file(QStringLiteral("copias")), {}), QStringList()) << "no backup under its final name";
}

TEST_F(DunoCli, ARestoreCutShortLeavesTheDatabaseIntact)
{
    const QString copia = dir.file(QStringLiteral("DUNO.bkp"));
    ASSERT_EQ(rodar({QStringLiteral("backup"), copia}).saida, 0);
    alterarBanco();
    // The measure here is the altered database and not the delivered one: an interrupted restore
    // has to leave what was there when it began.
    const QByteArray alterado = ler(banco());

    const Execucao restore = rodar({QStringLiteral("--sim"), QStringLiteral("restore"), copia}, Restricao::TamanhoLimitado);
    EXPECT_EQ(restore.saida, 1);
    EXPECT_TRUE(restore.erros.startsWith(pergunta(copia) + QStringLiteral("Erro: Não foi possível gravar o arquivo \"") + banco()
                                         + QStringLiteral("\": o arquivo excede o tamanho máximo permitido.\nDetalhe: ")))
        << restore.erros.toStdString();
    // Equal bytes show that the new content was not written over the database in place.
    EXPECT_EQ(ler(banco()), alterado);
    EXPECT_EQ(sobras(dir.file(QStringLiteral("dados")), {QStringLiteral("duno.mdb"), QStringLiteral("duno.ldb")}),
              QStringList());

    // Killed in the middle: the database as it was, the part written under its
    // temporary name, which the next restore clears away.
    const Execucao morta =
        rodar({QStringLiteral("--sim"), QStringLiteral("restore"), copia}, Restricao::MorteNoLimite);
    // -1 shows that the limit really ended the program, so the checks below are about a killed
    // restore.
    EXPECT_EQ(morta.saida, -1);
    EXPECT_EQ(ler(banco()), alterado);
    const QStringList partes = sobras(dir.file(QStringLiteral("dados")), {QStringLiteral("duno.mdb"), QStringLiteral("duno.ldb")});
    // A single part-written file, named after the database, is all that a killed run may leave
    // behind.
    ASSERT_EQ(partes.size(), 1);
    EXPECT_TRUE(partes.first().startsWith(QLatin1String("duno.mdb.parcial-"))) << partes.first().toStdString();
    // Without the limit, the same command has to succeed beside that leftover and remove it, which
    // the two checks below confirm.
    ASSERT_EQ(rodar({QStringLiteral("--sim"), QStringLiteral("restore"), copia}).saida, 0);
    EXPECT_EQ(conteudo(banco()), conteudoOriginal);
    EXPECT_EQ(sobras(dir.file(QStringLiteral("dados")), {QStringLiteral("duno.mdb"), QStringLiteral("duno.ldb")}),
              QStringList());
}

TEST_F(DunoCli, InstalledWhereItCannotWriteItKeepsEachUsersDatabaseAndSettingsInTheUsersFolders)
{
    // The install tree: the program and the delivered database, read-only.
    const QString instalado = dir.file(QStringLiteral("instalado"));
    QDir(dir.path()).mkpath(QStringLiteral("instalado"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DUNO_CLI), instalado + QStringLiteral("/duno-cli")));
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), instalado + QStringLiteral("/duno.mdb")));
    // The delivered file is read-only too, so the program cannot work on it where it lies.
    QFile::setPermissions(instalado + QStringLiteral("/duno.mdb"), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    // Read and execute permission let the program start from the folder, but no file can be
    // created there.
    ASSERT_TRUE(QFile::setPermissions(instalado, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Runs on each way out of the test, a skip or a failed assertion included, because both return
    // early. Without write permission the folder's files could not be deleted afterwards.
    const auto devolver = qScopeGuard([&] {
        QFile::setPermissions(instalado, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    // A trial write with the same restriction. If it succeeds, the folder is not really protected
    // here and the test could show nothing.
    if (executar(QStringLiteral("touch"), {instalado + QStringLiteral("/teste")}, Restricao::SemPrivilegio).saida == 0)
        GTEST_SKIP() << "this environment cannot take away the right to write into a read-only folder";

    const QString dados = dir.file(QStringLiteral("usuario/dados"));
    const QString configuracao = dir.file(QStringLiteral("usuario/configuracao"));
    // Set in the test process, whose environment executar() passes on. The guard below unsets
    // both, so that later tests do not inherit them.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dados));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuracao));
    const auto restaurar = qScopeGuard([] {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    });
    // This local name hides the fixture's programa(): the installed copy is started here, not the
    // one with a duno.ini beside it.
    const QString programa = instalado + QStringLiteral("/duno-cli");
    const QString bancoDoUsuario = dados + QStringLiteral("/duno/duno.mdb");

    // The first start copies the delivered database to the user's data folder
    // and writes duno.ini in the user's configuration folder.
    const Execucao primeira = executar(programa, {QStringLiteral("backup"), dir.file(QStringLiteral("um.bkp"))},
                                       Restricao::SemPrivilegio);
    ASSERT_EQ(primeira.saida, 0) << primeira.erros.toStdString();
    // Equal as dumps: the user's copy holds what was delivered.
    EXPECT_EQ(conteudo(bancoDoUsuario), conteudo(instalado + QStringLiteral("/duno.mdb")));
    EXPECT_TRUE(QString::fromLatin1(ler(configuracao + QStringLiteral("/duno/duno.ini")))
                    .startsWith(QStringLiteral("DiretorioBase=") + dados + QStringLiteral("/duno/\r\n")));
    // No duno.ini and no other new file in the install folder. entryList sorts by name, so the two
    // names can be compared in this order.
    EXPECT_EQ(QDir(instalado).entryList(QDir::Files), QStringList({QStringLiteral("duno-cli"), QStringLiteral("duno.mdb")}));

    // Later starts work on the user's own copy, as it now is.
    ASSERT_EQ(executar(QStringLiteral("sqlite3"), {bancoDoUsuario, QStringLiteral("CREATE TABLE marca (x)")}).saida, 0);
    // The same command once more, with another target. Were the delivered database copied again at
    // this start, the table just added would be gone.
    const Execucao segunda = executar(programa, {QStringLiteral("backup"), dir.file(QStringLiteral("dois.bkp"))},
                                      Restricao::SemPrivilegio);
    ASSERT_EQ(segunda.saida, 0) << segunda.erros.toStdString();
    EXPECT_TRUE(conteudo(bancoDoUsuario).contains("CREATE TABLE marca"));
}

TEST_F(DunoCli, AMissingPermissionIsNamedAsTheCause)
{
    const QString pasta = dir.file(QStringLiteral("protegida"));
    QDir(dir.path()).mkpath(QStringLiteral("protegida"));
    // The folder can be entered but not written, so creating the backup in it is what fails.
    ASSERT_TRUE(QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (executar(QStringLiteral("touch"), {pasta + QStringLiteral("/teste")}, Restricao::SemPrivilegio).saida == 0)
        GTEST_SKIP() << "this environment cannot take away the right to write into a read-only folder";

    const QString copia = pasta + QStringLiteral("/DUNO.bkp");
    const Execucao backup = rodar({QStringLiteral("backup"), copia}, Restricao::SemPrivilegio);
    // Given back before the checks, so that the folder can be cleared whatever their result.
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(backup.saida, 1);
    EXPECT_TRUE(backup.erros.startsWith(QStringLiteral("Erro: Não foi possível criar o arquivo \"") + copia
                                        + QStringLiteral("\": não há permissão de acesso.\nDetalhe: ")))
        << backup.erros.toStdString();

    const QString ilegivel = dir.file(QStringLiteral("ilegivel.bkp"));
    ASSERT_EQ(rodar({QStringLiteral("backup"), ilegivel}).saida, 0);
    // Writing is the only right left, so the backup exists but cannot be opened for reading.
    ASSERT_TRUE(QFile::setPermissions(ilegivel, QFileDevice::WriteOwner));
    const Execucao restore = rodar({QStringLiteral("restore"), ilegivel}, Restricao::SemPrivilegio);
    EXPECT_EQ(restore.saida, 1);
    // The message stands at the very start, so no question was asked. Without --sim the run could
    // otherwise have ended at the no.
    EXPECT_TRUE(restore.erros.startsWith(QStringLiteral("Erro: Não foi possível abrir o arquivo \"") + ilegivel
                                         + QStringLiteral("\": não há permissão de acesso.\nDetalhe: ")))
        << "not a file of another format: " << restore.erros.toStdString();
    EXPECT_EQ(ler(banco()), original);
}

TEST_F(DunoCli, HelpAndVersionGoToStandardOutputAndExitZero)
{
    // One file serves all runs of this test, as each run empties it before writing.
    const QString saida = dir.file(QStringLiteral("saida.txt"));
    for (const char *opcao : {"--help", "-h"}) {
        const Execucao ajuda = executar(programa(), {QString::fromLatin1(opcao)}, Restricao::Nenhuma, saida);
        EXPECT_EQ(ajuda.saida, 0) << opcao;
        EXPECT_EQ(ajuda.erros, QString()) << opcao;
        const QString texto = QString::fromUtf8(ler(saida));
        EXPECT_TRUE(texto.startsWith(QLatin1String("uso:\n"))) << texto.toStdString();
        // The help has to name each command together with its arguments, not only the word.
        for (const char *comando : {"backup ARQUIVO", "restore ARQUIVO", "importar FASE ARQUIVO", "criticar [--fase N]",
                                    "gerar [--fase N] [--pasta PASTA]", "relatorio-planos", "--version"})
            EXPECT_TRUE(texto.contains(QLatin1String(comando))) << comando;
    }

    const Execucao versao = executar(programa(), {QStringLiteral("--version")}, Restricao::Nenhuma, saida);
    EXPECT_EQ(versao.saida, 0);
    // DUNO_VERSAO is a string literal, joined with its neighbours at compile time, so the whole
    // output is compared to the byte.
    EXPECT_EQ(ler(saida), QByteArray("duno-cli " DUNO_VERSAO "\n"));
    // The other program gives the same version under its own name and also ends by itself with 0.
    const Execucao janelas = executar(QStringLiteral(DUNO_PROGRAMA), {QStringLiteral("--version")}, Restricao::Nenhuma, saida);
    EXPECT_EQ(janelas.saida, 0);
    EXPECT_EQ(ler(saida), QByteArray("duno " DUNO_VERSAO "\n"));

    // Anything else with them is wrong usage, told on standard error.
    const Execucao misturada = executar(programa(), {QStringLiteral("--help"), QStringLiteral("backup")},
                                        Restricao::Nenhuma, saida);
    EXPECT_EQ(misturada.saida, 2);
    EXPECT_TRUE(misturada.erros.startsWith(QLatin1String("uso:\n")));
    // Empty, although the run before had written its version there: the file is cleared at each
    // start, and the usage text went to standard error.
    EXPECT_EQ(ler(saida), QByteArray());
}

TEST_F(DunoCli, WrongUsageOrNoConfiguredDatabaseExitNonZero)
{
    // No command, an unknown command, and a command without its file. Wrong usage gives 2; a
    // well-formed call that fails gives 1, as below.
    EXPECT_EQ(rodar({}).saida, 2);
    EXPECT_EQ(rodar({QStringLiteral("compactar"), QStringLiteral("x")}).saida, 2);
    EXPECT_EQ(rodar({QStringLiteral("backup")}).saida, 2);

    // With neither duno.ini nor a database beside the program there is nothing to back up. The
    // message names the duno.ini it looked for.
    QFile::remove(dir.file(QStringLiteral("programa/duno.ini")));
    const Execucao semIni = rodar({QStringLiteral("backup"), dir.file(QStringLiteral("x.bkp"))});
    EXPECT_EQ(semIni.saida, 1);
    EXPECT_TRUE(semIni.erros.contains(QStringLiteral("nenhuma base de dados encontrada: o ")
                                      + dir.file(QStringLiteral("programa/duno.ini"))))
        << semIni.erros.toStdString();
    // The failed run must not leave an empty backup that looks like a good one.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.bkp"))));

    // A first run beside the delivered database finds it as the program does.
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("programa/duno.mdb"))));
    const Execucao junto = rodar({QStringLiteral("backup"), dir.file(QStringLiteral("x.bkp"))});
    EXPECT_EQ(junto.saida, 0) << junto.erros.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("x.bkp"))));
    // The duno.ini removed above is there again: the start that found the database beside the
    // program has written it.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("programa/duno.ini"))));
}

TEST_F(DunoCli, BancoOptionWorksOnTheNamedFileAndNeverCreatesOne)
{
    QDir(dir.path()).mkpath(QStringLiteral("outro"));
    // The spaces in the name check that the path is handled as a whole.
    const QString outro = dir.file(QStringLiteral("outro/copia de trabalho.mdb"));
    ASSERT_TRUE(QFile::copy(banco(), outro));
    QFile::setPermissions(outro, QFile::permissions(outro) | QFileDevice::WriteOwner);
    // Kept to show at the end that --banco does not alter the configured settings.
    const QByteArray ini = ler(dir.file(QStringLiteral("programa/duno.ini")));

    const QString copia = dir.file(QStringLiteral("outro.bkp"));
    const Execucao backup = rodar({QStringLiteral("--banco"), outro, QStringLiteral("backup"), copia});
    ASSERT_EQ(backup.saida, 0) << backup.erros.toStdString();

    // The change goes to the named file; the restore puts that file back and
    // leaves the configured database alone.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outro"));
        db.setDatabaseName(outro);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE alteracao (id INT)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outro"));
    const Execucao restore = rodar({QStringLiteral("--sim"), QStringLiteral("--banco"), outro,
                                    QStringLiteral("restore"), copia});
    EXPECT_EQ(restore.saida, 0) << restore.erros.toStdString();
    // The named file was copied from the configured database, so the remembered dump is its
    // content before the change as well.
    EXPECT_EQ(conteudo(outro), conteudoOriginal);
    EXPECT_EQ(ler(banco()), original);
    EXPECT_EQ(ler(dir.file(QStringLiteral("programa/duno.ini"))), ini);

    // SQLite by default creates a missing file when it opens it, so the checks below make sure
    // that a mistyped name leaves neither an empty database nor a backup of one.
    const QString falta = dir.file(QStringLiteral("outro/falta.mdb"));
    const Execucao semArquivo = rodar({QStringLiteral("--banco"), falta, QStringLiteral("backup"),
                                       dir.file(QStringLiteral("falta.bkp"))});
    EXPECT_EQ(semArquivo.saida, 1);
    EXPECT_TRUE(semArquivo.erros.contains(falta)) << semArquivo.erros.toStdString();
    EXPECT_FALSE(QFile::exists(falta));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("falta.bkp"))));

    const Execucao pasta = rodar({QStringLiteral("--banco"), dir.file(QStringLiteral("outro")), QStringLiteral("backup"),
                                  dir.file(QStringLiteral("pasta.bkp"))});
    EXPECT_EQ(pasta.saida, 1);

    // A file that is no database: the program's sentence alone, in Portuguese.
    const QString notas = dir.write(QStringLiteral("notas.txt"), "apenas notas\n");
    for (const char *comando : {"criticar", "backup"}) {
        QStringList argumentos{QStringLiteral("--banco"), notas, QLatin1String(comando)};
        // criticar needs no argument, while backup without a target would end as wrong usage and
        // never reach the database.
        if (QLatin1String(comando) == QLatin1String("backup"))
            argumentos << dir.file(QStringLiteral("notas.bkp"));
        const Execucao naoBanco = rodar(argumentos);
        EXPECT_EQ(naoBanco.saida, 1) << comando;
        const QStringList linhas = mensagens(naoBanco);
        EXPECT_TRUE(linhas.join(QLatin1Char('\n')).contains(
            QStringLiteral("Não foi possível abrir o banco de dados '%1': o arquivo não é um banco de dados ou está "
                           "danificado.").arg(notas)))
            << comando << ": " << naoBanco.erros.toStdString();
        // Qt's own warnings carry this class name; none of them may appear beside the program's
        // message.
        EXPECT_EQ(linhas.filter(QStringLiteral("QSqlDatabase")), QStringList()) << comando;
    }

    // An option without its value, then the same option given twice: both count as wrong usage,
    // even where the two values agree.
    EXPECT_EQ(rodar({QStringLiteral("--banco")}).saida, 2);
    EXPECT_EQ(rodar({QStringLiteral("--banco"), outro, QStringLiteral("--banco"), outro, QStringLiteral("backup"),
                     copia})
                  .saida,
              2);
}

TEST_F(DunoCli, RelatorioPlanosWritesThePlansReportToAPdf)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("planos"));
        db.setDatabaseName(banco());
        ASSERT_TRUE(db.open());
        // One query for each statement, because Qt's SQLite driver refuses several in one exec().
        // A failure shows the statement concerned.
        for (const QString &sql : SqlPlanosExemplo())
            ASSERT_TRUE(QSqlQuery(db).exec(sql)) << sql.toStdString();
        db.close();
    }
    // Possible only after the block above has destroyed the database object that used this
    // connection.
    QSqlDatabase::removeDatabase(QStringLiteral("planos"));

    const QString todos = dir.file(QStringLiteral("todos.pdf"));
    const QString saida = dir.file(QStringLiteral("saida.txt"));
    const Execucao tudo = executar(programa(), {QStringLiteral("relatorio-planos"), todos}, Restricao::Nenhuma, saida);
    ASSERT_EQ(tudo.saida, 0) << tudo.erros.toStdString();
    EXPECT_EQ(mensagens(tudo), QStringList()) << "nothing but the file's name is written";
    EXPECT_EQ(ler(saida), todos.toUtf8() + "\n");
    const QStringList paginas = paginasDoPdf(todos);
    // Asserted, as the loop reads pages 0 to 3.
    ASSERT_EQ(paginas.size(), 4); // the first plan takes two pages
    const char *codigos[] = {"P001", "P001", "P002", "P003"};
    for (int i = 0; i < 4; ++i) {
        // simplified() turns each run of spaces and line breaks into one space, so the way text is
        // taken out of the PDF does not matter. The codes show that the plans come in order and
        // that page 2 still belongs to P001.
        EXPECT_TRUE(paginas[i].simplified().contains(QStringLiteral("Código: ") + QLatin1String(codigos[i])))
            << paginas[i].toStdString();
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Relatório de Planos Antigos")));
    }
    // Both pages of the first plan are joined, so it does not matter on which of them a section
    // falls.
    const QString p001 = (paginas[0] + paginas[1]).simplified();
    for (const char *secao : {"Dados Gerais", "Tabela de Faixa Etária", "Exclusões de cobertura", "Diagnósticos",
                              "2 estabelecimentos de saúde"})
        EXPECT_TRUE(p001.contains(QString::fromUtf8(secao))) << secao;

    const QString um = dir.file(QStringLiteral("um.pdf"));
    const Execucao plano = rodar({QStringLiteral("--banco"), banco(), QStringLiteral("relatorio-planos"),
                                  QStringLiteral("--plano"), QStringLiteral("P003"), um});
    ASSERT_EQ(plano.saida, 0) << plano.erros.toStdString();
    const QString texto = textoDoPdf(um);
    EXPECT_TRUE(texto.simplified().contains(QStringLiteral("Código: P003")));
    // The chosen plan's report must not carry another plan along.
    EXPECT_FALSE(texto.contains(QStringLiteral("P001")));

    const QString nenhum = dir.file(QStringLiteral("nenhum.pdf"));
    const Execucao desconhecido =
        rodar({QStringLiteral("relatorio-planos"), QStringLiteral("--plano"), QStringLiteral("X9"), nenhum});
    EXPECT_EQ(desconhecido.saida, 1);
    EXPECT_EQ(mensagens(desconhecido), QStringList{QStringLiteral("E R R O: Plano de código \"X9\" não cadastrado.")});
    // The unknown code is noticed before the PDF is created, so no empty report remains.
    EXPECT_FALSE(QFile::exists(nenhum));

    const QString falta = dir.file(QStringLiteral("falta.mdb"));
    const Execucao semBanco = rodar({QStringLiteral("--banco"), falta, QStringLiteral("relatorio-planos"), nenhum});
    EXPECT_EQ(semBanco.saida, 1);
    EXPECT_TRUE(semBanco.erros.contains(falta)) << semBanco.erros.toStdString();
    EXPECT_FALSE(QFile::exists(falta));

    EXPECT_EQ(rodar({QStringLiteral("relatorio-planos")}).saida, 2);
    // --plano takes um as its value, which leaves no name for the PDF; the call is therefore wrong
    // usage and not a report on a plan of that name.
    EXPECT_EQ(rodar({QStringLiteral("relatorio-planos"), QStringLiteral("--plano"), um}).saida, 2);
}

TEST_F(DunoCli, RelatorioPlanosWithNoPlanSaysSoAndWritesNothing)
{
    const QString arquivo = dir.file(QStringLiteral("vazio.pdf"));
    // The fixture's database is used as delivered, without the example plans, so there is nothing
    // to print.
    const Execucao vazio = rodar({QStringLiteral("relatorio-planos"), arquivo});
    EXPECT_EQ(vazio.saida, 1);
    // The notice is the only line, and the exit code is 1 although it is worded as information, so
    // a script can tell that no report was made.
    EXPECT_EQ(mensagens(vazio), QStringList{QStringLiteral("Informação: Não existe planos a serem impressos!")});
    EXPECT_FALSE(QFile::exists(arquivo));
}
