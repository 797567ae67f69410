#pragma once

#include <QByteArray>
#include <optional>

class QCoreApplication;

// Qt's own windows (the file chooser, the print dialog, the standard
// buttons) in Brazilian Portuguese: the translations Qt ships, and the words
// they lack in this Qt (the file chooser's kinds of entry). The translators
// belong to the application.
void InstalarTraducaoQt(QCoreApplication &aplicacao);

// The program speaks Brazilian Portuguese whatever the machine's language:
// Qt's dialogs take their month names and date formats from the system
// locale, read when the application starts. AntesDaAplicacao sets it for
// the process and gives the setting it replaced; DepoisDaAplicacao, once
// the application exists, fixes Qt's system locale, gives the C library
// back "C" numbers (the spreadsheet library prints numbers through it) and
// gives the environment back its own setting, which programs started from
// here inherit.
std::optional<QByteArray> LocalidadeAntesDaAplicacao();
void LocalidadeDepoisDaAplicacao(const std::optional<QByteArray> &anterior);
