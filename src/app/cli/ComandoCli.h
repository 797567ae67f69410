#pragma once

#include "db/ServerAddress.h"

#include <QString>
#include <QStringList>
#include <optional>

class ConsolePresenter;

// Exit statuses shared by every command of duno-cli.
constexpr int SaidaSucesso = 0;
constexpr int SaidaFalha = 1;
constexpr int SaidaUso = 2;

// What a command receives from the command line once the common options are
// taken out.
struct ContextoCli
{
    ConsolePresenter &console;
    // --sim: the answer to every yes-or-no question; without it, "Não".
    bool respostaSim = false;
    // --banco ARQUIVO: this database file instead of the one duno.ini points to.
    QString banco;
    // --servidor ENDERECO: this server database instead of the installation's.
    std::optional<ServerAddress> servidor;
    // What follows the command's name.
    QStringList argumentos;
};

// One command of duno-cli: its name, its usage lines (after
// "duno-cli [--sim] [--banco ARQUIVO | --servidor ENDERECO] ") and what runs it. executar returns
// the exit status; SaidaUso for wrong arguments. A command that draws pages
// (fonts, pictures) runs under a GUI application on the offscreen platform,
// which needs no display; the others under a core application.
struct ComandoCli
{
    const char *nome;
    const char *uso;
    int (*executar)(ContextoCli &contexto);
    bool desenha = false;
};
