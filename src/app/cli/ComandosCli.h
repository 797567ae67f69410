#pragma once

#include "ComandoCli.h"

// The commands of duno-cli, each in a file of its own.
int ExecutarBackup(ContextoCli &contexto);
int ExecutarRestore(ContextoCli &contexto);
int ExecutarImportar(ContextoCli &contexto);
int ExecutarRelatorioPlanos(ContextoCli &contexto);
int ExecutarCriticar(ContextoCli &contexto);
int ExecutarGerar(ContextoCli &contexto);
int ExecutarCopiarParaServidor(ContextoCli &contexto);
int ExecutarCopiarDoServidor(ContextoCli &contexto);
