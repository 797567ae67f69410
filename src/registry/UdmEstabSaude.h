#pragma once

#include "RotinasDUNO.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"

class TDmConexao;
class TdmMunicipio;

// The operator's health establishments: the record, its identifier and
// defaults, the guard against deleting one that is in a network, and the
// rules an establishment must pass.
class TdmEstabSaude
{
public:
    TdmEstabSaude(TDmConexao &conexao, TdmMunicipio &municipio);

    ClientDataSet cdsEstabSaude{QStringLiteral("cdsEstabSaude")};
    ClientDataSet cdsTipoVinculo{QStringLiteral("cdsTipoVinculo")};
    ClientDataSet cdsTipoContratacao{QStringLiteral("cdsTipoContratacao")};

    static constexpr int VinculoProprio = 1000;
    static constexpr int VinculoContratualizado = 2000;

    int NovoIdEstabelecimento();
    void CriticarEstabelecimento(ClientDataSet &estabelecimento, ListaErros *lista);
    bool EstabelecimentoVinculado(int idEstabelecimento);
    bool ExisteCNPJ(const QString &cnpj);
    bool OutroComCNPJ(const QString &cnpj, int idEstabelecimento, int *outroId = nullptr);

private:
    void CriarListasFixas();

    TDmConexao &m_conexao;
    DataSetProvider dspEstabSaude;
};

extern TdmEstabSaude *dmEstabSaude;
