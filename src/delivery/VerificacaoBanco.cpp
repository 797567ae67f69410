/*
 * Checks a database file through a connection made for that one check. Integro turns away an empty
 * file, then Leitura registers the connection and verificar opens it and runs SQLite's
 * quick_check. The reason is gathered locally and copied out only on failure, so detalhe may be
 * null.
 */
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

// A connection of its own that reads the file and nothing else: nothing is
// written beside it, not even a journal.
class Leitura
{
public:
    explicit Leitura(const QString &arquivo) : m_nome(QStringLiteral("verificacao-%1").arg(reinterpret_cast<quintptr>(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        // The two options are honoured only because QSQLITE_OPEN_URI is set below. Encoding keeps
        // a question mark in the path from starting them early. With immutable SQLite takes no
        // locks, so nothing else may change the file meanwhile.
        db.setDatabaseName(QUrl::fromLocalFile(arquivo).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro&immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    }
    ~Leitura() { QSqlDatabase::removeDatabase(m_nome); }
    Leitura(const Leitura &) = delete;
    Leitura &operator=(const Leitura &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }

private:
    QString m_nome;
};

bool verificar(QSqlDatabase db, QString *detalhe)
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
    // A sound database yields exactly one row, "ok"; otherwise each row describes a problem.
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
        // Declared before db, so it is destroyed after it: removeDatabase requires that no handle
        // to the connection remains.
        const Leitura leitura(arquivo);
        QSqlDatabase db = leitura.db();
        integro = verificar(db, &motivo);
        db.close();
    }
    if (!integro && detalhe)
        *detalhe = motivo;
    return integro;
}


}
