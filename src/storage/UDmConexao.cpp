/*
 * Takes the program from no connection to an open database with the operator loaded and write
 * permission tested. Conectar runs the sequence: LocalizarBanco chooses between a file and a
 * server and settles the folders, AbrirArquivo or AbrirServidor opens ADOConnection,
 * CarregarOperadora reads the operator and TesteGravacao tries a write. Giving up on the folder or
 * the login sets m_encerrar and returns normally; a failed opening or read leaves as an exception.
 * The statements run here share qryGeneric, so opening the next one discards the result before it.
 */
#include "UDmConexao.h"

#include "ConfiguracaoDuno.h"
#include "UTOperadora.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "db/ServerLoginError.h"
#include "interaction/MyMessageDlg.h"
#include "settings/InstallationSettings.h"
#include "settings/UserFolders.h"
#include "text/FailureText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

TDmConexao *DmConexao = nullptr;

namespace {

// Folder and file name are joined by plain concatenation, so stored folders must end in a slash:
// "/opt/duno" becomes "/opt/duno/" and "/" stays as it is. An empty string becomes "/", the root.
QString comSeparador(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// Doubles the apostrophes so that the text cannot end its literal early: D'Avila becomes
// 'D''Avila'.
QString sqlTexto(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The folder carries the read-only attribute: no write permission for anyone.
bool pastaSomenteLeitura(const QString &dir)
{
    const QFileInfo info(dir);
    if (!info.exists())
        return false;
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Mode 0555 counts as read-only, 0755 does not. A missing folder was answered with false
    // above, leaving the verdict to the trial insert.
    return (info.permissions() & writeBits) == 0;
}

// This user may write in the folder, whatever grants it: the owner's,
// group's or others' bits, or the administrator's right.
bool pastaGravavel(const QString &dir)
{
    return QFileInfo(dir).isWritable();
}

} // namespace

// qryGeneric is bound to ADOConnection, which must therefore stay declared before it in the class.
// With an empty programDir the application object must already exist, since the folder comes from
// it.
TDmConexao::TDmConexao(const QString &programDir)
    : qryGeneric(ADOConnection),
      m_diretorioExecutavel(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir)
{
    ADOConnection.setLockWait(EsperaUsoExclusivo);
}

TDmConexao::~TDmConexao()
{
    qryGeneric.close();
    ADOConnection.close();
}

// sql() is a list that << appends to: without the clear, the new statement would be added to the
// previous one. Callers must read what they need before the next call.
void TDmConexao::AbrirConsulta(const QString &sql)
{
    qryGeneric.close();
    qryGeneric.sql().clear();
    qryGeneric.clearParams();
    qryGeneric.sql() << sql;
    qryGeneric.open();
}

// Transactions do not nest: a call inside an open one joins it, and the first ConfirmarTransacao
// or CancelarTransacao ends it for everyone.
void TDmConexao::IniciarTransacao()
{
    if (!ADOConnection.inTransaction())
        ADOConnection.beginTransaction();
}

void TDmConexao::ConfirmarTransacao()
{
    if (ADOConnection.inTransaction())
        ADOConnection.commit();
}

void TDmConexao::CancelarTransacao()
{
    if (ADOConnection.inTransaction())
        ADOConnection.rollback();
}

// Read falha only when the result is false: it stays untouched when the share mode is refused, and
// still holds an earlier busy error when a later try succeeds. With tentativas = 3, a busy
// database is tried three times, any other failure ends after one; zero or less still gives one
// try.
bool TDmConexao::ConectarModo(Connection &conexao, bool exclusivo, int tentativas, std::optional<DbError> *falha)
{
    if (!conexao.setShareMode(exclusivo ? Connection::ShareMode::Exclusive : Connection::ShareMode::DenyNone))
        return false;
    for (int i = 0; i < std::max(tentativas, 1); ++i) {
        try {
            conexao.open();
            return true;
        } catch (const DbError &erro) {
            if (falha)
                falha->emplace(erro);
            // Another copy may let go of the file between tries; nothing
            // else will change.
            if (!erro.busy())
                break;
        }
    }
    return false;
}

void TDmConexao::DefinirBarraProgresso(std::function<void(int)> barra)
{
    m_barra = std::move(barra);
}

void TDmConexao::DefinirPedidoDiretorio(PedidoDiretorio pedido)
{
    m_pedido = std::move(pedido);
}

void TDmConexao::DefinirPedidoLogin(PedidoLogin pedido)
{
    m_pedidoLogin = std::move(pedido);
}

void TDmConexao::Progresso(int valor)
{
    if (m_barra)
        m_barra(valor);
}

void TDmConexao::Conectar()
{
    if (ADOConnection.isOpen())
        ADOConnection.close();
    if (!LocalizarBanco()) {
        m_encerrar = true;
        return;
    }
    if (m_usaServidor) {
        // The server keeps its own files in order: nothing to compact.
        Progresso(80);
        AbrirServidor();
        // Still closed here means the user gave up the login, and m_encerrar is already set; other
        // failures left as exceptions.
        if (!ADOConnection.isOpen())
            return;
    } else {
        AbrirArquivo();
    }

    CarregarOperadora();

    // A failed test only warns: the connection stays open and Conectar ends normally, so callers
    // ask SemPermissaoGravacao.
    m_semPermissao = TesteGravacao();
    if (m_semPermissao)
        MyMessageDlg(m_usaServidor ? QStringLiteral("Você não possui permissão para gravar dados no banco de dados do servidor.")
                                   : QStringLiteral("Você não possui permissão para gravar dados na pasta onde o banco de "
                                                    "dados está armazenado."),
                     MsgDlgType::Error, MsgDlgBtn::Ok);
}

// Repeats until the server lets the user in, the user gives up, or an error comes that a login
// cannot cure. Without a login request set, the first refusal goes straight to the caller.
void TDmConexao::AbrirServidor()
{
    ADOConnection.close();
    ADOConnection.setServer(m_servidor);
    while (true) {
        try {
            ADOConnection.open();
            return;
        } catch (const ServerLoginError &erro) {
            if (!erro.login() || !m_pedidoLogin)
                throw;
            // The window names the database itself; it says only what the server wants.
            const QString usuario = m_servidor.effectiveUser();
            const QString motivo =
                erro.reason() == ServerLoginError::Reason::PasswordNeeded
                    ? QStringLiteral("O servidor pede a senha do usuário '%1'.").arg(usuario)
                    : QStringLiteral("O servidor recusou a entrada do usuário '%1' com a senha informada. Verifique o "
                                     "nome do usuário e a senha.")
                          .arg(usuario);
            const std::optional<LoginServidor> login = m_pedidoLogin(ADOConnection.displayName(), usuario, motivo);
            if (!login) {
                m_encerrar = true;
                return;
            }
            // The typed name is kept in m_servidor, so a further refusal offers it again; the
            // password goes to the connection alone.
            m_servidor.user = login->usuario;
            ADOConnection.setServer(m_servidor);
            ADOConnection.setPassword(login->senha);
        }
    }
}

void TDmConexao::AbrirArquivo()
{
    // SQLite would take an empty file for a new database and write one into it.
    const QFileInfo arquivo(CaminhoBanco());
    if (arquivo.isFile() && arquivo.size() == 0)
        throw DbError(QStringLiteral("O arquivo de dados '%1' está vazio (0 bytes) e não é um banco de dados. "
                                     "Ele foi deixado como estava; restaure uma cópia de segurança.")
                          .arg(CaminhoBanco()));

    // Compaction works on the file by path and comes before the opening, while Conectar has left
    // this connection closed.
    CompactarBanco();
    Progresso(80);

    ADOConnection.close();
    ADOConnection.setDatabasePath(CaminhoBanco());
    ADOConnection.open();
}

// The path is made absolute, so a later change of working directory does not matter: "dados/a.mdb"
// given in /tmp becomes "/tmp/dados/a.mdb", with "/tmp/dados/" as the folder TesteGravacao
// examines.
void TDmConexao::DefinirArquivoBanco(const QString &caminho)
{
    const QFileInfo arquivo(caminho);
    m_arquivoBanco = arquivo.absoluteFilePath();
    m_diretorioBanco = comSeparador(arquivo.absolutePath());
}

void TDmConexao::DefinirServidor(const ServerAddress &endereco)
{
    m_servidor = endereco;
    m_servidorDefinido = true;
}

QString TDmConexao::DescricaoBanco() const
{
    return m_usaServidor ? ADOConnection.displayName() : CaminhoBanco();
}

QString TDmConexao::PastaConfiguracaoUsuario()
{
    return comSeparador(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) + QStringLiteral("duno/");
}

QString TDmConexao::PastaDadosUsuario()
{
    return comSeparador(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + QStringLiteral("duno/");
}

// Empty until LocalizarBanco has run, which sets both the program's folder and m_porUsuario.
QString TDmConexao::PastaArquivos() const
{
    if (!m_porUsuario)
        return m_diretorioPrograma;
    return comSeparador(documentsFolder());
}

bool TDmConexao::LocalizarBanco()
{
    m_diretorioPrograma = comSeparador(QDir::cleanPath(m_diretorioExecutavel));
    m_porUsuario = !pastaGravavel(m_diretorioPrograma);
    m_diretorioIni = m_porUsuario ? PastaConfiguracaoUsuario() : m_diretorioPrograma;
    // A file named for this run comes first, then a server named for it,
    // then the installation's server.
    if (m_arquivoBanco.isEmpty() && !m_servidorDefinido && InstallationSettings::motor() == Engine::PostgreSQL) {
        m_servidor = InstallationSettings::servidor();
        // Marking the server as defined keeps a later call from reading the settings again, which
        // would replace the user name typed at the login.
        m_servidorDefinido = true;
    }
    m_usaServidor = m_arquivoBanco.isEmpty() && m_servidorDefinido;
    if (m_usaServidor) {
        // The address is set before any opening because DescricaoBanco takes the server's name
        // from the connection.
        ADOConnection.setServer(m_servidor);
        return true;
    }
    if (!m_arquivoBanco.isEmpty())
        return QFileInfo(m_arquivoBanco).isFile();
    if (QFileInfo::exists(CaminhoIni())) {
        m_diretorioBanco = ConfiguracaoDuno::LerDiretorioBase(CaminhoIni());
        // With an empty folder CaminhoBanco would be just "duno.mdb", looked up in the working
        // directory; the first test rules that out.
        if (!m_diretorioBanco.isEmpty() && QFileInfo::exists(CaminhoBanco()))
            return true;
        return PedirDiretorio();
    }
    return GravarConfiguracaoPadrao() || PedirDiretorio();
}

// Tries the default place once more before troubling the user. False, from a cancelled request or
// from none being set, makes Conectar end the program.
bool TDmConexao::PedirDiretorio()
{
    if (GravarConfiguracaoPadrao())
        return true;
    const std::optional<QString> escolhido = m_pedido ? m_pedido(NomeArquivoBanco) : std::nullopt;
    if (!escolhido)
        return false;
    m_diretorioBanco = *escolhido;
    // A file that cannot be written only means the folder is asked for again next time.
    QDir().mkpath(m_diretorioIni);
    ConfiguracaoDuno::Gravar(CaminhoIni(), m_diretorioBanco);
    return true;
}

bool TDmConexao::GravarConfiguracaoPadrao()
{
    if (m_porUsuario) {
        if (!CopiarBancoEntregue())
            return false;
        m_diretorioBanco = PastaDadosUsuario();
    } else {
        if (!QFileInfo::exists(m_diretorioPrograma + NomeArquivoBanco))
            return false;
        m_diretorioBanco = m_diretorioPrograma;
    }
    QDir().mkpath(m_diretorioIni);
    ConfiguracaoDuno::Gravar(CaminhoIni(), m_diretorioBanco);
    return true;
}

bool TDmConexao::CopiarBancoEntregue()
{
    const QString pasta = PastaDadosUsuario();
    const QString destino = pasta + NomeArquivoBanco;
    // An existing copy holds this user's data and is never replaced by the delivered one.
    if (QFileInfo::exists(destino))
        return true;
    const QString entregue = m_diretorioPrograma + NomeArquivoBanco;
    if (!QFileInfo::exists(entregue) || !QDir().mkpath(pasta))
        return false;
    // Copied under another name and renamed when whole: a start cut short
    // leaves no half database where the next start would take it.
    const QString parcial = destino + QStringLiteral(".parcial");
    // QFile::copy does not overwrite, so a partial file left by an interrupted start would block
    // each later one.
    QFile::remove(parcial);
    if (!QFile::copy(entregue, parcial))
        return false;
    // The copy takes over the permissions of the delivered file, which may be read-only; its owner
    // must be able to write.
    QFile::setPermissions(parcial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QFile::rename(parcial, destino);
}

void TDmConexao::CompactarBanco()
{
    Progresso(0);
    // A file that is not the program's database is refused by the opening
    // that follows, untouched: compacting it first would rewrite it.
    if (DatabaseFile::missingTables(CaminhoBanco(), TabelasDoSistema).isEmpty())
        DatabaseFile::compact(CaminhoBanco(), [this](int valor) { Progresso(valor); });
    Progresso(70);
}

// A failure to read the table is reported as a database without the program's structure, with the
// engine's message kept as detail.
void TDmConexao::CarregarOperadora()
{
    try {
        AbrirConsulta(QStringLiteral("SELECT * FROM TB_OPERADORA"));
    } catch (const DbError &erro) {
        throw DbError(FailureText::withDetail(
            QStringLiteral("Não foi possível ler os dados da operadora no banco de dados '%1': %2")
                .arg(DescricaoBanco(), m_usaServidor ? QStringLiteral("ele não tem a estrutura do DUNO.")
                                                     : QStringLiteral("o arquivo não tem a estrutura do DUNO ou está "
                                                                      "danificado.")),
            erro.message()));
    }
    TOperadora operadora;
    operadora.Registro = qryGeneric.asString(QStringLiteral("nr_reg_oper"));
    operadora.CNPJ = qryGeneric.asString(QStringLiteral("cd_cnpj_oper"));
    operadora.RazaoSocial = qryGeneric.asString(QStringLiteral("nm_razao_social_oper"));
    qryGeneric.close();
    DefinirOperadora(operadora);
}

// True means that writing is not possible. The trial row is rolled back, so no transaction may be
// open on entry: IniciarTransacao would join it and the rollback would undo the caller's work.
bool TDmConexao::TesteGravacao()
{
    // Folder permissions concern only a file; on a server the insert alone decides.
    if (!m_usaServidor && pastaSomenteLeitura(m_diretorioBanco))
        return true;
    try {
        IniciarTransacao();
        qryGeneric.close();
        qryGeneric.clearParams();
        qryGeneric.setSql(QStringLiteral("insert into TB_OPERADORA(nr_reg_oper,cd_cnpj_oper,nm_razao_social_oper) values(")
                          + sqlTexto(QStringLiteral("99999")) + QLatin1Char(',')
                          + sqlTexto(QStringLiteral("99999999999999")) + QLatin1Char(',')
                          + sqlTexto(QStringLiteral("Teste Somente leitura")) + QLatin1Char(')'));
        qryGeneric.execSQL();
        CancelarTransacao();
        return false;
    } catch (const DbError &erro) {
        // A second failure while rolling back must not replace the first, whose busy state decides
        // the answer.
        try {
            CancelarTransacao();
        } catch (const DbError &) {
            // The engine already dropped the transaction.
        }
        // Another copy writing for longer than the busy wait says nothing
        // about this folder's permissions.
        return !erro.busy();
    }
}
