#pragma once

#include "PrefixoPlano.h"
#include "RotinasDUNO.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TDmConexao;
class TdmLookup;

// One plan at a time with everything that belongs to it — age bands, the
// three kinds of clauses, coverage exclusions with their parts, network
// links — edited in memory and written together; and every rule a plan,
// its clauses, bands, exclusions and network must pass.
class TdmPlanoAntigo
{
public:
    TdmPlanoAntigo(TDmConexao &conexao, TdmLookup &lookup);
    ~TdmPlanoAntigo();

    ClientDataSet cdsPlanoAntigo{QStringLiteral("cdsPlanoAntigo")};
    ClientDataSet cdsFaixaEtaria{QStringLiteral("cdsFaixaEtaria")};
    ClientDataSet cdsClaImpFinanc{QStringLiteral("cdsClaImpFinanc")};
    ClientDataSet cdsClaCobAssist{QStringLiteral("cdsClaCobAssist")};
    ClientDataSet cdsClaExclusao{QStringLiteral("cdsClaExclusao")};
    ClientDataSet cdsExcCobert{QStringLiteral("cdsExcCobert")};
    ClientDataSet cdsECatend{QStringLiteral("cdsECatend")};
    ClientDataSet cdsECespec{QStringLiteral("cdsECespec")};
    ClientDataSet cdsECdiagnost{QStringLiteral("cdsECdiagnost")};
    ClientDataSet cdsRedeHospitalar{QStringLiteral("cdsRedeHospitalar")};

    ClientDataSet cdsEntidadesDisponiveis{QStringLiteral("cdsEntidadesDisponiveis")};
    ClientDataSet cdsEspecDisponiveis{QStringLiteral("cdsEspecDisponiveis")};
    ClientDataSet cdsDiagDisponiveis{QStringLiteral("cdsDiagDisponiveis")};
    ClientDataSet cdsAtendDisponiveis{QStringLiteral("cdsAtendDisponiveis")};
    ClientDataSet cdsIndiceReajuste{QStringLiteral("cdsIndiceReajuste")};

    // The plan record and its child sets.
    int NovoIdPlano();
    bool PlanoPossuiRede(int idPlano);
    bool ExisteCodigoPlano(const QString &codigo, QString *redeFlag = nullptr);
    QString CodigoDoPlano(const QVariant &idPlano);
    // While a batch check runs, every plan's code read with one statement:
    // the rules ask for a plan's code once per band and exclusion. The
    // checks change no code; Descartar goes back to reading each one.
    void GuardarCodigosDosPlanos();
    void DescartarCodigosDosPlanos() { m_codigosDosPlanos.reset(); }
    void AbrirPlanos(bool somenteComRede);
    void FecharPlano();
    bool CarregarListas() const { return m_carregarListas; }
    void DefinirCarregarListas(bool carregar) { m_carregarListas = carregar; }

    // Coverage exclusions.
    int NovoIdExclusao();
    void DefinirOdontologico();
    QString Odontologico() const { return m_odontologico; }
    void AtualizarDisponiveis();
    QStringList ItensPermitidos();
    bool ExisteItemNaoPermitido();
    void ApagarItensNaoPermitidos();
    void CriticarExclusaoCobertura(ClientDataSet &exclusao, ListaErros *lista, bool possuiDiagnosticos,
                                   bool possuiEspecialidades, bool possuiAtendimentos);
    void CriticarExclusoesCobertura(ClientDataSet &exclusoes, const QString &codigo, bool percorrerTodos,
                                    ClientDataSet *diagnosticos, ClientDataSet *especialidades,
                                    ClientDataSet *atendimentos, ListaErros *lista);

    // Rule groups. With a list every failure becomes a line; without one
    // the first failure is shown and the operation is cancelled.
    void CriticarPlano(ClientDataSet &plano);
    void CriticarIdentificacao(ClientDataSet &plano, ListaErros *lista);
    void CriticarCaracteristicas(ClientDataSet &plano, ListaErros *lista);
    void CriticarClausulas(ClientDataSet &plano, ListaErros *lista);
    void CriticarClausulaImpacto(ClientDataSet &clausula, const QString &codigo, ListaErros *lista);
    void CriticarClausulasImpacto(ClientDataSet &clausulas, const QString &codigo, ListaErros *lista);
    void CriticarFaixaEtaria(ClientDataSet &faixa, int tipoClausula, ListaErros *lista);
    void CriticarFaixasEtarias(ClientDataSet &faixas, const QString &codigo, ListaErros *lista, int tipoClausula);
    void CriticarClausulaCobertura(ClientDataSet &clausula, ListaErros *lista);
    void CriticarClausulasCobertura(ClientDataSet &clausulas, const QString &codigo, ListaErros *lista);
    void CriticarClausulaExclusao(ClientDataSet &clausula, ListaErros *lista);
    void CriticarClausulasExclusao(ClientDataSet &clausulas, const QString &codigo, ListaErros *lista);
    void CriticarRedeHospitalar(ClientDataSet &vinculos, const QString &codigo, ListaErros *lista,
                                const QString &redeFlag);
    // The network rule in list form, told whether the plan has links: the
    // generation counts every plan's links with one statement.
    void RelatarRedeHospitalar(bool possuiVinculos, const QString &codigo, ListaErros &lista, const QString &redeFlag);

    // Set by the date rules when one of theirs failed; the plan window puts
    // the cursor on that date.
    bool FalhaDataInicio() const { return m_falhaDataInicio; }
    bool FalhaDataFim() const { return m_falhaDataFim; }

    static inline const QStringList SqlPlano{QStringLiteral("SELECT * FROM TB_PLANO_ANTIGO"), QStringLiteral("WHERE"),
                                             QStringLiteral("  ID_PLANO_ANTIGO = :ID_PLANO_ANTIGO")};

private:
    int MaiorIdExclusao();
    DataSetProvider &Provider(const QStringList &sql, const QString &tabela = QString());
    void ConfigurarPlano();
    void ConfigurarFilhos();
    void ConfigurarExclusoes();
    void ConfigurarListas();
    void AoChegarNoPlano();
    void AntesDeInserirFaixa();
    void CriticarDatas(ClientDataSet &plano, const QString &p, ListaErros *lista);
    void CriticarClausulaCoberturaCom(ClientDataSet &clausula, const PrefixoPlano &p, ListaErros *lista);
    void CriticarClausulaExclusaoCom(ClientDataSet &clausula, const PrefixoPlano &p, ListaErros *lista);
    static void FecharDescartando(ClientDataSet &dataSet);

    TDmConexao &m_conexao;
    TdmLookup &m_lookup;
    std::vector<std::unique_ptr<DataSetProvider>> m_providers;
    DataSetProvider *m_dspPlano = nullptr;
    bool m_carregarListas = false;
    QString m_odontologico;
    int m_contadorExclusao = 0;
    int m_proximaIdadeInicial = 0;
    std::optional<QHash<qlonglong, QString>> m_codigosDosPlanos;
    bool m_falhaDataInicio = false;
    bool m_falhaDataFim = false;
};

extern TdmPlanoAntigo *dmPlanoAntigo;
