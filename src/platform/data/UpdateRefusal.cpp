/*
 * Picks the sentence for a refused write by the constraint that DbErrorText finds behind the
 * error, and appends the engine's own text as a detail. A key violation leaves early with its
 * fixed text.
 */
#include "UpdateRefusal.h"

#include "db/DbErrorText.h"
#include "text/FailureText.h"

#include <QSqlError>

namespace {

// The same constraint reads differently by operation: a delete would strand the rows that refer to
// this one, while an insert names a parent that is missing.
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

UpdateRefusal updateRefusal(const QSqlError &error, UpdateKind kind, Engine engine)
{
    const QString detail = DbErrorText::engineDetail(error);
    QString sentence;
    switch (DbErrorText::violatedConstraint(error, engine)) {
    case DbErrorText::Constraint::Key:
        // Goes out without the engine's detail, because the detail window recognises this exact
        // text and anything appended would change it.
        return {UpdateErrorKind::KeyViolation, keyViolationMessage()};
    case DbErrorText::Constraint::NotNull:
        sentence = QStringLiteral("Um campo obrigatório deste registro ficou sem valor.");
        break;
    case DbErrorText::Constraint::ForeignKey:
        sentence = foreignKeySentence(kind);
        break;
    case DbErrorText::Constraint::Check:
        sentence = QStringLiteral("Um valor deste registro não é aceito pelo banco de dados.");
        break;
    case DbErrorText::Constraint::Other:
        sentence = QStringLiteral("O banco de dados recusou a gravação deste registro.");
        break;
    case DbErrorText::Constraint::None:
        // With no native code there is nothing to classify, so the driver's text stands alone
        // instead of following a sentence about the record.
        if (error.nativeErrorCode().isEmpty())
            return {UpdateErrorKind::Other, detail};
        sentence = FailureText::joinCause(QStringLiteral("Não foi possível gravar este registro"),
                                          DbErrorText::engineCause(error, engine));
        break;
    }
    return {UpdateErrorKind::Other, FailureText::withDetail(sentence, detail)};
}
