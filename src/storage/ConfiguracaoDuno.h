#pragma once

#include <QString>

// duno.ini, the settings file beside the program: four lines written whole,
// of which only DiretorioBase is ever read.
namespace ConfiguracaoDuno {

// The value of the first line whose name (the text before the first "=")
// is DiretorioBase in any letter case, sections ignored; empty when absent.
QString LerDiretorioBase(const QString &caminhoIni);

// Replaces the file with its four lines, Windows-1252, CR LF.
// False when the file cannot be written.
bool Gravar(const QString &caminhoIni, const QString &diretorioBase);

}
