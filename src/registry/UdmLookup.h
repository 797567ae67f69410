#pragma once

#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"

class TDmConexao;

// The code tables, each held in memory for looked-up descriptions and for
// testing that a code exists. Loaded when first needed, then kept.
class TdmLookup
{
public:
    explicit TdmLookup(TDmConexao &conexao);

    ClientDataSet cdsSegmentacao{QStringLiteral("cdsSegmentacao")};
    ClientDataSet cdsAbrangencia{QStringLiteral("cdsAbrangencia")};
    ClientDataSet cdsContratacao{QStringLiteral("cdsContratacao")};
    ClientDataSet cdsModFinanc{QStringLiteral("cdsModFinanc")};
    ClientDataSet cdsClausulaReajuste{QStringLiteral("cdsClausulaReajuste")};
    ClientDataSet cdsClausulaRecisao{QStringLiteral("cdsClausulaRecisao")};
    ClientDataSet cdsClausulaFaixaE{QStringLiteral("cdsClausulaFaixaE")};
    ClientDataSet cdsClausulaImpacF{QStringLiteral("cdsClausulaImpacF")};
    ClientDataSet cdsExclusaoCobert{QStringLiteral("cdsExclusaoCobert")};
    ClientDataSet cdsItemExclCobert{QStringLiteral("cdsItemExclCobert")};
    ClientDataSet cdsAtendimento{QStringLiteral("cdsAtendimento")};
    ClientDataSet cdsEspecialidade{QStringLiteral("cdsEspecialidade")};
    ClientDataSet cdsDiagnostico{QStringLiteral("cdsDiagnostico")};

    // Opens the dataset unless it is open already.
    static void Abrir(ClientDataSet &dataSet);
    void AbrirTodos();

private:
    void Configurar(ClientDataSet &dataSet, const QString &tabela);

    std::vector<std::unique_ptr<DataSetProvider>> m_providers;
    TDmConexao &m_conexao;
};

// The display code of a speciality: its identifier written with five
// digits and a point after the third (6164 shows as 061.64).
QString CodigoEspecialidade(const QVariant &idEspecialidade);

// The single instance, created at start-up when the database is open.
extern TdmLookup *dmLookup;
