#include "BackupRestore.h"

#include "ArquivoGzip.h"
#include "DeliveryError.h"
#include "GravacaoSegura.h"
#include "UDmConexao.h"
#include "VerificacaoBanco.h"
#include "db/Connection.h"
#include "db/DatabaseCopy.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "db/ShareLock.h"
#include "interaction/MyMessageDlg.h"
#include "text/FailureText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/stat.h>

namespace {

void informar(const QString &texto)
{
    MyMessageDlg(texto, MsgDlgType::Information, MsgDlgBtn::Ok);
}

void informarErro(const QString &texto)
{
    MyMessageDlg(texto, MsgDlgType::Error, MsgDlgBtn::Ok);
}

void informarEmUso()
{
    informar(QStringLiteral("Não será possível efetuar a restauração da base de dados neste momento, pois "
                            "possivelmente ela está sendo utilizada por algum outro usuário."));
}

bool confirmar(const QString &pergunta)
{
    return MyMessageDlg(pergunta, MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No) == ModalResult::Yes;
}

// Room kept free on the disk after a restore, and how many times its
// compressed size a backup may grow to when expanded: a database compresses
// far less than that, a file made to fill the disk far more.
constexpr qint64 MargemLivre = 64LL * 1024 * 1024;
constexpr qint64 ExpansaoMaxima = 200;
// Small backups get this floor instead of the ratio: a 100 KB file times 200 would allow only
// about 20 MB, so the limit is raised to 64 MB.
constexpr qint64 ExpansaoMinima = 64LL * 1024 * 1024;

// Gives the number of bytes a restore may write: the smaller of the ceiling derived from the
// backup's size and the free space less the margin. A 10 MB backup has a ceiling of 2000 MB, but
// with 1000 MB free on the disk the result is 936 MB.
qint64 LimiteExpansao(const QString &arquivoBackup, const QString &pastaDestino)
{
    const qint64 pelaCopia = std::max(ExpansaoMinima, QFileInfo(arquivoBackup).size() * ExpansaoMaxima);
    const QStorageInfo disco(pastaDestino);
    // When the free space cannot be told, the ceiling from the backup's size is the only limit
    // left.
    if (!disco.isValid() || disco.bytesAvailable() < 0)
        return pelaCopia;
    // With less than 64 MB free the subtraction goes below zero; the inner max turns that into 0.
    return std::min(pelaCopia, std::max<qint64>(0, disco.bytesAvailable() - MargemLivre));
}

// The same file under two names: through symbolic or hard links, or a letter
// case that the file system does not tell apart.
bool mesmoArquivo(const QString &umNome, const QString &outroNome)
{
    // A name that does not exist makes stat fail and the answer false, which is the normal case
    // for a new backup. Device and inode are compared together because inode numbers are unique
    // only within one file system.
    struct stat um{};
    struct stat outro{};
    return ::stat(QFile::encodeName(umNome).constData(), &um) == 0
           && ::stat(QFile::encodeName(outroNome).constData(), &outro) == 0 && um.st_dev == outro.st_dev
           && um.st_ino == outro.st_ino;
}

} // namespace

// The connection is kept by reference, so it must outlive this object.
TBackupRestore::TBackupRestore(Connection &conexao, const QString &arquivoBanco)
    : m_conexao(conexao), m_arquivoBanco(arquivoBanco)
{
}

// The folder is joined as it comes, so it must already end in a separator. The name stops at the
// minute: two backups within the same minute get the same one.
QString TBackupRestore::NomePadrao(const QString &pasta, const QString &prefixo, const QDateTime &momento)
{
    return pasta + prefixo + momento.toString(QStringLiteral("yyyyMMddhhmm")) + QStringLiteral(".bkp");
}

// The callback is optional; calling an empty std::function would throw.
void TBackupRestore::MostrarProgresso(bool visivel)
{
    if (ExibirProgresso)
        ExibirProgresso(visivel);
}

// A connection that was closed on entry stays closed. Both callers run this outside their try
// block, so a failure to open goes on to whoever asked for the backup or restore.
void TBackupRestore::Reabrir(bool estavaAberta)
{
    if (estavaAberta)
        m_conexao.open();
}

bool TBackupRestore::Servidor() const
{
    return m_conexao.engine() == Engine::PostgreSQL;
}

QString TBackupRestore::NomeNaCopia() const
{
    return Servidor() ? TDmConexao::NomeArquivoBanco : QFileInfo(m_arquivoBanco).fileName();
}

