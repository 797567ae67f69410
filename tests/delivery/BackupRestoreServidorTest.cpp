// Backup and restore of a registry on a server: the backup is the file a
// desktop has, so a backup made on the server restores on a desktop and the
// other way round; a restore replaces the server's rows in one transaction.
#include "BackupRestore.h"
#include "ConsultaBanco.h"
#include "ServidorTeste.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "db/Connection.h"
#include "db/SqlQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A program session open on a server database that holds one plan and one age band of it, so a
// restore has both a parent row and a dependent row to replace.
class BackupRestoreServidor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        conexao.setServer(banco.endereco());
        conexao.open();
        // The accented name shows whether text survives the trip between server and file. The band
        // below gives no id, so the server numbers it, which makes it the first number its counter
        // hands out.
        executar(QStringLiteral("INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, cd_plano_oper, nm_comercial_plano) "
                                "VALUES (1, 'NO-SERVIDOR', 'Plano Ômega')"));
        executar(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, pc_reajuste) "
                                "VALUES (1, 0, 12.5)"));
    }

    void executar(const QString &sql)
    {
        SqlQuery q(conexao);
        q.setSql(sql);
        q.execSQL();
    }

    // Asks by the database's name and not through conexao, so the answer does not depend on the
    // session under test.
    QStringList noServidor(const QString &sql) const { return ServidorTeste::consultar(banco.nome(), sql); }

    static QString pergunta(const QString &arquivo)
    {
        return QStringLiteral("A base de dados atual será substituída pela cópia de segurança ") + arquivo
               + QStringLiteral(". Deseja continuar?");
    }

    // ORDER BY 1 gives both engines the same row order, so the lists can be compared directly; the
    // ids are selected too, as a restore has to keep them.
    static inline const QString Planos =
        QStringLiteral("SELECT id_plano_antigo, cd_plano_oper, nm_comercial_plano FROM TB_PLANO_ANTIGO ORDER BY 1");
    static inline const QString Faixas =
        QStringLiteral("SELECT id_faix_etaria, id_plano_antigo, pc_reajuste FROM TB_FAIXA_ETARIA ORDER BY 1");

    TempDir dir;
    BancoServidor banco;
    // Must stay above copia, which is constructed from it: members are built in the order of their
    // declaration.
    Connection conexao{QStringLiteral("backup-servidor")};
    TBackupRestore copia{conexao, QString()};
};

} // namespace

TEST_F(BackupRestoreServidor, ABackupOfTheServerIsADesktopsDatabaseAndRestoresThere)
{
    const QString arquivo = dir.file(QStringLiteral("DUNO202701051200.bkp"));
    ASSERT_TRUE(copia.Backup(arquivo));
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{QStringLiteral("Cópia de segurança criada com sucesso")});
    EXPECT_TRUE(conexao.isOpen()) << "the program's session stays";
    EXPECT_TRUE(conexao.activity().isEmpty());

    // Restored on a desktop, by the same code, over a file of its own.
    const QString desktop = dir.file(QStringLiteral("desktop/duno.mdb"));
    QDir(dir.path()).mkpath(QStringLiteral("desktop"));
    // Starts from the delivered database, so a plan named NO-SERVIDOR can be there afterwards only
    // through the restore.
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), desktop));
    {
        Connection arquivoDesktop(QStringLiteral("desktop"));
        arquivoDesktop.setDatabasePath(desktop);
        arquivoDesktop.open();
        TBackupRestore noDesktop(arquivoDesktop, desktop);
        // No answer is set for the confirmation, and the restore goes ahead: the presenter accepts
        // a question by default.
        TestPresenter::global().reset();
        ASSERT_TRUE(noDesktop.Restore(arquivo));
    }
    EXPECT_EQ(ConsultarBanco(desktop, Planos), noServidor(Planos));
    EXPECT_EQ(ConsultarBanco(desktop, Faixas), noServidor(Faixas));
    // A table the fixture never writes to, compared by its number of rows only.
    EXPECT_EQ(ConsultarBanco(desktop, QStringLiteral("SELECT count(*) FROM MUNICIPIOSIBGE")),
              noServidor(QStringLiteral("SELECT count(*) FROM MUNICIPIOSIBGE")));
}

