/*
 * Exercises backup and restore of a registry kept in an SQLite file: a backup is a gzip of the
 * database with its name inside, and a restore checks and expands such a file before it takes the
 * database's place. The fixture gives a test its own folder and a database of three rows, opened
 * through the connection that the copier works with and must leave open. Results are judged by the
 * recorded dialogs, the row count, the bytes on disk, and gzip and sqlite3 as independent readers.
 * Where a restore is refused or fails, the old rows must still be there.
 */
#include "ArquivoGzip.h"
#include "BackupRestore.h"
#include "DefinicoesTeste.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "db/Connection.h"
#include "db/ShareLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/file.h>

namespace {

// A file that cannot be opened reads as empty, so a comparison with known content fails instead of
// stopping the test.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Output of an outside program, to check our files with other tools.
QByteArray executar(const QString &programa, const QStringList &argumentos)
{
    // No shell is involved and the wait has no limit. A nonzero exit gives "(falhou)", which
    // cannot pass for an empty result.
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(-1);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("(falhou)");
}

// The database lives in a subfolder of its own, apart from the backups, which lets a test list
// that folder and notice any leftover of a restore.
class BackupRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        QDir(dir.path()).mkpath(QStringLiteral("dados"));
        criarBanco(banco(), 3);
        // Read before the connection opens the file; the reference for the tests that demand an
        // unchanged database byte for byte.
        original = ler(banco());
        conexao.setDatabasePath(banco());
        conexao.open();
    }

    QString banco() const { return dir.file(QStringLiteral("dados/duno.mdb")); }

    // A database with the tables that make it the program's and `linhas`
    // rows of hard-to-compress data.
    static void criarBanco(const QString &caminho, int linhas)
    {
        QStringList comandos{QStringLiteral("CREATE TABLE TB_OPERADORA (nr_reg_oper TEXT)"),
                             QStringLiteral("CREATE TABLE TB_CONTROLE (id_tipo_info INT)"),
                             QStringLiteral("CREATE TABLE TB_PLANO_ANTIGO (id_plano_antigo INT)"),
                             QStringLiteral("CREATE TABLE dados (id INT, conteudo BLOB)")};
        // Ids run from 0 to linhas - 1. Each row adds 40000 random bytes, so the default three
        // make about 120 kB that gzip can hardly shrink, and a backup cut in half really loses
        // data.
        for (int i = 0; i < linhas; ++i)
            comandos << QStringLiteral("INSERT INTO dados VALUES (%1, randomblob(40000))").arg(i);
        DefinicoesTeste::criarBanco(caminho, comandos);
    }

    // Counts through the program's connection, so it also shows that the connection works again. A
    // failed query gives -1, which no expected count matches.
    int linhas()
    {
        QSqlQuery q(conexao.database());
        return q.exec(QStringLiteral("SELECT count(*) FROM dados")) && q.next() ? q.value(0).toInt() : -1;
    }

    static QString pergunta(const QString &arquivo)
    {
        return QStringLiteral("A base de dados atual será substituída pela cópia de segurança ") + arquivo
               + QStringLiteral(". Deseja continuar?");
    }

    // Makes a backup of a different database, told apart by its number of rows. The name given is
    // stored inside the gzip, while the file on disk gets .bkp added: DUNO.MDB is found in
    // DUNO.MDB.bkp.
    QString copiaDeOutroBanco(const QString &nomeArquivo, int quantidade)
    {
        QDir(dir.path()).mkpath(QStringLiteral("outro"));
        const QString outro = dir.file(QStringLiteral("outro/") + nomeArquivo);
        criarBanco(outro, quantidade);
        const QString copia = dir.file(nomeArquivo + QStringLiteral(".bkp"));
        QString erro;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(ArquivoGzip::Compactar(outro, QFileInfo(outro).fileName(), copia, &erro)) << erro.toStdString();
        return copia;
    }

    TempDir dir;
    QByteArray original;
    Connection conexao{QStringLiteral("backup-teste")};
    // Its initializer calls banco(), which uses dir, and takes conexao, so both must be declared
    // above. Only the path is needed at this point; SetUp creates the file later.
    TBackupRestore copia{conexao, banco()};
};

} // namespace