QString TBackupRestore::DescricaoBanco() const
{
    return Servidor() ? m_conexao.displayName() : m_arquivoBanco;
}

bool TBackupRestore::Backup(const QString &arquivoBackup)
{
    if (!Servidor() && !QFileInfo(m_arquivoBanco).isFile()) {
        informarErro(QStringLiteral("O arquivo de dados ") + m_arquivoBanco + QStringLiteral(" não foi encontrado"));
        return false;
    }
    if (!Servidor() && mesmoArquivo(arquivoBackup, m_arquivoBanco)) {
        informarErro(QStringLiteral("O arquivo de backup ") + arquivoBackup
                     + QStringLiteral(" é o próprio arquivo de dados do sistema. Escolha outro nome para a cópia de "
                                      "segurança."));
        return false;
    }
    if (QFileInfo::exists(arquivoBackup)
        && !confirmar(QStringLiteral("O arquivo ") + arquivoBackup + QStringLiteral(" já existe. Deseja substituí-lo?")))
        return false;
    const bool aberta = m_conexao.isOpen();
    bool sucesso = false;
    try {
        // The server is read through the program's own session, in one
        // consistent view, while the other desktops work.
        if (Servidor() && !aberta)
            m_conexao.open();
        else if (!Servidor())
            m_conexao.close();
        sucesso = Compactar(arquivoBackup);
    } catch (const std::exception &erro) {
        informar(QStringLiteral("Não foi possivel realizar o processo de backup \r") + errorMessage(erro));
    }
    if (!Servidor())
        Reabrir(aberta);
    else if (!aberta)
        m_conexao.close();
    return sucesso;
}

bool TBackupRestore::Compactar(const QString &arquivoBackup)
{
    // The database is read through the engine, as one consistent state, into
    // a copy beside the backup, under the backup's temporary name; the copy
    // is checked, then compressed under the database's name.
    GravacaoSegura instantaneo(arquivoBackup);
    QString erro;
    if (!instantaneo.Criar(&erro) || !instantaneo.Terminar(&erro)) {
        presenter().errorBox(erro);
        return false;
    }
    if (Servidor()) {
        m_conexao.backupTo(instantaneo.Temporario());
    } else {
        Connection leitura(QStringLiteral("duno-backup"));
        leitura.setDatabasePath(m_arquivoBanco);
        leitura.open();
        leitura.backupTo(instantaneo.Temporario());
    }
    if (!VerificacaoBanco::Integro(instantaneo.Temporario(), &erro)) {
        presenter().errorBox(FailureText::withDetail((Servidor() ? QStringLiteral("O banco de dados ")
                                                                 : QStringLiteral("O arquivo de dados "))
                                                         + DescricaoBanco()
                                                         + QStringLiteral(" não pôde ser lido por inteiro; nenhuma "
                                                                          "cópia de segurança foi gravada."),
                                                     erro));
        return false;
    }
    if (!ArquivoGzip::Compactar(instantaneo.Temporario(), NomeNaCopia(), arquivoBackup, &erro)) {
        presenter().errorBox(erro);
        return false;
    }
    informar(QStringLiteral("Cópia de segurança criada com sucesso"));
    return true;
}

bool TBackupRestore::Restore(const QString &arquivoBackup)
{
    if (!QFileInfo(arquivoBackup).isFile()) {
        informarErro(QStringLiteral("O arquivo de backup ") + arquivoBackup + QStringLiteral(" não foi encontrado"));
        return false;
    }
    std::optional<ArquivoGzip::Cabecalho> cabecalho;
    try {
        cabecalho = ArquivoGzip::LerCabecalho(arquivoBackup);
    } catch (const DeliveryError &erro) {
        presenter().errorBox(erro.message());
        return false;
    }
    if (!cabecalho) {
        informar(QStringLiteral("O arquivo selecionado não possui o formato correspondente ao arquivo de backup."));
        return false;
    }
    if (!cabecalho->temNome || cabecalho->nome.compare(NomeNaCopia(), Qt::CaseInsensitive) != 0) {
        informar(QStringLiteral("O arquivo de backup selecionado não contém a base de dados do sistema."));
        return false;
    }
    if (!confirmar(QStringLiteral("A base de dados atual será substituída pela cópia de segurança ") + arquivoBackup
                   + QStringLiteral(". Deseja continuar?")))
        return false;

    const bool aberta = m_conexao.isOpen();
    bool sucesso = false;
    try {
        m_conexao.close();
        sucesso = Servidor() ? SubstituirNoServidor(arquivoBackup) : Substituir(arquivoBackup);
    } catch (const std::exception &erro) {
        informar(QStringLiteral("Não foi possível realizar o processo de restore \r") + errorMessage(erro));
    }
    MostrarProgresso(false);
    Reabrir(aberta);
    return sucesso;
}

