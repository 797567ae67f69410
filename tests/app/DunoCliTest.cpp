#include "TempDir.h"
#include "db/ShareLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

// duno-cli run as operators run it: a copy of the program in its own folder,
// with a duno.ini that points to the database folder.

namespace {

struct Execucao
{
    int saida;
    QString erros;
};

class DunoCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(dir.path()).mkpath(QStringLiteral("programa"));
        QDir(dir.path()).mkpath(QStringLiteral("dados"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(DUNO_CLI), programa()));
        dir.write(QStringLiteral("programa/duno.ini"),
                  QStringLiteral("DiretorioBase=%1/dados/\r\n[Defaults]\r\nServidorInternet=x\r\nPortaServico=80\r\n")
                      .arg(dir.path())
                      .toUtf8());
        criarBanco(3);
    }

    QString programa() const { return dir.file(QStringLiteral("programa/duno-cli")); }
    QString banco() const { return dir.file(QStringLiteral("dados/duno.mdb")); }

    void criarBanco(int linhas)
    {
        QFile::remove(banco());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cli"));
            db.setDatabaseName(banco());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE dados (id INT)"));
            for (int i = 0; i < linhas; ++i)
                q.exec(QStringLiteral("INSERT INTO dados VALUES (%1)").arg(i));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cli"));
    }

    QByteArray conteudoBanco() const
    {
        QFile f(banco());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Execucao rodar(const QStringList &argumentos)
    {
        QProcess p;
        p.start(programa(), argumentos);
        p.waitForFinished(-1);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    TempDir dir;
};

} // namespace

TEST_F(DunoCli, BackupThenRestorePutsTheDatabaseBack)
{
    const QByteArray original = conteudoBanco();
    const QString copia = dir.file(QStringLiteral("DUNO200603051407.bkp"));
    const Execucao backup = rodar({QStringLiteral("backup"), copia});
    EXPECT_EQ(backup.saida, 0) << backup.erros.toStdString();
    EXPECT_EQ(backup.erros, "Informação: Cópia de segurança criada com sucesso\n");

    criarBanco(7);
    const Execucao restore = rodar({QStringLiteral("restore"), copia});
    EXPECT_EQ(restore.saida, 0) << restore.erros.toStdString();
    EXPECT_EQ(restore.erros, "Informação: Restauração concluída com sucesso\n");
    EXPECT_EQ(conteudoBanco(), original);
}

TEST_F(DunoCli, FailuresPrintTheMessageAndExitNonZero)
{
    const QString copia = dir.file(QStringLiteral("copia.bkp"));
    ASSERT_EQ(rodar({QStringLiteral("backup"), copia}).saida, 0);

    ShareLock outraCopia(banco());
    ASSERT_EQ(outraCopia.acquire(ShareLock::Mode::Shared), ShareLock::Result::Acquired);
    const Execucao emUso = rodar({QStringLiteral("restore"), copia});
    EXPECT_EQ(emUso.saida, 1);
    EXPECT_EQ(emUso.erros, "Informação: Não será possível efetuar a restauração da base de dados neste momento, pois "
                           "possivelmente ela está sendo utilizada por algum outro usuário.\n");
    outraCopia.release();

    const Execucao texto = rodar({QStringLiteral("restore"), dir.write(QStringLiteral("notas.txt"), "nada")});
    EXPECT_EQ(texto.saida, 1);
    EXPECT_TRUE(texto.erros.contains(QStringLiteral("não possui o formato correspondente"))) << texto.erros.toStdString();

    const Execucao semArquivo = rodar({QStringLiteral("restore"), dir.file(QStringLiteral("falta.bkp"))});
    EXPECT_EQ(semArquivo.saida, 1);
    EXPECT_EQ(semArquivo.erros, QStringLiteral("E R R O: O arquivo de backup ") + dir.file(QStringLiteral("falta.bkp"))
                                    + QStringLiteral(" não foi encontrado\n"));

    const Execucao semDestino = rodar({QStringLiteral("backup"), QStringLiteral("/nao/existe/copia.bkp")});
    EXPECT_EQ(semDestino.saida, 1);
    EXPECT_TRUE(semDestino.erros.startsWith(QLatin1String("Erro: "))) << semDestino.erros.toStdString();
}

TEST_F(DunoCli, WrongUsageOrNoConfiguredDatabaseExitNonZero)
{
    EXPECT_EQ(rodar({}).saida, 2);
    EXPECT_EQ(rodar({QStringLiteral("compactar"), QStringLiteral("x")}).saida, 2);
    EXPECT_EQ(rodar({QStringLiteral("backup")}).saida, 2);

    QFile::remove(dir.file(QStringLiteral("programa/duno.ini")));
    const Execucao semIni = rodar({QStringLiteral("backup"), dir.file(QStringLiteral("x.bkp"))});
    EXPECT_EQ(semIni.saida, 1);
    EXPECT_TRUE(semIni.erros.contains(QLatin1String("nenhuma base de dados encontrada"))) << semIni.erros.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.bkp"))));

    // A first run beside the delivered database finds it as the program does.
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("programa/duno.mdb"))));
    const Execucao junto = rodar({QStringLiteral("backup"), dir.file(QStringLiteral("x.bkp"))});
    EXPECT_EQ(junto.saida, 0) << junto.erros.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("x.bkp"))));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("programa/duno.ini"))));
}