TEST_F(BackupRestore, BackupIsAPlainGzipOfTheDatabaseNamedInside)
{
    const QString arquivo = dir.file(QStringLiteral("DUNO200603051407.bkp"));
    EXPECT_TRUE(copia.Backup(arquivo));
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{"Cópia de segurança criada com sucesso"});
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Information);
    EXPECT_TRUE(conexao.isOpen()) << "the connection is reopened";

    const QByteArray gz = ler(arquivo);
    EXPECT_EQ(gz.left(4).toHex(), "1f8b0808") << "deflate, file name and nothing else";
    EXPECT_EQ(gz.at(8), '\0') << "XFL of level 6";
    // The name starts right after the ten fixed bytes of the header: eight characters and the zero
    // that ends them. The length 9 is given because a plain C string would stop before that zero.
    EXPECT_EQ(gz.mid(10, 9), QByteArray("duno.mdb\0", 9));
    // The engine's copy of the database: the same rows, page by page.
    const QString expandido = dir.write(QStringLiteral("expandido.mdb"),
                                        executar(QStringLiteral("gzip"), {QStringLiteral("-dc"), arquivo}));
    // The dump writes schema and rows as SQL, so the contents are compared and not the layout of
    // the pages.
    EXPECT_EQ(executar(QStringLiteral("sqlite3"), {expandido, QStringLiteral(".dump")}),
              executar(QStringLiteral("sqlite3"), {banco(), QStringLiteral(".dump")}));
    EXPECT_EQ(QFileInfo(expandido).size(), original.size());
}

TEST_F(BackupRestore, BackupFailuresAreReportedAndTheConnectionComesBack)
{
    // The folder does not exist, so the output file cannot be created.
    EXPECT_FALSE(copia.Backup(QStringLiteral("/nao/existe/copia.bkp")));
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty()) << "no success message";
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    EXPECT_TRUE(TestPresenter::global().errorBoxes().first().contains(QLatin1String("/nao/existe/copia.bkp")));
    EXPECT_TRUE(conexao.isOpen());

    TestPresenter::global().reset();
    // Shares the open connection but names a database file that is not there. This case is told in
    // a message dialog, while the output that could not be created above went to an error box.
    TBackupRestore semBanco(conexao, dir.file(QStringLiteral("dados/falta.mdb")));
    EXPECT_FALSE(semBanco.Backup(dir.file(QStringLiteral("x.bkp"))));
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    EXPECT_EQ(TestPresenter::global().messages().first().text,
              QStringLiteral("O arquivo de dados ") + dir.file(QStringLiteral("dados/falta.mdb"))
                  + QStringLiteral(" não foi encontrado"));
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Error);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.bkp"))));
}

TEST_F(BackupRestore, RestorePutsBackACopyWhateverItsNameOnDisk)
{
    const QString arquivo = dir.file(QStringLiteral("backup.bkp"));
    ASSERT_TRUE(copia.Backup(arquivo));
    ASSERT_TRUE(QFile::rename(arquivo, dir.file(QStringLiteral("outro-nome.qualquer"))));
    // A QSqlQuery built with a statement runs it at once. The fourth row is newer than the backup,
    // so the count going back to three proves the replacement.
    QSqlQuery(QStringLiteral("INSERT INTO dados VALUES (99, NULL)"), conexao.database());
    ASSERT_EQ(linhas(), 4);

    TestPresenter::global().reset();
    EXPECT_TRUE(copia.Restore(dir.file(QStringLiteral("outro-nome.qualquer"))));
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              (QStringList{pergunta(dir.file(QStringLiteral("outro-nome.qualquer"))), "Restauração concluída com sucesso"}));
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Confirmation);
    EXPECT_TRUE(conexao.isOpen());
    EXPECT_EQ(linhas(), 3);
    // The file the backup is expanded into must not stay beside the database.
    EXPECT_FALSE(QFile::exists(banco() + QStringLiteral(".restore")));
}

