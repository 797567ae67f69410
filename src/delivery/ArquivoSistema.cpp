/*
 * Wraps a POSIX file descriptor with calls that return failures as text. Abrir stores the
 * descriptor and the name shown in messages, the other operations use both, and Fechar or the
 * destructor releases the descriptor. Reported failures pass through Falhar, which reads errno and
 * so must be called right after the failing system call.
 */
#include "ArquivoSistema.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

int bandeiras(ArquivoSistema::Modo modo)
{
    switch (modo) {
    case ArquivoSistema::Modo::Leitura:
        return O_RDONLY;
    case ArquivoSistema::Modo::Criacao:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case ArquivoSistema::Modo::CriacaoExclusiva:
        // O_EXCL makes opening fail when the path already exists, where Criacao would empty the
        // file.
        return O_WRONLY | O_CREAT | O_EXCL;
    case ArquivoSistema::Modo::Acrescimo:
        return O_WRONLY | O_CREAT | O_APPEND;
    }
    return O_RDONLY;
}

FalhaSistema::Operacao operacaoDeAbertura(ArquivoSistema::Modo modo)
{
    return modo == ArquivoSistema::Modo::Leitura ? FalhaSistema::Operacao::Abrir : FalhaSistema::Operacao::Criar;
}

} // namespace

ArquivoSistema::~ArquivoSistema()
{
    // The result of close is lost here; a writer that must know about a late failure calls Fechar
    // first.
    if (m_descritor >= 0)
        ::close(m_descritor);
}

bool ArquivoSistema::Falhar(FalhaSistema::Operacao operacao, QString *erro)
{
    // Copied before anything else, since building the message could change errno.
    m_ultimoErro = errno;
    if (erro)
        *erro = FalhaSistema::Mensagem(operacao, m_nome, m_ultimoErro);
    return false;
}

bool ArquivoSistema::Abrir(const QString &caminho, Modo modo, QString *erro, const QString &nome)
{
    m_nome = nome.isEmpty() ? caminho : nome;
    const QByteArray nativo = QFile::encodeName(caminho);
    do {
        // The umask narrows 0666, and O_CLOEXEC keeps the descriptor from programs started later.
        // An open interrupted by a signal is tried again.
        m_descritor = ::open(nativo.constData(), bandeiras(modo) | O_CLOEXEC, 0666);
    } while (m_descritor < 0 && errno == EINTR);
    if (m_descritor < 0)
        return Falhar(operacaoDeAbertura(modo), erro);
    return true;
}

qint64 ArquivoSistema::Ler(char *destino, qint64 maximo, QString *erro)
{
    for (;;) {
        const ssize_t lidos = ::read(m_descritor, destino, static_cast<size_t>(maximo));
        // Zero means the end of the file, and fewer bytes than maximo is a normal result.
        if (lidos >= 0)
            return lidos;
        if (errno != EINTR) {
            Falhar(FalhaSistema::Operacao::Ler, erro);
            return -1;
        }
    }
}

bool ArquivoSistema::Gravar(const char *dados, qint64 tamanho, QString *erro)
{
    qint64 gravados = 0;
    while (gravados < tamanho) {
        // A write may take only part of the data: if 60 of 100 bytes go out, the next pass starts
        // at 60 and asks for 40.
        const ssize_t n = ::write(m_descritor, dados + gravados, static_cast<size_t>(tamanho - gravados));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Falhar(FalhaSistema::Operacao::Gravar, erro);
        gravados += n;
    }
    return true;
}

bool ArquivoSistema::Sincronizar(QString *erro)
{
    if (::fsync(m_descritor) != 0)
        return Falhar(FalhaSistema::Operacao::Gravar, erro);
    return true;
}

bool ArquivoSistema::Fechar(QString *erro)
{
    if (m_descritor < 0)
        return true;
    // The member is cleared before closing, so neither a second call nor the destructor closes a
    // number that may by then belong to another file.
    const int descritor = m_descritor;
    m_descritor = -1;
    // Some file systems report a failed write only here.
    if (::close(descritor) != 0 && errno != EINTR)
        return Falhar(FalhaSistema::Operacao::Gravar, erro);
    return true;
}
