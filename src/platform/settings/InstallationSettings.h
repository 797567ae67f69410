#pragma once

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

private:
    static QString value(const char *key, const QString &defaultValue);
};
