#include "GravacaoSegura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int TentativasDeNome = 100;
constexpr int TamanhoSufixo = 6;
// Keeps the temporary name within the file systems' limit whatever the final one.
constexpr int TamanhoMaximoBase = 100;

QString sufixoAleatorio()
{
    static const char letras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString sufixo;
    for (int i = 0; i < TamanhoSufixo; ++i)
        sufixo += QLatin1Char(letras[QRandomGenerator::global()->bounded(int(sizeof letras - 1))]);
    return sufixo;
}

// Makes the rename itself durable. A folder that cannot be synchronised (some
// file systems refuse it) leaves the new file whole in place all the same.
void sincronizarPasta(const QString &pasta)
{
    const int descritor = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descritor < 0)
        return;
    ::fsync(descritor);
    ::close(descritor);
}

} // namespace

GravacaoSegura::GravacaoSegura(const QString &destino) : m_nome(destino), m_destino(destino)
{
    const QString resolvido = QFileInfo(destino).canonicalFilePath();
    if (!resolvido.isEmpty())
        m_destino = resolvido;
}

GravacaoSegura::~GravacaoSegura()
{
    // A temporary file left unfinished is removed; how its closing went no longer matters.
    QString ignorado;
    m_arquivo.Fechar(&ignorado);
    if (!m_confirmado && !m_temporario.isEmpty())
        QFile::remove(m_temporario);
    if (m_trava >= 0)
        ::close(m_trava);
}

void GravacaoSegura::Travar()
{
    m_trava = ::open(QFile::encodeName(m_temporario).constData(), O_RDONLY | O_CLOEXEC);
    if (m_trava >= 0)
        ::flock(m_trava, LOCK_EX | LOCK_NB);
}

void GravacaoSegura::RemoverSobras(const QString &pasta, const QString &padrao)
{
    // A temporary file that nobody holds locked was left by a run that ended
    // before it could remove it.
    const QRegularExpression nomeTemporario(
        QStringLiteral("^%1\\.parcial-[a-z0-9]{%2}$")
            .arg(QRegularExpression::wildcardToRegularExpression(padrao, QRegularExpression::UnanchoredWildcardConversion))
            .arg(TamanhoSufixo));
    const QDir folder(pasta);
    for (const QString &nome : folder.entryList({padrao + QStringLiteral(".parcial-*")}, QDir::Files | QDir::Hidden)) {
        if (!nomeTemporario.match(nome).hasMatch())
            continue;
        const QByteArray caminho = QFile::encodeName(folder.filePath(nome));
        const int descritor = ::open(caminho.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descritor < 0)
            continue;
        if (::flock(descritor, LOCK_EX | LOCK_NB) == 0)
            ::unlink(caminho.constData());
        ::close(descritor);
    }
}

bool GravacaoSegura::Criar(QString *erro)
{
    const QFileInfo destino(m_destino);
    const QString nomeBase = destino.fileName().left(TamanhoMaximoBase);
    const QString base = destino.dir().filePath(nomeBase + QStringLiteral(".parcial-"));
    // Its own name as a pattern: the wildcard characters it may hold stand for themselves.
    QString proprioNome = nomeBase;
    proprioNome.replace(QLatin1Char('['), QStringLiteral("[[]")).replace(QLatin1Char('*'), QStringLiteral("[*]"))
        .replace(QLatin1Char('?'), QStringLiteral("[?]"));
    RemoverSobras(destino.absolutePath(), proprioNome);
    for (int tentativa = 0; tentativa < TentativasDeNome; ++tentativa) {
        const QString candidato = base + sufixoAleatorio();
        if (m_arquivo.Abrir(candidato, ArquivoSistema::Modo::CriacaoExclusiva, erro, m_nome)) {
            m_temporario = candidato;
            Travar();
            return ManterPermissoes(erro);
        }
        if (m_arquivo.UltimoErro() != EEXIST)
            return false;
    }
    return false;
}

bool GravacaoSegura::ManterPermissoes(QString *erro)
{
    // The file that is replaced keeps its permissions, so that everyone who
    // could use it still can.
    struct stat atual{};
    if (::stat(QFile::encodeName(m_destino).constData(), &atual) != 0)
        return true;
    if (::chmod(QFile::encodeName(m_temporario).constData(), atual.st_mode & 0777) != 0) {
        const int causa = errno;
        if (erro)
            *erro = FalhaSistema::Mensagem(FalhaSistema::Operacao::Criar, m_nome, causa);
        return false;
    }
    return true;
}

bool GravacaoSegura::Terminar(QString *erro)
{
    if (!m_arquivo.Sincronizar(erro)) {
        QString ignorado;
        m_arquivo.Fechar(&ignorado);
        return false;
    }
    return m_arquivo.Fechar(erro);
}

bool GravacaoSegura::Confirmar(QString *erro)
{
    if (m_arquivo.Aberto() && !Terminar(erro))
        return false;
    if (std::rename(QFile::encodeName(m_temporario).constData(), QFile::encodeName(m_destino).constData()) != 0) {
        const int causa = errno;
        if (erro)
            *erro = FalhaSistema::Mensagem(FalhaSistema::Operacao::Substituir, m_nome, causa);
        return false;
    }
    m_confirmado = true;
    sincronizarPasta(QFileInfo(m_destino).absolutePath());
    return true;
}

bool GravacaoSegura::ConfirmarSemSubstituir(QString *erro)
{
    if (m_arquivo.Aberto() && !Terminar(erro))
        return false;
    const QByteArray temporario = QFile::encodeName(m_temporario);
    const QByteArray destino = QFile::encodeName(m_destino);
    // The system refuses the rename when the final name is taken; a file
    // system that cannot promise that gets a second name for the file
    // instead (refused alike), and the temporary name goes.
    int resultado = ::renameat2(AT_FDCWD, temporario.constData(), AT_FDCWD, destino.constData(), RENAME_NOREPLACE);
    if (resultado != 0 && (errno == EINVAL || errno == ENOSYS)) {
        resultado = ::link(temporario.constData(), destino.constData());
        if (resultado == 0)
            ::unlink(temporario.constData());
    }
    if (resultado != 0) {
        const int causa = errno;
        if (erro)
            *erro = causa == EEXIST ? QStringLiteral("O arquivo \"%1\" já existe e não foi substituído.").arg(m_nome)
                                    : FalhaSistema::Mensagem(FalhaSistema::Operacao::Criar, m_nome, causa);
        return false;
    }
    m_confirmado = true;
    sincronizarPasta(QFileInfo(m_destino).absolutePath());
    return true;
}
