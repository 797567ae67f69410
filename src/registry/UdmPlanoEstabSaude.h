#pragma once

#include "RotinasDUNO.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"

#include <QSet>
#include <functional>

class TDmConexao;
class TdmPlanoAntigo;

// Single links between a plan and an establishment, gathered in memory
// and written together; and the linking of many plans to many
// establishments at once.
class TdmPlanoEstabSaude
{
public:
    explicit TdmPlanoEstabSaude(TDmConexao &conexao);

    ClientDataSet cdsEstabSaude{QStringLiteral("cdsEstabSaude")};

    // Adds the link to the buffer of new links (in memory).
    bool IncluirVinculo(int idPlano, int idEstabelecimento);
    // Writes the buffered links and closes the buffer. When a link is
    // refused nothing is written, the buffer is discarded (this module lives
    // for the whole run, so the next batch starts empty) and the engine's
    // message is thrown.
    void GravarVinculos();

    struct ResultadoVinculacao
    {
        int incluidos = 0;
        ListaErros erros;
        // The two-line summary shown to the user.
        QString Resumo() const;
    };

    // Links every plan of `planos` (fields id_plano_antigo, cd_plano_oper,
    // nm_comercial_plano) to every establishment of `estabelecimentos`
    // (id_estab_saude, cd_cnpj_estab_saude, nm_razao_social_estab_saude):
    // plans without a network and pairs already linked become error lines.
    // Any failure discards the links not yet written and propagates.
    // progresso, when given, receives the number of plans done after each.
    ResultadoVinculacao VincularEmLote(ClientDataSet &planos, ClientDataSet &estabelecimentos,
                                       TdmPlanoAntigo &planoAntigo,
                                       const std::function<void(int)> &progresso = {});

private:
    void VincularPlanos(ClientDataSet &planos, ClientDataSet &estabelecimentos, TdmPlanoAntigo &planoAntigo,
                        ResultadoVinculacao &resultado, const std::function<void(int)> &progresso);
    // The establishments already in the plan's stored network.
    QSet<int> EstabelecimentosVinculados(int idPlano);
    // Drops every buffered link that was not written.
    void DescartarVinculos();

    DataSetProvider dspEstabSaude;
    TDmConexao &m_conexao;
};

extern TdmPlanoEstabSaude *dmPlanoEstabSaude;
