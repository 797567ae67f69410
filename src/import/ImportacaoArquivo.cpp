/*
 * Runs one import attempt from the user's confirmation to the reported outcome. Importar refuses a
 * second run, asks the user and calls ImportarFase, then commits a written phase or cancels, and
 * shows the outcome with the error list. ImportarFase checks the phase order, has Bloqueada read
 * and examine the file, and reaches Gravar when nothing blocked. The reading, loading, critique
 * and writing parts share m_dm and m_erros, so their order matters. Their progress callbacks lead
 * to one display object.
 */
#include "ImportacaoArquivo.h"

#include "ExibicaoImportacao.h"
#include "MessageError.h"
#include "UDmConexao.h"
#include "UTOperadora.h"
#include "UdmControle.h"
#include "interaction/MyMessageDlg.h"

#include <QFileInfo>
#include <optional>

namespace {

// Needed because processEvents and the dialogs can let the user ask for another import while the
// first is still on the stack.
bool s_emAndamento = false;

// Marks the program's one import as running for as long as it lives.
class MarcaEmAndamento
{
public:
    MarcaEmAndamento() { s_emAndamento = true; }
    ~MarcaEmAndamento() { s_emAndamento = false; }
    // A copy would clear the flag at its own end, while the first import still runs.
    MarcaEmAndamento(const MarcaEmAndamento &) = delete;
    MarcaEmAndamento &operator=(const MarcaEmAndamento &) = delete;
};

// Keeps the connection's savepoint journals in memory for as long as it
// lives, when asked to and no transaction is open; a connection that could
// not be switched just writes more slowly.
class JornaisEmMemoria
{
public:
    // With usar false the connection is not asked at all, and m_ativo stays false, so the
    // destructor leaves the journals as it found them.
    JornaisEmMemoria(Connection &conexao, bool usar)
        : m_conexao(conexao), m_ativo(usar && conexao.setSavepointJournalsInMemory(true))
    {
    }
    ~JornaisEmMemoria()
    {
        if (m_ativo)
            m_conexao.setSavepointJournalsInMemory(false);
    }
    JornaisEmMemoria(const JornaisEmMemoria &) = delete;
    JornaisEmMemoria &operator=(const JornaisEmMemoria &) = delete;

private:
    Connection &m_conexao;
    bool m_ativo;
};

void Erro(const QString &mensagem)
{
    MyMessageDlg(mensagem, MsgDlgType::Error, MsgDlgBtn::Ok);
}

} // namespace

// Members are built in the order the class declares them, so both error lists and m_dm exist
// before the parts that take references to them. The lambdas capture this: the object must stay at
// its address while the parts can call them.
ImportacaoArquivo::ImportacaoArquivo(TDmConexao &conexao, TdmControle &controle, const RegrasRegistro &regras,
                                     ExibicaoImportacao &exibicao)
    : m_conexao(conexao), m_controle(controle), m_regras(regras), m_exibicao(exibicao),
      m_dm(conexao, regras.lookup), m_leitura(m_dm.cdsImportacao, m_erros), m_carga(m_dm, conexao, m_erros),
      m_critica(m_dm, m_carga, regras, m_erros, m_adiadas), m_gravacao(m_dm, m_carga, conexao, regras, m_erros)
{
    m_leitura.ProgressoLeitura = [this](int linhasLidas) {
        // LerLinhas reports each line it reads, so pending events get a turn during a long
        // reading.
        presenter().processEvents();
        m_exibicao.LinhasLidas(linhasLidas);
    };
    m_carga.IniciarProgresso = [this](const QString &mensagem, int total) { m_exibicao.IniciarCarga(mensagem, total); };
    m_carga.ProgressoCarga = [this](int posicao, const QString &porcentagem) {
        m_exibicao.ProgressoCarga(posicao, porcentagem);
    };
    m_carga.EncerrarProgresso = [this] { m_exibicao.EncerrarCarga(); };
    m_carga.MostrarProgresso = [this](int total, const QString &prefixo) { m_exibicao.MostrarProgresso(total, prefixo); };
    m_critica.PrepararProgresso = [this](bool visivel, int primeiro, int ultimo) {
        m_exibicao.PrepararProgresso(visivel, primeiro, ultimo);
    };
    m_critica.MostrarProgresso = [this](int total, const QString &prefixo) { m_exibicao.MostrarProgresso(total, prefixo); };
    m_gravacao.PrepararProgresso = [this](bool visivel, int primeiro, int ultimo) {
        m_exibicao.PrepararProgresso(visivel, primeiro, ultimo);
    };
    m_gravacao.MostrarProgresso = [this](int total, const QString &prefixo) { m_exibicao.MostrarProgresso(total, prefixo); };
    m_gravacao.MostrarGravando = [this](bool visivel) { m_exibicao.MostrarGravando(visivel); };
    m_gravacao.ProcessarEventos = [] { presenter().processEvents(); };
}

