#pragma once

#include "db/ServerAddress.h"

#include <QString>

// Values fixed per installation, read from "instalacao.ini" (group
// [Instalacao]) beside the program. The secrets have no value in the code:
// the build writes this installation's file.
class InstallationSettings
{
public:
    // Reads from another file from now on (tests write their own).
    static void useFile(const QString &path);
    static QString filePath();

    static QString senhaDefinicoesExportacao();
    static QString chaveJUX();
    static QString enderecoVersao();
    static QString servidorRecepcao();
    static QString sitioZIV();
    static QString sitioFabricante();
    static QString comandoCalculadora();

    // Group [Servidor]: Motor (sqlite, the default, or postgresql), and the
    // server's Servidor, Porta and Banco (duno by default); empty values are
    // left to libpq (PGHOST, PGPORT). No user name and no password: each user
    // connects as their own role, with the password libpq finds or the one
    // typed at start.
    static Engine motor();
    static ServerAddress servidor();
private:
    static QString value(const char *key, const QString &defaultValue);
    static QString serverValue(const char *key, const QString &defaultValue);
};
