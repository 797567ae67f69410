/*
 * Looks installation values up by key in an INI file, with a fallback for keys the file lacks. The
 * named getters go through one of two private readers, one per group, and both ask filePath() for
 * the file on each call. No value is kept between calls, so useFile() affects only later reads.
 */
#include "InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
QString &overridePath()
{
    static QString path;
    return path;
}
}

void InstallationSettings::useFile(const QString &path)
{
    overridePath() = path;
}

QString InstallationSettings::filePath()
{
    // An empty override counts as none: useFile(QString()) goes back to the default file, whose
    // folder is known only once a QCoreApplication exists.
    if (!overridePath().isEmpty())
        return overridePath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("instalacao.ini"));
}

QString InstallationSettings::value(const char *key, const QString &defaultValue)
{
    QSettings file(filePath(), QSettings::IniFormat);
    // The default replaces only an absent key; "SitioZIV=" with nothing after it gives an empty
    // string.
    return file.value(QStringLiteral("Instalacao/") + QLatin1String(key), defaultValue).toString();
}

QString InstallationSettings::senhaDefinicoesExportacao()
{
    return value("SenhaDefinicoesExportacao", QString());
}

QString InstallationSettings::chaveJUX()
{
    return value("ChaveJUX", QString());
}

QString InstallationSettings::enderecoVersao()
{
    return value("EnderecoVersao", QStringLiteral("http://www.ziv.gov.br/metadados/aplicativos/DUNO/DUNO.xml"));
}

QString InstallationSettings::servidorRecepcao()
{
    return value("ServidorRecepcao", QStringLiteral("recepcao.ziv.gov.br"));
}

QString InstallationSettings::sitioZIV()
{
    return value("SitioZIV", QStringLiteral("http://www.ziv.gov.br"));
}

QString InstallationSettings::sitioFabricante()
{
    return value("SitioFabricante", QStringLiteral("http://www.dunoval.com.br"));
}

QString InstallationSettings::comandoCalculadora()
{
    return value("ComandoCalculadora", QStringLiteral("galculator"));
}

QString InstallationSettings::serverValue(const char *key, const QString &defaultValue)
{
    QSettings file(filePath(), QSettings::IniFormat);
    return file.value(QStringLiteral("Servidor/") + QLatin1String(key), defaultValue).toString().trimmed();
}

Engine InstallationSettings::motor()
{
    // Case is ignored but the whole word must match: "PostgreSQL" selects the server, while
    // "postgres" or an empty value gives SQLite.
    return serverValue("Motor", QStringLiteral("sqlite")).compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0
               ? Engine::PostgreSQL
               : Engine::SQLite;
}

ServerAddress InstallationSettings::servidor()
{
    ServerAddress address;
    address.host = serverValue("Servidor", QString());
    // A missing or non-numeric port becomes 0, as "5432a" does.
    address.port = serverValue("Porta", QString()).toInt();
    address.database = serverValue("Banco", QStringLiteral("duno"));
    return address;
}
