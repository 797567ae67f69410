#pragma once

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SqlQuery.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// The connection data module: finds duno.mdb through duno.ini, compacts it,
// opens the program's one connection, loads the operator and checks that
// the database folder is writable. When the installation settings name a
// PostgreSQL server (instalacao.ini, [Servidor]), it connects there instead,
// asking for the user's name and password when the server wants them.
class TDmConexao
{
public:
    // Asks the user for the folder that holds the given file name; the
    // chosen folder ends in a separator, nothing when the user cancels.
    using PedidoDiretorio = std::function<std::optional<QString>(const QString &nomeArquivo)>;
    // Asks the user to log in to the server (its name as messages give it),
    // saying why: the server wants a password, or refused the one given.
    // Nothing when the user gives up.
    struct LoginServidor
    {
        QString usuario;
        QString senha;
    };
    using PedidoLogin =
        std::function<std::optional<LoginServidor>(const QString &servidor, const QString &usuario, const QString &motivo)>;

    static inline const QString NomeArquivoBanco = QStringLiteral("duno.mdb");
    static inline const QString NomeArquivoIni = QStringLiteral("duno.ini");
    // The tables without which a file is not the program's database.
    static inline const QStringList TabelasDoSistema{QStringLiteral("TB_OPERADORA"), QStringLiteral("TB_CONTROLE"),
                                                     QStringLiteral("TB_PLANO_ANTIGO")};
    // How long opening the database shared waits for another copy's
    // exclusive use (its compaction at start, say) to end.
    static constexpr std::chrono::seconds EsperaUsoExclusivo{5};

    // programDir: the folder of the executable; the running program's by default.
    explicit TDmConexao(const QString &programDir = QString());
    ~TDmConexao();

    Connection ADOConnection;
    SqlQuery qryGeneric;

    void AbrirConsulta(const QString &sql);
    void IniciarTransacao();
    void ConfirmarTransacao();
    void CancelarTransacao();
    // Opens the connection in that share mode, trying as many times as given
    // while another copy is in the way. falha, when given, receives the
    // reason the last try failed.
    bool ConectarModo(Connection &conexao, bool exclusivo, int tentativas, std::optional<DbError> *falha = nullptr);
    void DefinirBarraProgresso(std::function<void(int)> barra);
    void DefinirPedidoDiretorio(PedidoDiretorio pedido);
    void DefinirPedidoLogin(PedidoLogin pedido);
    void Conectar();
    // Finds the database folder as the start-up does: duno.ini, else duno.mdb
    // beside the program (written to duno.ini), else the folder request.
    // When the program's folder cannot be written (a system-wide install),
    // duno.ini is this user's (PastaConfiguracaoUsuario) and the database
    // this user's copy of the delivered one (PastaDadosUsuario), made at the
    // first start.
    bool LocalizarBanco();
    // Works on this database file instead of the one duno.ini points to;
    // duno.ini is then neither read nor written, and a missing file is not
    // located (never created).
    void DefinirArquivoBanco(const QString &caminho);
    // Works on this server database instead of the installation's; duno.ini
    // is then neither read nor written.
    void DefinirServidor(const ServerAddress &endereco);
    // Whether the database is on a server; known once it was located.
    bool UsaServidor() const { return m_usaServidor; }
    // How messages name the database: the file's path, or the server's
    // database ("duno em servidor:5432").
    QString DescricaoBanco() const;

    QString DiretorioPrograma() const { return m_diretorioPrograma; }
    // Whether this user's files are kept apart from the program's folder,
    // which cannot be written; known once the database was located.
    bool PorUsuario() const { return m_porUsuario; }
    // Where backups and the generated files go unless the user says
    // otherwise: the program's folder, or, kept apart, the documents.
    QString PastaArquivos() const;
    QString CaminhoIni() const { return m_diretorioIni + NomeArquivoIni; }
    // $XDG_CONFIG_HOME/duno/ and $XDG_DATA_HOME/duno/.
    static QString PastaConfiguracaoUsuario();
    static QString PastaDadosUsuario();
    QString DiretorioBanco() const { return m_diretorioBanco; }
    QString CaminhoBanco() const
    {
        return m_arquivoBanco.isEmpty() ? m_diretorioBanco + NomeArquivoBanco : m_arquivoBanco;
    }
    // Set when no database could be located: the program is to end.
    bool EncerramentoSolicitado() const { return m_encerrar; }
    // The outcome of the write test of the last Conectar.
    bool SemPermissaoGravacao() const { return m_semPermissao; }

private:
    bool PedirDiretorio();
    bool GravarConfiguracaoPadrao();
    void CompactarBanco();
    void AbrirServidor();
    void AbrirArquivo();
    void CarregarOperadora();
    bool TesteGravacao();
    void Progresso(int valor);
    // This user's copy of the delivered database, made when there is none.
    bool CopiarBancoEntregue();

    QString m_diretorioExecutavel;
    QString m_diretorioPrograma;
    QString m_diretorioIni;
    bool m_porUsuario = false;
    QString m_diretorioBanco;
    QString m_arquivoBanco;
    bool m_usaServidor = false;
    bool m_servidorDefinido = false;
    ServerAddress m_servidor;
    std::function<void(int)> m_barra;
    PedidoDiretorio m_pedido;
    PedidoLogin m_pedidoLogin;
    bool m_encerrar = false;
    bool m_semPermissao = false;
};

// The single instance, created at start-up.
extern TDmConexao *DmConexao;