bool ImportacaoArquivo::EmAndamento()
{
    return s_emAndamento;
}

QString ImportacaoArquivo::TituloErros(int fase)
{
    return QStringLiteral("Erros ocorridos na crítica/importação dos dados da Fase ") + QString::number(fase);
}

ImportacaoArquivo::Resultado ImportacaoArquivo::Importar(int fase, const QString &nomeArquivo)
{
    // Must come before the mark below: a mark made by a refused call would clear the running
    // import's flag on return.
    if (s_emAndamento)
        return Resultado::EmAndamento;
    const MarcaEmAndamento marca;

    if (nomeArquivo.trimmed().isEmpty()) {
        Erro(QStringLiteral("Informe o nome do arquivo"));
        return Resultado::NomeNaoInformado;
    }
    // A folder or a device is no file to import.
    if (!QFileInfo(nomeArquivo).isFile()) {
        Erro(QStringLiteral("O arquivo \"") + nomeArquivo + QStringLiteral("\" não foi encontrado"));
        return Resultado::ArquivoNaoEncontrado;
    }
    if (MyMessageDlg(MensagemConfirmacao, MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No,
                     QStringLiteral("Confirmação de Importação"))
        != ModalResult::Yes)
        return Resultado::NaoConfirmada;

    // Cleared only after the Yes, so an attempt refused earlier leaves the previous attempt's
    // lines in Erros().
    m_adiadas.clear();
    m_erros.clear();
    // Phase 1 writes up to 64 plans and phase 3 a batch of links in one
    // savepoint, past what a savepoint's journal keeps in memory by default;
    // phase 2's savepoints, a line each, stay under it.
    const JornaisEmMemoria jornais(m_conexao.ADOConnection, fase != 2);
    // Empty means an exception escaped, false that the phase was refused or not written, true that
    // it was written.
    std::optional<bool> gravada;
    QString erroEscapado;
    try {
        const BusyCursor ampulheta;
        gravada = ImportarFase(fase, nomeArquivo);
        // A commit that fails has kept nothing: the attempt failed with it.
        if (*gravada)
            m_conexao.ConfirmarTransacao();
    } catch (const std::exception &erro) {
        // When the commit throws, gravada already holds true; without the reset the code below
        // would announce success.
        gravada.reset();
        erroEscapado = errorMessage(erro);
    }
    // Written or not, the attempt is over: the file is let go.
    m_dm.cdsImportacao.clear();
    m_exibicao.ImportacaoEncerrada();
    // Joined before the message is chosen, so a deferred message alone turns the success text into
    // the partial one.
    m_erros.append(m_adiadas);

    if (gravada && *gravada) {
        MyMessageDlg(m_erros.isEmpty() ? MensagemSucesso : MensagemParcial, MsgDlgType::Information, MsgDlgBtn::Ok);
    } else {
        // Reached on each outcome but a committed one, also when a prerequisite failed before
        // anything was read.
        m_conexao.CancelarTransacao();
        // This asks whether gravada holds a value, not which one: false gives the plain failure
        // text, an escaped exception adds its own text after a CR.
        Erro(gravada ? MensagemFalha : MensagemFalha + QLatin1Char('\r') + erroEscapado);
    }
    if (!m_erros.isEmpty())
        m_exibicao.ExibirErros(TituloErros(fase), m_erros);
    return gravada.value_or(false) ? Resultado::Gravada : Resultado::NaoGravada;
}

