/*
 * Builds the program's version text from compile-time numbers, leaving out the fourth part.
 */
#include "UVersaoAplicacao.h"

QString VersaoAplicacao()
{
    return VersaoAplicacao(DUNO_VERSION_MAJOR, DUNO_VERSION_MINOR, DUNO_VERSION_PATCH, 0);
}

QString VersaoAplicacao(int major, int minor, int release, int)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}
