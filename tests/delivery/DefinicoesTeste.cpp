/*
 * Makes encrypted definitions and SQLite databases for the tests, either as a file or as bytes
 * read back from a temporary one.
 */
#include "DefinicoesTeste.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <stdexcept>

namespace DefinicoesTeste {

QByteArray cifrar(const QByteArray &conteudo, const QByteArray &senha, char cabecalho)
{
    QByteArray saida(1, cabecalho);
    // The password needs at least two characters, since with one the modulus below would be zero.
    const int n = static_cast<int>(senha.size());
    for (qsizetype i = 0; i < conteudo.size(); ++i) {
        // The walk repeats every 2(L-1) bytes: 1, 2, ..., L, L-1, ..., 2.
        const int fase = static_cast<int>(i % (2 * (n - 1)));
        // With three characters the phases 0, 1, 2, 3 give the indexes 0, 1, 2, 1, because phase 3
        // turns back to 4 - 3.
        const int k = fase < n ? fase : 2 * (n - 1) - fase;
        saida.append(static_cast<char>(conteudo[i] ^ senha[k]));
    }
    return saida;
}

void criarBanco(const QString &caminho, const QStringList &comandos)
{
    const QString nome = QStringLiteral("definicoes-teste");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(caminho);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        for (const QString &comando : comandos) {
            QSqlQuery q(db);
            if (!q.exec(comando))
                throw std::runtime_error((q.lastError().text() + QStringLiteral(": ") + comando).toStdString());
        }
        db.close();
    }
    // Qt wants the database and query objects gone before this call, hence the inner block.
    // Removing the name lets the next call use it again.
    QSqlDatabase::removeDatabase(nome);
}

QByteArray banco(const QStringList &comandos)
{
    // The folder is deleted on return, so the bytes are read before that.
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("definicoes.sqlite"));
    criarBanco(caminho, comandos);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the definitions database");
    return f.readAll();
}

}
