/*
 * Plays Connection against ShareLock over the lock file that lies beside a database. An open
 * Connection holds the database shared, and an Exclusive request must come back Busy meanwhile;
 * the reverse makes an opening wait and then give up. Other tests cover lock files with awkward
 * owners or modes, and a database reached through a link. The permission cases run under an
 * ordinary user and hand their outcome back as a number, 0 being the expected one.
 */
#include "OutroUsuario.h"
#include "TempDir.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ShareLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Goes through Qt directly and not through Connection, so no lock file exists yet when a test
// plants its own.
QString criarBanco(const TempDir &dir)
{
    const QString path = dir.file(QStringLiteral("duno.mdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (id INT PRIMARY KEY)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    return path;
}

// A lock file left by another user, with the given mode.
QString travaDeOutroUsuario(const TempDir &dir, mode_t modo)
{
    const QString trava = dir.write(QStringLiteral("duno.ldb"), QByteArray());
    const QByteArray nativo = QFile::encodeName(trava);
    // Only root can give the file away. Otherwise it stays this user's, and the mode alone stands
    // in the way.
    if (rodandoComoRoot()) {
        EXPECT_EQ(::chown(nativo.constData(), kUsuarioAlheio, kGrupoAlheio), 0);
    }
    EXPECT_EQ(::chmod(nativo.constData(), modo), 0);
    return trava;
}

} // namespace

TEST(ShareLock, ALockFileAnotherUserLeftWithoutWritePermissionStillLocks)
{
    TempDir dir;
    const QString banco = criarBanco(dir);
    // With 0444 the user can read the lock file but not write it, so the lock has to work on a
    // handle opened for reading.
    travaDeOutroUsuario(dir, 0444);
    abrirParaTodos(dir.path(), banco);
    const int resultado = comoUsuarioComum([&] {
        Connection conexao(QStringLiteral("outro-usuario"));
        conexao.setDatabasePath(banco);
        try {
            conexao.open();
        } catch (const DbError &) {
            return 1;
        }
        // While this copy has the database open, nobody may have it alone.
        ShareLock exclusivo(banco);
        // Both holders are in one process, where classic fcntl record locks would not conflict,
        // yet Busy must still be the answer.
        return exclusivo.acquire(ShareLock::Mode::Exclusive) == ShareLock::Result::Busy ? 0 : 2;
    });
    EXPECT_EQ(resultado, 0) << "1: refused to open; 2: opened without holding the lock";
}

TEST(ShareLock, ALockFileThisUserCannotOpenRefusesTheDatabaseInsteadOfRunningUnlocked)
{
    TempDir dir;
    const QString banco = criarBanco(dir);
    // Mode 0000 denies opening even to the file's owner, though not to root.
    travaDeOutroUsuario(dir, 0000);
    abrirParaTodos(dir.path(), banco);
    const int resultado = comoUsuarioComum([&] {
        Connection conexao(QStringLiteral("outro-usuario"));
        conexao.setDatabasePath(banco);
        try {
            conexao.open();
        } catch (const DbError &erro) {
            // The message must say that the opening failed, that the lock file is the cause and
            // that permission is lacking, so rewording it affects this test.
            return erro.message().startsWith(QStringLiteral("Não foi possível abrir o banco de dados"))
                           && erro.message().contains(QStringLiteral("arquivo de trava"))
                           && erro.message().contains(QStringLiteral("não há permissão"))
                       ? 0
                       : 2;
        }
        return 1;
    });
    EXPECT_EQ(resultado, 0) << "1: opened without the lock; 2: refused without naming the cause";
}

TEST(ShareLock, ALockFileThisCopyCreatesEveryUserCanOpenWhateverTheUmask)
{
    TempDir dir;
    const QString banco = criarBanco(dir);
    // Under this umask a file created with 0666 ends up as 0600, so the mode has to be widened
    // after creation. The umask belongs to the whole process and is put back below.
    const mode_t anterior = ::umask(077);
    {
        Connection conexao(QStringLiteral("umask"));
        conexao.setDatabasePath(banco);
        conexao.open();
    }
    ::umask(anterior);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(ShareLock::lockFilePath(banco)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST(ShareLock, ASharedOpenWaitsForAnExclusiveUseToEndAndGivesUpAfterItsWait)
{
    TempDir dir;
    const QString banco = criarBanco(dir);
    {
        ShareLock exclusivo(banco);
        ASSERT_EQ(exclusivo.acquire(ShareLock::Mode::Exclusive), ShareLock::Result::Acquired);
        // Releases after 600 ms, well inside the 5 s wait. The lower bound below is 500 ms because
        // the clock starts a little after the thread does.
        std::thread soltar([&] {
            std::this_thread::sleep_for(600ms);
            exclusivo.release();
        });
        Connection conexao(QStringLiteral("espera"));
        conexao.setDatabasePath(banco);
        conexao.setLockWait(5s);
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_NO_THROW(conexao.open());
        EXPECT_GE(relogio.elapsed(), 500);
        // The thread refers to exclusivo, so it must end before the block destroys that lock; a
        // std::thread destroyed unjoined would also end the program.
        soltar.join();
    }

    ShareLock exclusivo(banco);
    // This time the lock is held to the end of the test, so the 300 ms wait has to run out.
    ASSERT_EQ(exclusivo.acquire(ShareLock::Mode::Exclusive), ShareLock::Result::Acquired);
    Connection conexao(QStringLiteral("desiste"));
    conexao.setDatabasePath(banco);
    conexao.setLockWait(300ms);
    QElapsedTimer relogio;
    relogio.start();
    try {
        conexao.open();
        FAIL() << "opened while another copy had the database alone";
    } catch (const DbError &erro) {
        EXPECT_GE(relogio.elapsed(), 300);
        EXPECT_TRUE(erro.message().contains(QStringLiteral("em uso exclusivo por outra cópia"))) << erro.message().toStdString();
    }
    // An opening that gave up must not leave the connection half open.
    EXPECT_FALSE(conexao.isOpen());
}

TEST(ShareLock, ASymlinkedDatabaseIsLockedBesideTheFileItPointsTo)
{
    TempDir dir;
    const QString banco = criarBanco(dir);
    const QString link = dir.file(QStringLiteral("atalho.mdb"));
    ASSERT_TRUE(QFile::link(banco, link));
    Connection pelaLigacao(QStringLiteral("pela-ligacao"));
    pelaLigacao.setDatabasePath(link);
    pelaLigacao.open();
    ShareLock exclusivo(banco);
    // The connection came by the link and this lock by the real path, so Busy shows that both
    // names lead to one lock file.
    EXPECT_EQ(exclusivo.acquire(ShareLock::Mode::Exclusive), ShareLock::Result::Busy);
}
