#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Export definitions made by the tests: a database built from statements and
// enciphered the way the installation's builder does it.
namespace DefinicoesTeste {

inline const QString Senha = QStringLiteral("ABC0123456789");

// One header byte, then the content combined with the password walked 1..L..1.
QByteArray cifrar(const QByteArray &conteudo, const QByteArray &senha, char cabecalho = 'x');

// Builds an SQLite database from the statements and returns its bytes.
QByteArray banco(const QStringList &comandos);

// Creates an SQLite database file from the statements.
void criarBanco(const QString &caminho, const QStringList &comandos);

}
