/*
 * Talks to a second process over its standard streams: a command goes out as one tab-separated
 * line, and its answer comes back as lines ended by one that says pronto. The constructor uses up
 * a first such answer, the greeting with the pid, so later reads line up with later commands.
 * Sending and reading are separate steps that share the process and the bytes not yet consumed, so
 * the caller must ask for as many answers as it sent commands. The lock lookup stands apart and
 * matches /proc/locks entries by process and inode.
 */
#include "CopiaDuno.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

constexpr int EsperaMs = 60000;

} // namespace

CopiaDuno::CopiaDuno(const QString &pastaPrograma)
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_processo.setProcessEnvironment(ambiente);
    m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_processo.start(QStringLiteral(COPIA_DUNO), {pastaPrograma});
    EXPECT_TRUE(m_processo.waitForStarted()) << m_processo.errorString().toStdString();
    const QStringList inicio = aguardar(1);
    EXPECT_TRUE(inicio.value(0).startsWith(QLatin1String("pid\t"))) << inicio.join(QLatin1Char('\n')).toStdString();
}

CopiaDuno::~CopiaDuno()
{
    m_processo.closeWriteChannel();
    if (!m_processo.waitForFinished(EsperaMs))
        m_processo.kill();
    m_processo.waitForFinished();
}

QStringList CopiaDuno::operator()(const QStringList &comando)
{
    enviar({comando});
    return aguardar(1);
}

void CopiaDuno::enviar(const QList<QStringList> &comandos)
{
    for (const QStringList &comando : comandos)
        m_processo.write(comando.join(QLatin1Char('\t')).toUtf8() + '\n');
    m_processo.waitForBytesWritten();
}

// One read may bring parts of several answers, so whatever follows the last pronto counted here
// stays in m_lido for the next call. On a timeout the lines gathered so far are returned with the
// failure.
QStringList CopiaDuno::aguardar(int comandos)
{
    QStringList linhas;
    while (comandos > 0) {
        const qsizetype fim = m_lido.indexOf('\n');
        if (fim < 0) {
            if (!m_processo.waitForReadyRead(EsperaMs)) {
                ADD_FAILURE() << "the other copy did not answer; it said: " << linhas.join(QLatin1Char('\n')).toStdString();
                return linhas;
            }
            m_lido += m_processo.readAllStandardOutput();
            continue;
        }
        // Decoding waits for a whole line, so a UTF-8 character split between two reads is not
        // damaged.
        const QString linha = QString::fromUtf8(m_lido.left(fim));
        m_lido.remove(0, fim + 1);
        if (linha == QLatin1String("pronto")) {
            --comandos;
            continue;
        }
        if (linha.startsWith(QLatin1String("falha\t")))
            ADD_FAILURE() << "the other copy: " << linha.toStdString();
        linhas << linha;
    }
    return linhas;
}

QStringList CopiaDuno::mensagens(const QStringList &resposta)
{
    QStringList encontradas;
    for (const QString &linha : resposta)
        if (linha.startsWith(QLatin1String("mensagem\t")))
            encontradas << linha.mid(9);
    return encontradas;
}

QString CopiaDuno::janela(const QStringList &resposta)
{
    for (auto it = resposta.crbegin(); it != resposta.crend(); ++it)
        if (it->startsWith(QLatin1String("janela\t")))
            return it->section(QLatin1Char('\t'), 1, 1);
    return {};
}

QStringList TravasNoArquivo(qint64 pid, const QString &arquivo)
{
    struct stat info {};
    if (::stat(QFile::encodeName(arquivo).constData(), &info) != 0)
        return {};
    // The leading colon keeps inode 678 from matching an entry that ends in 5678.
    const QString inode = QStringLiteral(":%1").arg(qulonglong(info.st_ino));
    QFile travas(QStringLiteral("/proc/locks"));
    if (!travas.open(QIODevice::ReadOnly))
        return {};
    QStringList encontradas;
    for (const QByteArray &linha : travas.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 1234 08:01:5678 1073741825 1073741825"
        const QStringList campos = QString::fromLatin1(linha).simplified().split(QLatin1Char(' '));
        if (campos.size() >= 6 && campos.at(4) == QString::number(pid) && campos.at(5).endsWith(inode))
            encontradas << QString::fromLatin1(linha);
    }
    return encontradas;
}