TEST_F(BackupRestore, RestoreMatchesTheStoredNameIgnoringCase)
{
    const QString arquivo = copiaDeOutroBanco(QStringLiteral("DUNO.MDB"), 5);
    EXPECT_TRUE(copia.Restore(arquivo));
    EXPECT_EQ(TestPresenter::global().messageTexts(), (QStringList{pergunta(arquivo), "Restauração concluída com sucesso"}));
    EXPECT_EQ(linhas(), 5);
}

// Two different refusals: a well-formed gzip whose stored name is missing or is not the
// database's, and a file whose header cannot be read as a backup's at all.
TEST_F(BackupRestore, RestoreRefusesFilesThatAreNotBackupsOfTheDatabase)
{
    const QString naoContem = QStringLiteral("O arquivo de backup selecionado não contém a base de dados do sistema.");
    const QString formato = QStringLiteral("O arquivo selecionado não possui o formato correspondente ao arquivo de backup.");
    dir.write(QStringLiteral("notes.txt"), "anotações\n");
    const QString notas = dir.file(QStringLiteral("notes.txt.gz"));
    QString erro;
    ASSERT_TRUE(ArquivoGzip::Compactar(dir.file(QStringLiteral("notes.txt")), QStringLiteral("notes.txt"), notas, &erro));
    const QString semNome = dir.file(QStringLiteral("sem-nome.gz"));
    // With -n gzip leaves the name out, so the right contents alone are not enough to be accepted.
    dir.write(QStringLiteral("sem-nome.gz"), executar(QStringLiteral("gzip"), {QStringLiteral("-nc"), banco()}));

    // The hexadecimal cases begin like a real backup but end within the header or just after it,
    // at 4 or 12 bytes.
    const std::pair<QString, QString> casos[] = {
        {notas, naoContem},
        {semNome, naoContem},
        {dir.write(QStringLiteral("texto.bkp"), "DUNO - apenas um texto\r\n"), formato},
        {dir.write(QStringLiteral("curto.bkp"), QByteArray::fromHex("1f8b0808")), formato},
        {dir.write(QStringLiteral("nome-sem-fim.bkp"), QByteArray::fromHex("1f8b08080000000000036475")), formato},
        {dir.write(QStringLiteral("reservado.bkp"), QByteArray::fromHex("1f8b08200000000000030000")), formato},
    };
    for (const auto &[arquivo, mensagem] : casos) {
        TestPresenter::global().reset();
        EXPECT_FALSE(copia.Restore(arquivo));
        // One message only: the file is examined before the user is asked whether to replace the
        // database.
        ASSERT_EQ(TestPresenter::global().messages().size(), 1) << arquivo.toStdString();
        EXPECT_EQ(TestPresenter::global().messages().first().text, mensagem) << arquivo.toStdString();
        EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Information);
    }
    EXPECT_EQ(ler(banco()), original);

    TestPresenter::global().reset();
    EXPECT_FALSE(copia.Restore(dir.file(QStringLiteral("falta.bkp"))));
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{QStringLiteral("O arquivo de backup ") + dir.file(QStringLiteral("falta.bkp"))
                          + QStringLiteral(" não foi encontrado")});
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Error);
}

TEST_F(BackupRestore, RestoreIsRefusedWhileAnotherCopyHoldsTheDatabase)
{
    const QString arquivo = copiaDeOutroBanco(QStringLiteral("duno.mdb"), 5);
    ShareLock outraCopia(banco());
    // A shared hold can be taken although the program has the database open, and it is enough to
    // refuse the restore, which needs the database for itself. Here the refusal comes after the
    // question.
    ASSERT_EQ(outraCopia.acquire(ShareLock::Mode::Shared), ShareLock::Result::Acquired);

    EXPECT_FALSE(copia.Restore(arquivo));
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              (QStringList{pergunta(arquivo), "Não será possível efetuar a restauração da base de dados neste momento, "
                                              "pois possivelmente ela está sendo utilizada por algum outro usuário."}));
    EXPECT_TRUE(conexao.isOpen());
    EXPECT_EQ(linhas(), 3);
}

