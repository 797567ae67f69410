/*
 * Hands a file to the external JUX program for transmission and reports how it ended. Transmitir
 * checks its input, writes the enciphered parameters to a temporary file, finds the program in the
 * settings and starts it with that file's path as its only argument. It then waits, letting the
 * interface work, and turns the exit code into a result. Problems up to the start are thrown as
 * DeliveryError, while the program's own outcome is returned. Exit code 9 also loads the receipt
 * into m_protocolo.
 */
#include "uJUX.h"

#include "BlowfishJUX.h"
#include "DeliveryError.h"
#include "UUtilXML.h"
#include "interaction/Presenter.h"
#include "text/Windows1252.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; it is passed on so that JUX inherits the
// environment.
extern char **environ;

namespace {

// LocalizarPrograma cuts this mark off by its length, 5 characters, so the two must change
// together.
const QString MarcaJUX = QStringLiteral("<JUX>");

QString motivoDoSistema(int erro)
{
    if (erro == EACCES || erro == EPERM)
        return QStringLiteral("O Windows informa que o acesso foi negado.");
    if (erro == ENOSPC || erro == EDQUOT)
        return QStringLiteral("O Windows informa que o disco está cheio.");
    return QStringLiteral("O Windows reportou o erro de número: %1").arg(erro);
}

// Removes the parameter file, which holds the password, whatever happens next.
class ArquivoTemporario
{
public:
    explicit ArquivoTemporario(QString caminho) : m_caminho(std::move(caminho)) {}
    ~ArquivoTemporario() { QFile::remove(m_caminho); }
    ArquivoTemporario(const ArquivoTemporario &) = delete;
    ArquivoTemporario &operator=(const ArquivoTemporario &) = delete;

private:
    QString m_caminho;
};

// Waits up to `ms` for the process to end; its exit code, or -1 when it
// ended without one.
bool aguardar(pid_t processo, int ms, int *codigo)
{
    const QDeadlineTimer prazo(ms);
    for (;;) {
        int situacao = 0;
        // With WNOHANG the call returns 0 while the process runs. Asking before looking at the
        // deadline guarantees at least one check. Once the process is reported as ended it has
        // been reaped, so it must not be waited for again.
        const pid_t r = ::waitpid(processo, &situacao, WNOHANG);
        if (r == processo) {
            *codigo = WIFEXITED(situacao) ? WEXITSTATUS(situacao) : -1;
            return true;
        }
        // An interrupted call is tried again. Other errors mean there is nothing to wait for, and
        // going on would keep the caller waiting forever.
        if (r < 0 && errno != EINTR) {
            *codigo = -1;
            return true;
        }
        if (prazo.hasExpired())
            return false;
        QThread::msleep(5);
    }
}

// Codes 1 to 5 move up by one, so 3 gives 4. The rest, including 0 and the -1 of a process killed
// by a signal, count as an unidentified failure.
int resultadoDaSaida(int codigo)
{
    switch (codigo) {
    case 9:
        return TJUX::Transferido;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return codigo + 1;
    default:
        return TJUX::FalhaNaoIdentificada;
    }
}

} // namespace

// The digits depend on the remainder by 7: ticks 12 leave 5 and give 123456-12-00001.par, ticks 14
// leave 0 and give 123456-14-00000.par. The same operator and ticks repeat the name.
QString TJUX::NomeArquivoParametros(const QString &codigoOperadora, qint64 ticks)
{
    const qint64 resto = ticks % 7;
    const QString digitos = (resto >= 4 && resto <= 6) ? QStringLiteral("00001") : QStringLiteral("00000");
    return codigoOperadora + QLatin1Char('-') + QString::number(ticks) + QLatin1Char('-') + digitos
           + QStringLiteral(".par");
}

// Returns the refusal message, or an empty string when the password is accepted. A bar would split
// the parameter line, and a character outside Windows-1252 would not survive the encoding. Going
// by code point names a surrogate pair as one character.
QString TJUX::RecusaSenha(const QString &senha)
{
    for (const char32_t codigo : senha.toUcs4()) {
        const QString caractere = QString::fromUcs4(&codigo, 1);
        if (caractere == QLatin1String("|") || Windows1252::decode(Windows1252::encode(caractere)) != caractere)
            return QStringLiteral("A senha de transmissão não pode conter o caractere \"%1\".").arg(caractere);
    }
    return QString();
}

QString TJUX::LocalizarPrograma()
{
    try {
        for (const QSettings::Scope escopo : {QSettings::SystemScope, QSettings::UserScope}) {
            QSettings chave(QSettings::NativeFormat, escopo, QStringLiteral("ZIV"), QStringLiteral("JUX"));
            // Without this, the user scope would also answer with the system's value.
            chave.setFallbacksEnabled(false);
            if (!chave.contains(QStringLiteral("PATH")))
                continue;
            const QString caminho = chave.value(QStringLiteral("PATH")).toString();
            // The system setting comes first and, if it names a missing file, ends the search: the
            // user's setting is tried only when the system has no PATH.
            if (!QFileInfo(caminho).isFile())
                break;
            return caminho;
        }
        throw DeliveryError(MarcaJUX + QStringLiteral(" O JUX não está instalado ou sua instalação foi danificada!"));
    } catch (const std::exception &erro) {
        const QString mensagem = errorMessage(erro);
        if (mensagem.contains(MarcaJUX))
            throw DeliveryError(mensagem.mid(5));
        throw;
    }
}

