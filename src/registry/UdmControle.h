#pragma once

#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"

class TDmConexao;

// The per-phase control flags: which phases were imported and checked,
// and which went into the last generated file.
class TdmControle
{
public:
    explicit TdmControle(TDmConexao &conexao);

    ClientDataSet cdsControle{QStringLiteral("cdsControle")};

    // Re-reads the flags and stands on the phase's row; tells the user when
    // the phase is not in the table.
    bool LocalizarFase(int fase);
    bool FaseCriticada(int fase);
    bool ArquivoGerado(int fase);
    // Write the flag at once. A write the database refuses changes nothing,
    // in the database or in memory; UltimaFalha() then says why.
    bool MarcarFaseCriticada(int fase, bool valor);
    bool MarcarArquivoGerado(int fase, bool valor);
    QString UltimaFalha() const { return m_ultimaFalha; }

private:
    bool Marcar(int fase, const QString &campo, bool valor);
    bool Sinalizado(int fase, const QString &campo);

    DataSetProvider dspControle;
    QString m_ultimaFalha;
};

extern TdmControle *dmControle;
