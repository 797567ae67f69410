#pragma once

#include <QString>

// duno.ini, the settings file beside the program: four lines written whole,
// of which only DiretorioBase is ever read.
namespace ConfiguracaoDuno {

// The value of the first line whose name (the text before the first "=")
// is DiretorioBase in any letter case, sections ignored; empty when absent.
QString LerDiretorioBase(const QString &caminhoIni);

// The characters of the folder that Windows-1252 cannot hold, each once, in
// the order they appear; empty when the folder can be written as it is.
QString CaracteresNaoGravaveis(const QString &diretorioBase);

// Replaces the file with its four lines, Windows-1252, CR LF. False, with
// nothing written, when the file cannot be written or the folder holds a
// character that Windows-1252 cannot hold (it would read back as another
// folder).
bool Gravar(const QString &caminhoIni, const QString &diretorioBase);

}