QString TJUX::GravarParametros(const QString &codigoOperadora, const QString &linha)
{
    QString pasta = QDir::tempPath();
    if (!QFileInfo(pasta).isDir())
        pasta = QFileInfo(LocalizarPrograma()).absolutePath();
    const QString caminho =
        QDir(pasta).filePath(NomeArquivoParametros(codigoOperadora, QDeadlineTimer::current().deadline()));

    // Only its owner may read it: the line carries the transmission password.
    const QByteArray nativo = QFile::encodeName(caminho);
    // O_EXCL makes the call fail when the name is already taken, so an existing file is never
    // written into.
    const int arquivo = ::open(nativo.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (arquivo < 0)
        throw DeliveryError(QStringLiteral("Erro ao criar arquivo temporário \"") + caminho + QStringLiteral("\". \r")
                            + motivoDoSistema(errno));

    const QByteArray conteudo = Windows1252::encode(CifrarTexto(linha));
    qsizetype gravados = 0;
    int erro = 0;
    while (gravados < conteudo.size()) {
        const ssize_t n = ::write(arquivo, conteudo.constData() + gravados, static_cast<size_t>(conteudo.size() - gravados));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            erro = errno;
            break;
        }
        gravados += n;
    }
    if (::close(arquivo) != 0 && erro == 0)
        erro = errno;
    // The caller has no guard on the file until this method returns, so a partly written one is
    // removed here. After success, removing it is the caller's task.
    if (erro != 0) {
        QFile::remove(caminho);
        throw DeliveryError(QStringLiteral("Erro ao gravar dados no arquivo temporário \"") + caminho
                            + QStringLiteral("\". \r") + motivoDoSistema(erro));
    }
    return caminho;
}

// Expects the receipt in the Protocolos folder beside the program. If it cannot be loaded the
// fields stay empty, and Transmitir still reports the transfer as done.
void TJUX::LerProtocolo(const QString &programa, const QString &nomeProtocolo)
{
    TUtilXML recibo;
    if (!recibo.Carregar(QFileInfo(programa).absolutePath() + QStringLiteral("/Protocolos/") + nomeProtocolo))
        return;
    m_protocolo.operadora = recibo.ValorElemento(QStringLiteral("operadora"));
    m_protocolo.tipo_Arquivo = recibo.ValorElemento(QStringLiteral("tipo_Arquivo"));
    m_protocolo.arquivo = recibo.ValorElemento(QStringLiteral("arquivo"));
    m_protocolo.dataTransmissao = recibo.ValorElemento(QStringLiteral("dataTransmissao"));
    m_protocolo.protocoloTX = recibo.ValorElemento(QStringLiteral("protocoloTX"));
    m_protocolo.aplicativo = recibo.ValorElemento(QStringLiteral("aplicativo"));
    m_protocolo.informacoesArquivo = recibo.ValorElemento(QStringLiteral("informacoesArquivo"));
    m_protocolo.clienteTransmissao = recibo.ValorElemento(QStringLiteral("clienteTransmissao"));
}

int TJUX::Transmitir(const QString &codigoOperadora, const QString &senha, const QString &arquivo,
                     const QString &nomeProtocolo, const QString &siglaAplicativo, const QString &versao,
                     const QString &vazio1, const QString &crc, const QString &vazio2, const QString &vazio3)
{
    // Cleared first, so that a failed call does not leave the receipt of an earlier one.
    m_protocolo = TProtocoloJUX();

    bool numero = false;
    // Converted only to test it; the code goes into the line as text, so leading zeros are kept.
    codigoOperadora.toInt(&numero);
    if (!numero)
        throw DeliveryError(QStringLiteral("O código da operadora deve conter 6 algarismos numéricos apenas."));
    if (const QString recusa = RecusaSenha(senha); !recusa.isEmpty())
        throw DeliveryError(recusa);

    const QByteArray nativo = QFile::encodeName(arquivo);
    // Opened for reading and writing only to find out early whether that is possible, before the
    // password is written to disk.
    const int descritor = ::open(nativo.constData(), O_RDWR | O_CLOEXEC);
    if (descritor < 0)
        throw DeliveryError(QStringLiteral("Erro ao abrir arquivo para envio. Código de erro do Windows: %1").arg(errno));
    ::close(descritor);

    const QString linha = QStringList{QStringLiteral("1"), codigoOperadora, senha, arquivo, nomeProtocolo,
                                      siglaAplicativo, versao, vazio1, crc, vazio2, vazio3}
                              .join(QLatin1Char('|'));
    const QString parametros = GravarParametros(codigoOperadora, linha);
    // Lives until the method returns, which is after the program has ended, and also removes the
    // file when the program is not found or does not start.
    const ArquivoTemporario removerParametros(parametros);

    const QString programa = LocalizarPrograma();

    const QByteArray executavel = QFile::encodeName(programa);
    const QByteArray pasta = QFile::encodeName(QFileInfo(programa).absolutePath());
    const QByteArray argumento = QFile::encodeName(parametros);
    char *argumentos[] = {const_cast<char *>(executavel.constData()), const_cast<char *>(argumento.constData()), nullptr};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addchdir_np(&acoes, pasta.constData());
    pid_t processo = 0;
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int erroInicio = posix_spawn(&processo, executavel.constData(), &acoes, nullptr, argumentos, environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (erroInicio != 0)
        throw DeliveryError(MarcaJUX
                            + QStringLiteral(" Erro ao executar o JUX. Isto pode indicar que o JUX não está instalado \r"
                                             "ou que sua instalação foi danificada. Verifique o código de erro do windows: %1")
                                  .arg(erroInicio));

    int codigo = -1;
    // The first wait lasts up to half a second; after it, interface events are handled between
    // waits of 200 ms. There is no overall time limit.
    bool terminou = aguardar(processo, 500, &codigo);
    while (!terminou) {
        presenter().processEvents();
        terminou = aguardar(processo, 200, &codigo);
    }
    presenter().processEvents();

    if (codigo == 9)
        LerProtocolo(programa, nomeProtocolo);
    return resultadoDaSaida(codigo);
}