TEST_F(BackupRestore, InterruptedExpansionLeavesTheOldDatabaseIntact)
{
    const QByteArray inteiro = ler(copiaDeOutroBanco(QStringLiteral("duno.mdb"), 5));
    // Half the file keeps the whole header, so the backup is recognized and the loss shows up only
    // during the expansion.
    const QString truncado = dir.write(QStringLiteral("truncado.bkp"), inteiro.left(inteiro.size() / 2));
    QByteArray corrompido = inteiro;
    // A gzip ends with four bytes of CRC and four of size, so the sixth byte from the end lies in
    // the CRC. XOR with a nonzero value always changes it: the data expands completely and only
    // the final check fails.
    corrompido[corrompido.size() - 6] = static_cast<char>(corrompido[corrompido.size() - 6] ^ 0x55);
    const QString crcErrado = dir.write(QStringLiteral("crc-errado.bkp"), corrompido);

    for (const QString &arquivo : {truncado, crcErrado}) {
        TestPresenter::global().reset();
        EXPECT_FALSE(copia.Restore(arquivo));
        // The question was asked, so both files passed the first examination; the failure itself
        // goes to the error box.
        EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{pergunta(arquivo)}) << "no success message";
        EXPECT_EQ(TestPresenter::global().errorBoxes().size(), 1);
        EXPECT_TRUE(conexao.isOpen());
        EXPECT_EQ(linhas(), 3);
        EXPECT_FALSE(QFile::exists(banco() + QStringLiteral(".restore")));
    }
    // Closed first, so the file is read with no session of the program on it.
    conexao.close();
    EXPECT_EQ(ler(banco()), original);
}

TEST_F(BackupRestore, RestoreReportsEveryWholePercentWhileTheBarIsShown)
{
    QList<int> percentuais;
    QList<bool> barra;
    copia.Progresso = [&](int p) { percentuais << p; };
    copia.ExibirProgresso = [&](bool visivel) { barra << visivel; };
    // Thirty rows make about 1.2 MB, so one percent is roughly 12 kB of expanded data.
    ASSERT_TRUE(copia.Restore(copiaDeOutroBanco(QStringLiteral("duno.mdb"), 30)));

    // 0 to 100 inclusive makes 101 reports, none skipped or repeated. ASSERT stops a shorter list
    // here, before the loop indexes past its end.
    ASSERT_EQ(percentuais.size(), 101);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(percentuais[i], i);
    // Shown once and hidden once, in that order.
    EXPECT_EQ(barra, (QList<bool>{true, false}));
}

TEST_F(BackupRestore, EachOverwriteIsAskedFirstAndNoLeavesEverythingAsItWas)
{
    const QString arquivo = dir.write(QStringLiteral("anterior.bkp"), "a cópia da semana passada");
    // Sets the reply to the next question; without one, the confirmations in the other tests go
    // through.
    TestPresenter::global().answer(ModalResult::No);
    EXPECT_FALSE(copia.Backup(arquivo));
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{QStringLiteral("O arquivo ") + arquivo + QStringLiteral(" já existe. Deseja substituí-lo?")});
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Confirmation);
    EXPECT_EQ(ler(arquivo), "a cópia da semana passada");

    TestPresenter::global().reset();
    TestPresenter::global().answer(ModalResult::Yes);
    EXPECT_TRUE(copia.Backup(arquivo));
    // The old text is gone and the file now begins as a gzip does.
    EXPECT_TRUE(ler(arquivo).startsWith("\x1f\x8b"));

    const QString outro = copiaDeOutroBanco(QStringLiteral("duno.mdb"), 5);
    TestPresenter::global().reset();
    TestPresenter::global().answer(ModalResult::No);
    EXPECT_FALSE(copia.Restore(outro));
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{pergunta(outro)});
    EXPECT_EQ(linhas(), 3);
}

