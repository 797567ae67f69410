#pragma once

#include <QString>

// Whether a file holds a whole SQLite database, before the program relies on it.
namespace VerificacaoBanco {

// True when the file is not empty, the engine reads it as a database and its
// quick integrity check passes; otherwise detalhe gets the engine's reason.
// The file is only read.
bool Integro(const QString &arquivo, QString *detalhe);

}
