#pragma once

#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"

class TDmConexao;

// The national municipality list and the states it covers.
class TdmMunicipio
{
public:
    explicit TdmMunicipio(TDmConexao &conexao);

    ClientDataSet cdsLkpMunicipios{QStringLiteral("cdsLkpMunicipios")};
    ClientDataSet cdsUF{QStringLiteral("cdsUF")};

    bool ExisteMunicipio(int codigo);
    // Empty when the code is not in the list.
    QString UFDoMunicipio(int codigo);
    // Shows only the municipalities of the state; a blank state shows all.
    void FiltrarUF(const QString &uf);

private:
    TDmConexao &m_conexao;
    DataSetProvider dspLkpMunicipios;
    DataSetProvider dspUF;
};

extern TdmMunicipio *dmMunicipio;
