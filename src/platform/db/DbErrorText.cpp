#include "DbErrorText.h"

#include <QSqlError>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace DbErrorText {

QString withDetail(const QString &sentence, const QString &detail)
{
    if (detail.trimmed().isEmpty())
        return sentence;
    return sentence + QStringLiteral("\nDetalhe: ") + detail.trimmed();
}

QString engineCause(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return {};
    switch (code & 0xff) {
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("falta permissão de acesso ao arquivo");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("o arquivo está bloqueado por outro programa");
    case SQLITE_READONLY:
        return QStringLiteral("o arquivo ou a pasta não permite gravação");
    case SQLITE_IOERR:
        return QStringLiteral("houve um erro de leitura ou gravação no disco");
    case SQLITE_CORRUPT:
        return QStringLiteral("o arquivo está danificado");
    case SQLITE_FULL:
        return QStringLiteral("o disco está cheio");
    case SQLITE_CANTOPEN:
        return QStringLiteral("o arquivo não pôde ser aberto (pasta inexistente ou sem permissão)");
    case SQLITE_NOTADB:
        return QStringLiteral("o arquivo não é um banco de dados ou está danificado");
    default:
        return {};
    }
}

QString engineDetail(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

QString systemCause(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("o disco está cheio");
    case EACCES:
    case EPERM:
        return QStringLiteral("falta permissão de acesso");
    case EROFS:
        return QStringLiteral("o disco ou a pasta é somente leitura");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("a pasta ou o arquivo não existe");
    case EIO:
        return QStringLiteral("houve um erro de leitura ou gravação no disco");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("o arquivo está em uso");
    default:
        return {};
    }
}

QString systemDetail(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString joinCause(const QString &sentence, const QString &cause)
{
    return cause.isEmpty() ? sentence + QLatin1Char('.') : sentence + QStringLiteral(": ") + cause + QLatin1Char('.');
}

}
