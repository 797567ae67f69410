#pragma once

#include "ComandoCli.h"
#include "UDmConexao.h"

#include <memory>

class ModulosRegistro;

// The database a command works on: the file given by --banco, or the one
// duno.ini beside the program points to (found as at start-up, without the
// folder dialog). Failures are told on standard error.
class SessaoCli
{
public:
    explicit SessaoCli(const ContextoCli &contexto);
    ~SessaoCli();
    SessaoCli(const SessaoCli &) = delete;
    SessaoCli &operator=(const SessaoCli &) = delete;

    // Finds the database file without opening it.
    bool Localizar();
    // Finds and opens it as the program does at start-up: compaction, the
    // operator, the schema upgrade and the registry's data modules, with the
    // connection as the program's one connection (DmConexao).
    bool Abrir();

    TDmConexao conexao;

private:
    const ContextoCli &m_contexto;
    std::unique_ptr<ModulosRegistro> m_modulos;
};