TEST_F(BackupRestore, ABackupIsRefusedWhileAnotherCopyHoldsTheDatabaseAlone)
{
    // The program's own hold on the database would keep the exclusive lock below from being
    // acquired.
    conexao.close();
    ShareLock importacao(banco());
    ASSERT_EQ(importacao.acquire(ShareLock::Mode::Exclusive), ShareLock::Result::Acquired);
    const QString arquivo = dir.file(QStringLiteral("durante.bkp"));
    EXPECT_FALSE(copia.Backup(arquivo));
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{QStringLiteral("Não foi possivel realizar o processo de backup \rO banco de dados '") + banco()
                          + QStringLiteral("' está em uso exclusivo por outra cópia do programa (compactação, importação "
                                           "ou restauração). Tente novamente em alguns instantes.")});
    EXPECT_FALSE(QFile::exists(arquivo));
    // The wildcard also catches a partial file written under the backup's name with a suffix.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("durante.bkp*")}, QDir::Files), QStringList());
}

TEST_F(BackupRestore, ABackupAfterAWriterWasKilledMidWriteHoldsTheLastCommittedState)
{
    // Another program writes more than its cache holds, so that half of its
    // change is in the file and the rest in its journal, and dies there.
    QProcess escritor;
    escritor.start(QStringLiteral("sqlite3"), {banco()});
    ASSERT_TRUE(escritor.waitForStarted());
    // The tiny cache makes SQLite write changed pages to the file before any commit. The three
    // rows are deleted and five new ones, ids 101 to 105, are inserted; the last SELECT prints its
    // word only once those statements have run.
    escritor.write("PRAGMA cache_size = 1;\nBEGIN;\nDELETE FROM dados;\n"
                   "INSERT INTO dados SELECT id + 100, randomblob(40000) FROM (SELECT 1 AS id UNION SELECT 2 UNION "
                   "SELECT 3 UNION SELECT 4 UNION SELECT 5);\nSELECT 'gravando';\n");
    // Waits for that word, so the kill falls after the writes and before a commit. Ten seconds
    // without output fail the test.
    while (!escritor.readAllStandardOutput().contains("gravando"))
        ASSERT_TRUE(escritor.waitForReadyRead(10000));
    // The process gets no chance to roll back or to remove its journal.
    escritor.kill();
    escritor.waitForFinished();
    // Confirms the scenario: with no journal left behind there would be nothing to recover.
    ASSERT_TRUE(QFile::exists(banco() + QStringLiteral("-journal")));

    const QString arquivo = dir.file(QStringLiteral("depois.bkp"));
    // The backup starts without an open session, so it is the one to meet the interrupted change
    // and have SQLite undo it from the journal.
    conexao.close();
    ASSERT_TRUE(copia.Backup(arquivo));
    const QString expandido = dir.write(QStringLiteral("expandido.mdb"),
                                        executar(QStringLiteral("gzip"), {QStringLiteral("-dc"), arquivo}));
    EXPECT_EQ(executar(QStringLiteral("sqlite3"), {expandido, QStringLiteral("PRAGMA integrity_check")}), "ok\n");
    // The committed rows, and none of 101 to 105.
    EXPECT_EQ(executar(QStringLiteral("sqlite3"), {expandido, QStringLiteral("SELECT group_concat(id) FROM dados")}),
              "0,1,2\n");
}

