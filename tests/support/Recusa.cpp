/*
 * Builds the trigger that makes a write fail, in the dialect of the engine given.
 */
#include "Recusa.h"

QStringList ComandosRecusa(Engine motor, const Recusa &recusa)
{
    const QString nome = QString::fromUtf8(recusa.nome);
    const QString momento = QString::fromUtf8(recusa.momento);
    const QString condicao = QString::fromUtf8(recusa.condicao);
    const QString mensagem = QString::fromUtf8(recusa.mensagem);
    if (motor == Engine::SQLite)
        return {QStringLiteral("CREATE TRIGGER %1 %2 WHEN %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(nome, momento, condicao, mensagem)};
    // PostgreSQL needs a function for the trigger to call. On a delete NEW is null, so COALESCE
    // returns OLD; returning null would silently skip the row.
    return {QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF %2 THEN "
                           "RAISE EXCEPTION '%3'; END IF; RETURN COALESCE(NEW, OLD); END $$")
                .arg(nome, condicao, mensagem),
            QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW EXECUTE FUNCTION %1()").arg(nome, momento)};
}
