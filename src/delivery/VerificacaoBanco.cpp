#include "VerificacaoBanco.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

namespace {

QString textoDoMotor(const QSqlError &erro)
{
    return erro.databaseText().isEmpty() ? erro.text() : erro.databaseText();
}

bool verificar(QSqlDatabase &db, QString *detalhe)
{
    if (!db.open()) {
        *detalhe = textoDoMotor(db.lastError());
        return false;
    }
    QSqlQuery consulta(db);
    if (!consulta.exec(QStringLiteral("PRAGMA quick_check"))) {
        *detalhe = textoDoMotor(consulta.lastError());
        return false;
    }
    QStringList problemas;
    while (consulta.next())
        problemas << consulta.value(0).toString();
    if (problemas == QStringList{QStringLiteral("ok")})
        return true;
    *detalhe = problemas.join(QStringLiteral("; "));
    return false;
}

} // namespace

namespace VerificacaoBanco {

bool Integro(const QString &arquivo, QString *detalhe)
{
    QString motivo;
    bool integro = false;
    // The engine takes an empty file for an empty database.
    if (QFileInfo(arquivo).size() == 0) {
        motivo = QStringLiteral("o arquivo está vazio");
    } else {
        const QString nome = QStringLiteral("verificacao-%1").arg(reinterpret_cast<quintptr>(&motivo));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            // immutable: nothing is written beside the file, not even a journal.
            db.setDatabaseName(QUrl::fromLocalFile(arquivo).toString(QUrl::FullyEncoded)
                               + QStringLiteral("?mode=ro&immutable=1"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            integro = verificar(db, &motivo);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
    if (!integro && detalhe)
        *detalhe = motivo;
    return integro;
}

}
