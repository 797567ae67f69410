/*
 * Maps a failed write to the error kind and the text the user reads, working from the number in
 * the QSqlError. UpdateResolver calls updateRefusal when a record's statement fails, and
 * notFoundMessage when the statement ran but touched no row. The kind of write matters just for
 * foreign keys, where a delete, an insert and a change break the link in different ways.
 */
#include "UpdateRefusal.h"

#include "db/DbErrorText.h"
#include "text/FailureText.h"

#include <QSqlError>

#include <sqlite3.h>

namespace {

QString foreignKeySentence(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Delete:
        return QStringLiteral("Este registro não pode ser excluído, pois há outros registros ligados a ele.");
    case UpdateKind::Insert:
        return QStringLiteral("Este registro se refere a um registro que não existe.");
    case UpdateKind::Modify:
        break;
    }
    // The record's own reference, or the key that other records refer to.
    return QStringLiteral("Esta alteração deixaria registros ligados a um registro que não existe.");
}

} // namespace

QString notFoundMessage()
{
    return QStringLiteral("Record not found or changed by another user");
}

QString keyViolationMessage()
{
    return QStringLiteral("Key violation.");
}

UpdateRefusal updateRefusal(const QSqlError &error, UpdateKind kind)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString detail = DbErrorText::engineDetail(error);
    // Without a numeric code there is nothing to classify, so the engine's text stands alone as
    // the message.
    if (!ok)
        return {UpdateErrorKind::Other, detail};
    QString sentence;
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return {UpdateErrorKind::KeyViolation, keyViolationMessage()};
    case SQLITE_CONSTRAINT_NOTNULL:
        sentence = QStringLiteral("Um campo obrigatório deste registro ficou sem valor.");
        break;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        sentence = foreignKeySentence(kind);
        break;
    case SQLITE_CONSTRAINT_CHECK:
        sentence = QStringLiteral("Um valor deste registro não é aceito pelo banco de dados.");
        break;
    // Constraint codes without a case of their own are caught by their low byte:
    // SQLITE_CONSTRAINT_TRIGGER is 1811, and 1811 & 0xff gives 19, SQLITE_CONSTRAINT. Other
    // failures name their cause in the sentence.
    default:
        sentence = (code & 0xff) == SQLITE_CONSTRAINT
                       ? QStringLiteral("O banco de dados recusou a gravação deste registro.")
                       : FailureText::joinCause(QStringLiteral("Não foi possível gravar este registro"),
                                                DbErrorText::engineCause(error));
        break;
    }
    return {UpdateErrorKind::Other, FailureText::withDetail(sentence, detail)};
}
