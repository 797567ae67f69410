#pragma once

#include <QString>

// A valid worksheet name made from any caption: at most 31 characters, none
// of []:*?/\ nor control characters (each becomes "_"), no apostrophe at
// either end, and "Planilha1" when nothing is left.
QString validSheetName(const QString &caption);
