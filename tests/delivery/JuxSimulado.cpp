#include "JuxSimulado.h"

#include "settings/InstallationSettings.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

JuxSimulado::JuxSimulado()
{
    QDir(m_pasta.path()).mkpath(QStringLiteral("jux"));
    QDir(m_pasta.path()).mkpath(QStringLiteral("sistema"));
    QDir(m_pasta.path()).mkpath(QStringLiteral("usuario"));
    QDir(m_pasta.path()).mkpath(QStringLiteral("tmp"));
    m_tmpAnterior = qgetenv("TMPDIR");
    definirPastaTemporaria(m_pasta.file(QStringLiteral("tmp")));
    if (!QFile::copy(QStringLiteral(JUX_SIMULADO), executavel()))
        throw std::runtime_error("cannot copy the stand-in JUX");
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_pasta.file(QStringLiteral("sistema")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_pasta.file(QStringLiteral("usuario")));

    m_pasta.write(QStringLiteral("instalacao.ini"),
                  QStringLiteral("[Instalacao]\nChaveJUX=%1\nServidorRecepcao=recepcao.teste.br\n").arg(Chave).toUtf8());
    InstallationSettings::useFile(m_pasta.file(QStringLiteral("instalacao.ini")));

    qputenv("JUX_CHAVE", Chave.toLatin1());
    qputenv("JUX_RELATORIO", m_pasta.file(QStringLiteral("relatorio.txt")).toLocal8Bit());
    qunsetenv("JUX_SAIDA");
    qunsetenv("JUX_PROTOCOLO");
}

JuxSimulado::~JuxSimulado()
{
    qunsetenv("JUX_CHAVE");
    qunsetenv("JUX_RELATORIO");
    qunsetenv("JUX_SAIDA");
    qunsetenv("JUX_PROTOCOLO");
    InstallationSettings::useFile(QString());
    if (m_tmpAnterior.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_tmpAnterior);
}

void JuxSimulado::definirPastaTemporaria(const QString &pasta)
{
    qputenv("TMPDIR", pasta.toLocal8Bit());
}

void JuxSimulado::registrar(QSettings::Scope escopo, const QString &caminho)
{
    QSettings chave(QSettings::NativeFormat, escopo, QStringLiteral("ZIV"), QStringLiteral("JUX"));
    chave.setValue(QStringLiteral("PATH"), caminho);
    chave.sync();
}

QString JuxSimulado::arquivoEnvio(const QString &nome) const
{
    return m_pasta.write(nome, QByteArrayLiteral("PA11001...\r\nPA9|TOTAL|2"));
}

void JuxSimulado::definirSaida(int codigo)
{
    qputenv("JUX_SAIDA", QByteArray::number(codigo));
}

void JuxSimulado::semProtocolo()
{
    qputenv("JUX_PROTOCOLO", "nao");
}

QString JuxSimulado::relatorio(const QString &chave) const
{
    QFile f(m_pasta.file(QStringLiteral("relatorio.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QString &linha : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (linha.startsWith(chave + QLatin1Char('=')))
            return linha.mid(chave.size() + 1);
    return QString();
}
