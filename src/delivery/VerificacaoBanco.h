#pragma once

#include <QString>
#include <QStringList>

// Whether a file holds a whole SQLite database, before the program relies on it.
namespace VerificacaoBanco {

// True when the file is not empty, the engine reads it as a database and its
// quick integrity check passes; otherwise detalhe gets the engine's reason.
// The file is only read.
bool Integro(const QString &arquivo, QString *detalhe);

// Those of the tables (by name, in any letter case) that the database in the
// file does not have, in the order given. The file is only read.
QStringList TabelasAusentes(const QString &arquivo, const QStringList &tabelas);

}
