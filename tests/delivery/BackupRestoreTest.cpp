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

namespace {

QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Output of an outside program, to check our files with other tools.
QByteArray executar(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(-1);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("(falhou)");
}

class BackupRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        QDir(dir.path()).mkpath(QStringLiteral("dados"));
        criarBanco(banco(), 3);
        original = ler(banco());
        conexao.setDatabasePath(banco());
        conexao.open();
    }

    QString banco() const { return dir.file(QStringLiteral("dados/duno.mdb")); }

    // A database with `linhas` rows of hard-to-compress data.
    static void criarBanco(const QString &caminho, int linhas)
    {
        QStringList comandos{QStringLiteral("CREATE TABLE dados (id INT, conteudo BLOB)")};
        for (int i = 0; i < linhas; ++i)
            comandos << QStringLiteral("INSERT INTO dados VALUES (%1, randomblob(40000))").arg(i);
        DefinicoesTeste::criarBanco(caminho, comandos);
    }

    int linhas()
    {
        QSqlQuery q(conexao.database());
        return q.exec(QStringLiteral("SELECT count(*) FROM dados")) && q.next() ? q.value(0).toInt() : -1;
    }

    QString copiaDeOutroBanco(const QString &nomeArquivo, int quantidade)
    {
        QDir(dir.path()).mkpath(QStringLiteral("outro"));
        const QString outro = dir.file(QStringLiteral("outro/") + nomeArquivo);
        criarBanco(outro, quantidade);
        const QString copia = dir.file(nomeArquivo + QStringLiteral(".bkp"));
        QString erro;
        EXPECT_TRUE(ArquivoGzip::Compactar(outro, copia, &erro)) << erro.toStdString();
        return copia;
    }

    TempDir dir;
    QByteArray original;
    Connection conexao{QStringLiteral("backup-teste")};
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
    EXPECT_EQ(gz.mid(10, 9), QByteArray("duno.mdb\0", 9));
    EXPECT_EQ(executar(QStringLiteral("gzip"), {QStringLiteral("-dc"), arquivo}), original);
}

TEST_F(BackupRestore, BackupFailuresAreReportedAndTheConnectionComesBack)
{
    EXPECT_FALSE(copia.Backup(QStringLiteral("/nao/existe/copia.bkp")));
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty()) << "no success message";
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    EXPECT_TRUE(TestPresenter::global().errorBoxes().first().contains(QLatin1String("/nao/existe/copia.bkp")));
    EXPECT_TRUE(conexao.isOpen());

    TestPresenter::global().reset();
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
    QSqlQuery(QStringLiteral("INSERT INTO dados VALUES (99, NULL)"), conexao.database());
    ASSERT_EQ(linhas(), 4);

    TestPresenter::global().reset();
    EXPECT_TRUE(copia.Restore(dir.file(QStringLiteral("outro-nome.qualquer"))));
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{"Restauração concluída com sucesso"});
    EXPECT_TRUE(conexao.isOpen());
    EXPECT_EQ(linhas(), 3);
    EXPECT_FALSE(QFile::exists(banco() + QStringLiteral(".restore")));
}

TEST_F(BackupRestore, RestoreMatchesTheStoredNameIgnoringCase)
{
    EXPECT_TRUE(copia.Restore(copiaDeOutroBanco(QStringLiteral("DUNO.MDB"), 5)));
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{"Restauração concluída com sucesso"});
    EXPECT_EQ(linhas(), 5);
}

TEST_F(BackupRestore, RestoreRefusesFilesThatAreNotBackupsOfTheDatabase)
{
    const QString naoContem = QStringLiteral("O arquivo de backup selecionado não contém a base de dados do sistema.");
    const QString formato = QStringLiteral("O arquivo selecionado não possui o formato correspondente ao arquivo de backup.");
    dir.write(QStringLiteral("notes.txt"), "anotações\n");
    const QString notas = dir.file(QStringLiteral("notes.txt.gz"));
    QString erro;
    ASSERT_TRUE(ArquivoGzip::Compactar(dir.file(QStringLiteral("notes.txt")), notas, &erro));
    const QString semNome = dir.file(QStringLiteral("sem-nome.gz"));
    dir.write(QStringLiteral("sem-nome.gz"), executar(QStringLiteral("gzip"), {QStringLiteral("-nc"), banco()}));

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
    ASSERT_EQ(outraCopia.acquire(ShareLock::Mode::Shared), ShareLock::Result::Acquired);

    EXPECT_FALSE(copia.Restore(arquivo));
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{"Não será possível efetuar a restauração da base de dados neste momento, pois possivelmente "
                          "ela está sendo utilizada por algum outro usuário."});
    EXPECT_TRUE(conexao.isOpen());
    EXPECT_EQ(linhas(), 3);
}

TEST_F(BackupRestore, InterruptedExpansionLeavesTheOldDatabaseIntact)
{
    const QByteArray inteiro = ler(copiaDeOutroBanco(QStringLiteral("duno.mdb"), 5));
    const QString truncado = dir.write(QStringLiteral("truncado.bkp"), inteiro.left(inteiro.size() / 2));
    QByteArray corrompido = inteiro;
    corrompido[corrompido.size() - 6] = static_cast<char>(corrompido[corrompido.size() - 6] ^ 0x55);
    const QString crcErrado = dir.write(QStringLiteral("crc-errado.bkp"), corrompido);

    for (const QString &arquivo : {truncado, crcErrado}) {
        TestPresenter::global().reset();
        EXPECT_FALSE(copia.Restore(arquivo));
        EXPECT_TRUE(TestPresenter::global().messages().isEmpty()) << "no success message";
        EXPECT_EQ(TestPresenter::global().errorBoxes().size(), 1);
        EXPECT_TRUE(conexao.isOpen());
        EXPECT_EQ(linhas(), 3);
        EXPECT_FALSE(QFile::exists(banco() + QStringLiteral(".restore")));
    }
    conexao.close();
    EXPECT_EQ(ler(banco()), original);
}

TEST_F(BackupRestore, RestoreReportsEveryWholePercentWhileTheBarIsShown)
{
    QList<int> percentuais;
    QList<bool> barra;
    copia.Progresso = [&](int p) { percentuais << p; };
    copia.ExibirProgresso = [&](bool visivel) { barra << visivel; };
    ASSERT_TRUE(copia.Restore(copiaDeOutroBanco(QStringLiteral("duno.mdb"), 30)));

    ASSERT_EQ(percentuais.size(), 101);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(percentuais[i], i);
    EXPECT_EQ(barra, (QList<bool>{true, false}));
}

TEST(BackupRestoreNome, DefaultNameCarriesThePrefixDateAndTime)
{
    EXPECT_EQ(TBackupRestore::NomePadrao(QStringLiteral("/opt/duno/"), QStringLiteral("DUNO"),
                                         QDateTime(QDate(2006, 3, 5), QTime(14, 7, 59))),
              "/opt/duno/DUNO200603051407.bkp");
}