bool TBackupRestore::Expandir(const QString &arquivoBackup, GravacaoSegura &restaurado, const QString &pasta)
{
    MostrarProgresso(true);
    QString erro;
    if (!restaurado.Criar(&erro)
        || !ArquivoGzip::Expandir(arquivoBackup, restaurado, Progresso, LimiteExpansao(arquivoBackup, pasta), &erro)
        || !restaurado.Terminar(&erro)) {
        presenter().errorBox(erro);
        return false;
    }
    return Verificar(restaurado.Temporario(), arquivoBackup);
}

// The expanded copy, proved to be a whole database of the program; an error
// box says what is wrong with it otherwise.
bool TBackupRestore::Verificar(const QString &expandido, const QString &arquivoBackup)
{
    QString detalhe;
    if (!VerificacaoBanco::Integro(expandido, &detalhe)) {
        presenter().errorBox(FailureText::withDetail(QStringLiteral("O arquivo de backup ") + arquivoBackup
                                                         + QStringLiteral(" não contém uma base de dados válida. A base "
                                                                          "de dados atual foi mantida."),
                                                     detalhe));
        return false;
    }
    const QStringList ausentes = DatabaseFile::missingTables(expandido, TDmConexao::TabelasDoSistema);
    if (!ausentes.isEmpty()) {
        presenter().errorBox(QStringLiteral("O arquivo de backup ") + arquivoBackup
                             + QStringLiteral(" não contém a base de dados do sistema: faltam as tabelas ")
                             + ausentes.join(QStringLiteral(", ")) + QStringLiteral(". A base de dados atual foi mantida."));
        return false;
    }
    return true;
}

bool TBackupRestore::SubstituirNoServidor(const QString &arquivoBackup)
{
    // Exclusive use keeps every other desktop away, and is refused while one
    // of them is connected. The server's rows are replaced in one
    // transaction: they stay as they were when anything fails.
    m_conexao.setShareMode(Connection::ShareMode::Exclusive);
    struct VoltaCompartilhado
    {
        Connection &conexao;
        ~VoltaCompartilhado()
        {
            conexao.close();
            conexao.setShareMode(Connection::ShareMode::DenyNone);
        }
    } volta{m_conexao};
    try {
        m_conexao.open();
    } catch (const DbError &erro) {
        if (!erro.busy())
            throw;
        informarEmUso();
        return false;
    }

    const QTemporaryDir pasta;
    if (!pasta.isValid()) {
        presenter().errorBox(pasta.errorString());
        return false;
    }
    GravacaoSegura restaurado(pasta.filePath(TDmConexao::NomeArquivoBanco));
    if (!Expandir(arquivoBackup, restaurado, pasta.path()))
        return false;
    DatabaseCopy::replaceServerRows(m_conexao, restaurado.Temporario());
    informar(QStringLiteral("Restauração concluída com sucesso"));
    return true;
}

bool TBackupRestore::Substituir(const QString &arquivoBackup)
{
    // The old database stays in place until the expanded copy has proved to
    // be a whole database; the exclusive lock keeps every other copy away
    // meanwhile, and refuses the restore while one of them has it open.
    ShareLock trava(m_arquivoBanco);
    if (trava.acquire(ShareLock::Mode::Exclusive) != ShareLock::Result::Acquired) {
        informarEmUso();
        return false;
    }

    GravacaoSegura restaurado(m_arquivoBanco);
    if (!Expandir(arquivoBackup, restaurado, QFileInfo(m_arquivoBanco).absolutePath()))
        return false;
    QString erro;
    if (!restaurado.Confirmar(&erro)) {
        presenter().errorBox(erro);
        return false;
    }
    // A journal left by the old file must never be applied to the restored one;
    // no other copy can open the database before the lock is released.
    for (const char *sufixo : {"-journal", "-wal", "-shm"})
        QFile::remove(m_arquivoBanco + QLatin1String(sufixo));
    informar(QStringLiteral("Restauração concluída com sucesso"));
    return true;
}
