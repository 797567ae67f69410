#pragma once

#include <QString>

// "1.1.5": major, minor and release of the version compiled into the program.
QString VersaoAplicacao();

// The same from a four-part version record ("1.1.5.0" gives "1.1.5").
QString VersaoAplicacao(int major, int minor, int release, int build);
