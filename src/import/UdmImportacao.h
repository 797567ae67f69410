#pragma once

#include "LinhasImportacao.h"
#include "VinculosImportacao.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"

#include "db/SqlQuery.h"

#include <array>
#include <memory>
#include <vector>

class TDmConexao;
class TdmLookup;

// The import's data module: the line store of the file being imported, the
// staging tables its records are loaded into, and the reference lists the
// checks of the staged records use. Created by whoever runs an import and
// kept for that run.
class TdmImportacao
{
public:
    // Characters of a file line that the import keeps.
    static constexpr int TamanhoLinha = LinhasImportacao::TamanhoLinha;
    // The indexes the loading finds a staged plan by its code and a staged
    // exclusion by its sequence number with.
    static inline const QString IndiceCodigoPlano = QStringLiteral("IdxCodigoPlano");
    static inline const QString IndiceSeqExclusao = QStringLiteral("IdxSeqExclusao");

    // Opens the reference lists on the connection; the looked-up descriptions
    // of the staged exclusions come from the code tables of lookup.
    TdmImportacao(TDmConexao &conexao, TdmLookup &lookup);

    // The file's non-blank lines in file order: each line cut to
    // TamanhoLinha characters, and the plan it belongs to once the loading
    // knows it. Line n of the store is the line number every message of
    // the import quotes.
    LinhasImportacao cdsImportacao;

    // Staging tables: the rows the file would produce, each with DadosOK
    // (set by the checks: "S", "N", or empty before them) and Linha, the
    // line-store number of the record's first line.
    ClientDataSet cdsCriticaPlanoAntigo{QStringLiteral("cdsCriticaPlanoAntigo")};
    ClientDataSet cdsCriticaClaImpFinanc{QStringLiteral("cdsCriticaClaImpFinanc")};
    ClientDataSet cdsCriticaFaixaEtaria{QStringLiteral("cdsCriticaFaixaEtaria")};
    ClientDataSet cdsCriticaClaCobAssist{QStringLiteral("cdsCriticaClaCobAssist")};
    ClientDataSet cdsCriticaClaExclusao{QStringLiteral("cdsCriticaClaExclusao")};
    ClientDataSet cdsCriticaExcCobert{QStringLiteral("cdsCriticaExcCobert")};
    ClientDataSet cdsCriticaAtendExcCobert{QStringLiteral("cdsCriticaAtendExcCobert")};
    ClientDataSet cdsCriticaEspecExcCobert{QStringLiteral("cdsCriticaEspecExcCobert")};
    ClientDataSet cdsCriticaDiagExcCobert{QStringLiteral("cdsCriticaDiagExcCobert")};
    ClientDataSet cdsCriticaEstabSaude{QStringLiteral("cdsCriticaEstabSaude")};
    // The staged network links, each with its line and what the checks decided.
    VinculosImportacao cdsCriticaRedeHospitalar;

    // Reference lists: the allowed pairs of exclusion item and care type,
    // and the price-index codes.
    ClientDataSet cdsRlItemExclAtend{QStringLiteral("cdsRlItemExclAtend")};
    ClientDataSet qryIndiceReajuste{QStringLiteral("qryIndiceReajuste")};
    // The stored plans' identifier, code and network flag, searched by code;
    // opened by those who need them (the checks of the staged network links
    // and the writing of phase 3) and closed after.
    ClientDataSet cdsPlanoImportacao{QStringLiteral("cdsPlanoImportacao")};

    // Views the writing collects rows in, each left without rows until
    // opened for a plan; written in the order of VisoesGravacao. The
    // clauses and bands of a plan, and phase 3's links, are written straight
    // from their lines.
    ClientDataSet cdsPlanoAntigo{QStringLiteral("cdsPlanoAntigo")};
    ClientDataSet cdsExcCobert{QStringLiteral("cdsExcCobert")};
    ClientDataSet cdsAtendExcCobert{QStringLiteral("cdsAtendExcCobert")};
    ClientDataSet cdsEspecExcCobert{QStringLiteral("cdsEspecExcCobert")};
    ClientDataSet cdsDiagExcCobert{QStringLiteral("cdsDiagExcCobert")};
    // The stored establishments, read once by the writing of phase 3.
    ClientDataSet cdsEstabSaude{QStringLiteral("cdsEstabSaude")};
    // The removal of the operator-entered establishments, and of one plan's links.
    SqlQuery qryExcluiEstabSaude;
    SqlQuery qryExcluiRedeHospitalar;

    std::array<ClientDataSet *, 5> VisoesGravacao();

    // Empties every staging table.
    void EsvaziarTabelasCritica();
    // Empties the staging tables that are datasets, keeping the links.
    void EsvaziarRegistrosCritica();
    // The staging tables that are datasets: all but the links.
    std::array<ClientDataSet *, 10> TabelasCritica();

private:
    void AbrirReferencia(ClientDataSet &dataSet, DataSetProvider &provider, const QStringList &sql);
    void DeclararVisao(ClientDataSet &visao, const QStringList &sql);

    TDmConexao &m_conexao;
    std::vector<std::unique_ptr<DataSetProvider>> m_providersVisoes;

    DataSetProvider m_providerItemExclAtend;
    DataSetProvider m_providerIndiceReajuste;
    DataSetProvider m_providerPlanoImportacao;
};
