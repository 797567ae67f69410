#pragma once

#include "ComandoCli.h"
#include "RotinasDUNO.h"

#include <QString>
#include <memory>

class EscolhaFases;
class SessaoCli;
class TdmExportacao;

// What criticar and gerar share: their options, the generation's data module
// on the opened database, its progress on a terminal and the error lines.
class GeracaoCli
{
public:
    explicit GeracaoCli(ContextoCli &contexto);
    ~GeracaoCli();
    GeracaoCli(const GeracaoCli &) = delete;
    GeracaoCli &operator=(const GeracaoCli &) = delete;

    // Reads --fase N and, when pastaPermitida, --pasta PASTA; false on wrong usage.
    bool LerOpcoes(bool pastaPermitida);
    // Opens the database and the data module; false (told) when it cannot.
    bool Abrir();

    TdmExportacao &dm() const { return *m_dm; }
    // The phases as the window would choose them: the flags first, then the
    // phase asked for ticked.
    EscolhaFases Fases() const;
    // Runs the checks; prints the error lines and, when the run failed
    // without one, tells the error that failed it.
    bool Criticar(const EscolhaFases &fases);

    ContextoCli &contexto;

private:
    int m_fase = 1;
    QString m_pasta;
    std::unique_ptr<SessaoCli> m_sessao;
    std::unique_ptr<TdmExportacao> m_dm;
};