TEST_F(BackupRestoreServidor, ADesktopsBackupRestoredOnTheServerReplacesItsRowsAndNumberingGoesOn)
{
    const QString desktop = dir.file(QStringLiteral("duno.mdb"));
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), desktop));
    const QString arquivo = dir.file(QStringLiteral("desktop.bkp"));
    {
        Connection arquivoDesktop(QStringLiteral("desktop"));
        arquivoDesktop.setDatabasePath(desktop);
        arquivoDesktop.open();
        SqlQuery q(arquivoDesktop);
        // The ids 5 and 9 are set by hand, well away from the server's own 1, so leftovers and
        // numbering can both be told apart later.
        q.setSql(QStringLiteral("INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, cd_plano_oper) VALUES (5, 'NO-DESKTOP')"));
        q.execSQL();
        q.setSql(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_faix_etaria, id_plano_antigo, pc_reajuste) VALUES (9, 5, 1)"));
        q.execSQL();
        TBackupRestore doDesktop(arquivoDesktop, desktop);
        ASSERT_TRUE(doDesktop.Backup(arquivo));
    }
    TestPresenter::global().reset();
    ASSERT_TRUE(copia.Restore(arquivo));
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              (QStringList{pergunta(arquivo), QStringLiteral("Restauração concluída com sucesso")}));
    EXPECT_TRUE(conexao.isOpen());
    // Restoring needs the database alone; afterwards the session must again let other desktops in.
    EXPECT_EQ(conexao.shareMode(), Connection::ShareMode::DenyNone);
    // The server's plan 1 is gone and plan 5 stands alone. The empty last column is the name the
    // desktop's row never had.
    EXPECT_EQ(noServidor(Planos), QStringList{QStringLiteral("5|NO-DESKTOP|")});
    EXPECT_EQ(noServidor(Planos), ConsultarBanco(desktop, Planos));
    // The server's counter had handed out only 1 before the restore, while the restored band has
    // id 9. Left where it was, it would give this row 2 and the maximum would stay 9; 10 shows
    // that it was moved past the restored rows.
    executar(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo) VALUES (5)"));
    EXPECT_EQ(noServidor(QStringLiteral("SELECT max(id_faix_etaria) FROM TB_FAIXA_ETARIA")), QStringList{QStringLiteral("10")});
}

TEST_F(BackupRestoreServidor, ARestoreIsRefusedWhileAnotherDesktopIsConnectedAndOneTheServerRefusesKeepsEverything)
{
    const QString arquivo = dir.file(QStringLiteral("copia.bkp"));
    ASSERT_TRUE(copia.Backup(arquivo));
    // Changed after the backup, so a restore that took effect would be seen: the code would go
    // back from DEPOIS to NO-SERVIDOR.
    executar(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET cd_plano_oper = 'DEPOIS'"));
    const QStringList antes = noServidor(Planos);

    {
        // Being connected is enough to block the restore; this session runs no statement. It ends
        // with the block, so the second attempt gets past this check and fails for the other
        // reason.
        Connection outroDesktop(QStringLiteral("outro-desktop"));
        outroDesktop.setServer(banco.endereco());
        outroDesktop.open();
        TestPresenter::global().reset();
        EXPECT_FALSE(copia.Restore(arquivo));
        EXPECT_EQ(TestPresenter::global().messageTexts(),
                  (QStringList{pergunta(arquivo),
                               QStringLiteral("Não será possível efetuar a restauração da base de dados neste momento, "
                                              "pois possivelmente ela está sendo utilizada por algum outro usuário.")}));
        EXPECT_TRUE(conexao.isOpen());
    }
    EXPECT_EQ(noServidor(Planos), antes);

    // The server refuses the backup's bands halfway through the restore.
    executar(QStringLiteral("CREATE FUNCTION recusa() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'faixa recusada'; END $$"));
    // Fires on inserts into the bands only, so the restore fails at that table and whatever it did
    // before has to be rolled back.
    executar(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON TB_FAIXA_ETARIA FOR EACH ROW EXECUTE FUNCTION recusa()"));
    TestPresenter::global().reset();
    EXPECT_FALSE(copia.Restore(arquivo));
    // The question and then the failure, which carries the server's own text to the user.
    ASSERT_EQ(TestPresenter::global().messageTexts().size(), 2);
    EXPECT_TRUE(TestPresenter::global().messageTexts().last().contains(QStringLiteral("faixa recusada")))
        << TestPresenter::global().messageTexts().last().toStdString();
    EXPECT_EQ(noServidor(Planos), antes) << "nothing of the backup, nothing lost";
    // The band from SetUp is back as well, or was never lost: a restore that deleted rows and
    // failed without rolling back would give 0.
    EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM TB_FAIXA_ETARIA")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(conexao.isOpen());
}