bool ImportacaoArquivo::ImportarFase(int fase, const QString &nomeArquivo)
{
    if (!PrerequisitosAtendidos(fase))
        return false;
    // Forgets the text of an earlier attempt, which Bloqueada would otherwise prefer over a new
    // exception's own.
    DefinirUltimaMensagemErro(QString());

    if (Bloqueada(fase, nomeArquivo))
        return false;
    return Gravar(fase);
}

// Phases go in order. For phase 2, phase 3 must not have been critiqued yet and phase 1 must have
// been. Phase 3 has no later phase to lock it, so this check lets it be repeated.
bool ImportacaoArquivo::PrerequisitosAtendidos(int fase)
{
    if ((fase == 1 || fase == 2) && m_controle.FaseCriticada(fase + 1)) {
        Erro(QStringLiteral("Não é possível importar informações da Fase %1 novamente").arg(fase));
        return false;
    }
    if ((fase == 2 || fase == 3) && !m_controle.FaseCriticada(fase - 1)) {
        const QString nome = fase == 2 ? QStringLiteral("Econômico-Financeiras") : QStringLiteral("Assistenciais");
        MyMessageDlg(QStringLiteral("As informações %1 (Fase %2) ainda não foram importadas").arg(nome).arg(fase - 1),
                     MsgDlgType::Warning, MsgDlgBtn::Ok);
        return false;
    }
    return true;
}

// Exceptions from reading to critique end here as an error line that blocks the writing; those of
// Gravar pass on to Importar.
bool ImportacaoArquivo::Bloqueada(int fase, const QString &nomeArquivo)
{
    bool bloqueada = false;
    try {
        if (!Ler(fase, nomeArquivo))
            return true;
        if (m_leitura.CriticarHeader(fase, *Operadora()))
            bloqueada = true;
        if (m_leitura.CriticarTrailler(fase))
            bloqueada = true;
        // The records are examined even when header or trailer block the
        // writing, so that the user sees every problem at once.
        Criticar(fase);
    } catch (const std::exception &erro) {
        // The stored text wins over the exception's. For a bad record type, LerLinhas stores a
        // readable sentence and throws a conversion text; the user sees the sentence.
        const QString texto = UltimaMensagemErro().isEmpty() ? errorMessage(erro) : UltimaMensagemErro();
        m_erros.append(LinhaErroVerificacao(texto));
        bloqueada = true;
    }
    // Lines that Criticar merely adds to m_erros do not count here, which is how a phase can be
    // written and still end with the partial message.
    return bloqueada;
}

// The display's reading state is closed on both ways out, before the exception goes on to
// Bloqueada.
bool ImportacaoArquivo::Ler(int fase, const QString &nomeArquivo)
{
    m_exibicao.IniciarLeitura();
    try {
        const bool lido = m_leitura.LerArquivo(fase, nomeArquivo);
        m_exibicao.EncerrarLeitura();
        return lido;
    } catch (...) {
        m_exibicao.EncerrarLeitura();
        throw;
    }
}

void ImportacaoArquivo::Criticar(int fase)
{
    if (fase == 1)
        m_critica.CriticarFase1();
    else if (fase == 2)
        m_critica.CriticarFase2();
    else
        m_critica.CriticarFase3();
}

bool ImportacaoArquivo::Gravar(int fase)
{
    if (fase == 1)
        return m_gravacao.GravarFase1();
    if (fase == 2)
        return m_gravacao.GravarFase2();
    return m_gravacao.GravarFase3();
}