TEST_F(BackupRestore, ARestoreOfAnotherProgramsDatabaseOrOfAHugeExpansionIsRefusedAndTheDatabaseKept)
{
    // Another program's database under the right name.
    QDir(dir.path()).mkpath(QStringLiteral("alheio"));
    const QString alheio = dir.file(QStringLiteral("alheio/duno.mdb"));
    // TB_CONTROLE is present and so is not reported, even though its column differs from the
    // program's: the tables are recognized by name. The message lists just the two that are
    // absent.
    DefinicoesTeste::criarBanco(alheio, {QStringLiteral("CREATE TABLE foo (x)"), QStringLiteral("CREATE TABLE TB_CONTROLE (x)")});
    const QString estranho = dir.file(QStringLiteral("estranho.bkp"));
    QString erro;
    ASSERT_TRUE(ArquivoGzip::Compactar(alheio, QStringLiteral("duno.mdb"), estranho, &erro));
    EXPECT_FALSE(copia.Restore(estranho));
    EXPECT_EQ(TestPresenter::global().errorBoxes(),
              QStringList{QStringLiteral("O arquivo de backup ") + estranho
                          + QStringLiteral(" não contém a base de dados do sistema: faltam as tabelas TB_OPERADORA, "
                                           "TB_PLANO_ANTIGO. A base de dados atual foi mantida.")});
    EXPECT_EQ(linhas(), 3);

    // 100 MB of zeros said to be duno.mdb: the trailer's size alone refuses
    // it; with the trailer forged, the expansion stops at the limit.
    const QString zeros = dir.file(QStringLiteral("zeros.bkp"));
    QProcess gzip;
    gzip.setStandardOutputFile(zeros);
    // The zeros are written as duno.mdb so that gzip stores that name, and the 100 MB original is
    // deleted once compressed. What remains is a small file with a huge expansion.
    gzip.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("head -c 100000000 /dev/zero > '%1/duno.mdb' "
                                                                            "&& gzip -9 -c '%1/duno.mdb' && rm '%1/duno.mdb'")
                                                                 .arg(dir.file(QStringLiteral("alheio")))});
    ASSERT_TRUE(gzip.waitForFinished(60000));
    QByteArray forjado = ler(zeros);
    // The last four bytes of a gzip give the expanded size, lowest byte first: e8030000 reads as
    // 1000, far below the limit. The size announced no longer gives the file away, so the bytes
    // must be counted while expanding.
    forjado.replace(forjado.size() - 4, 4, QByteArray::fromHex("e8030000"));
    const QString disfarcado = dir.write(QStringLiteral("disfarcado.bkp"), forjado);
    for (const QString &arquivo : {zeros, disfarcado}) {
        TestPresenter::global().reset();
        EXPECT_FALSE(copia.Restore(arquivo));
        ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1) << arquivo.toStdString();
        EXPECT_TRUE(TestPresenter::global().errorBoxes().first().startsWith(
            QStringLiteral("O arquivo \"") + arquivo + QStringLiteral("\" se expande em mais de 64 MB")))
            << TestPresenter::global().errorBoxes().first().toStdString();
        EXPECT_EQ(linhas(), 3);
        // Nothing half expanded may stay in the folder, or refused files would fill the disk.
        EXPECT_EQ(QDir(dir.file(QStringLiteral("dados"))).entryList(QDir::Files),
                  (QStringList{QStringLiteral("duno.ldb"), QStringLiteral("duno.mdb")}));
    }
}

TEST_F(BackupRestore, TheNextBackupOfANameRemovesWhatAKilledOneLeftAndNothingOfARunningOne)
{
    const QString arquivo = dir.file(QStringLiteral("noite.bkp"));
    // Three partial files under the backup's name: an abandoned one that must go, one with a
    // suffix of the user's own, and one still being written. The last two must stay.
    const QString morto = dir.write(QStringLiteral("noite.bkp.parcial-k1ll3d"), "metade de uma cópia");
    const QString alheio = dir.write(QStringLiteral("noite.bkp.parcial-do-usuario"), "não é nosso");
    const QString emCurso = dir.write(QStringLiteral("noite.bkp.parcial-ativo"), "outra cópia escrevendo");
    QFile trava(emCurso);
    ASSERT_TRUE(trava.open(QIODevice::ReadOnly));
    // Locked for as long as trava is open, as the file of a running backup. flock locks belong to
    // the open file and not to the process, so this one also counts against another opening within
    // this same program. LOCK_NB fails at once instead of waiting.
    ASSERT_EQ(::flock(trava.handle(), LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(copia.Backup(arquivo));
    EXPECT_FALSE(QFile::exists(morto));
    EXPECT_TRUE(QFile::exists(alheio));
    EXPECT_TRUE(QFile::exists(emCurso));
}

TEST(BackupRestoreNome, DefaultNameCarriesThePrefixDateAndTime)
{
    // Month, day and hour are padded to two digits, and the seconds are dropped without rounding:
    // 14:07:59 gives 1407. The folder is used as given, with its final slash.
    EXPECT_EQ(TBackupRestore::NomePadrao(QStringLiteral("/opt/duno/"), QStringLiteral("DUNO"),
                                         QDateTime(QDate(2006, 3, 5), QTime(14, 7, 59))),
              "/opt/duno/DUNO200603051407.bkp");
}
