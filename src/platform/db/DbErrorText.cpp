/*
 * Turns an engine error into a Portuguese cause chosen by its result code, and supplies the
 * engine's raw text as the detail to go with it.
 */
#include "DbErrorText.h"

#include <QSqlError>
#include <sqlite3.h>

namespace DbErrorText {

QString engineCause(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return {};
    // The low byte is the primary code and higher bits only refine it: SQLITE_IOERR_READ is 266,
    // and 266 & 0xff is 10, SQLITE_IOERR. Unmasked, extended codes would fall to the default.
    switch (code & 0xff) {
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("não há permissão de acesso ao arquivo");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("o arquivo está bloqueado por outro programa");
    case SQLITE_READONLY:
        return QStringLiteral("o arquivo ou a pasta não permite gravação");
    case SQLITE_IOERR:
        return QStringLiteral("houve uma falha de leitura ou gravação no disco");
    case SQLITE_CORRUPT:
        return QStringLiteral("o arquivo está danificado");
    case SQLITE_FULL:
        return QStringLiteral("não há espaço livre no disco");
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
    // The general text stands in when the engine left none of its own.
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}


}
