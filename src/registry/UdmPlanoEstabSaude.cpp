/*
 * Links health plans to health establishments in bulk, pairing each selected plan with each
 * selected establishment. VincularEmLote drives the work: VincularPlanos skips plans without a
 * network and pairs already linked, IncluirVinculo adds the remaining rows to cdsEstabSaude, and
 * GravarVinculos sends them to the database together. Refused pairs become messages in the result,
 * while an exception drops the pending rows and goes on to the caller. The dataset is closed after
 * saving or discarding, so each batch starts with it closed.
 */
#include "UdmPlanoEstabSaude.h"

#include "UDmConexao.h"
#include "UdmPlanoAntigo.h"
#include "data/DataSetError.h"
#include "data/Field.h"
#include "db/SqlQuery.h"

#include <QSet>

// Starts null, so it must be assigned before anything uses it.
TdmPlanoEstabSaude *dmPlanoEstabSaude = nullptr;

TdmPlanoEstabSaude::TdmPlanoEstabSaude(TDmConexao &conexao) : dspEstabSaude(conexao.ADOConnection), m_conexao(conexao)
{
    dspEstabSaude.setSql(QStringList{QStringLiteral("SELECT * FROM RL_PLANO_ESTAB_SAUDE"),
                                     QStringLiteral("WHERE ID_PLANO_ANTIGO = :ID_PLANO_ANTIGO"),
                                     QStringLiteral("  AND ID_ESTAB_SAUDE  = :ID_ESTAB_SAUDE"), QString()});
    cdsEstabSaude.setProvider(&dspEstabSaude);
}

// Asks the table directly, so the set holds saved links and not the rows still pending in
// cdsEstabSaude.
QSet<int> TdmPlanoEstabSaude::EstabelecimentosVinculados(int idPlano)
{
    SqlQuery consulta(m_conexao.ADOConnection);
    consulta.setSql(QStringLiteral("SELECT ID_ESTAB_SAUDE FROM RL_PLANO_ESTAB_SAUDE WHERE ID_PLANO_ANTIGO = :ID"));
    consulta.setParam(QStringLiteral("ID"), idPlano);
    QSet<int> vinculados;
    for (consulta.open(); !consulta.eof(); consulta.next())
        vinculados.insert(consulta.asInteger(QStringLiteral("ID_ESTAB_SAUDE")));
    return vinculados;
}

// Adds one pending row; nothing reaches the database until GravarVinculos. The dataset is opened
// on first use and stays open for the following pairs.
bool TdmPlanoEstabSaude::IncluirVinculo(int idPlano, int idEstabelecimento)
{
    try {
        if (!cdsEstabSaude.isActive())
            cdsEstabSaude.open();
        cdsEstabSaude.append();
        cdsEstabSaude.fieldByName(QStringLiteral("id_plano_antigo")).setValue(idPlano);
        cdsEstabSaude.fieldByName(QStringLiteral("id_estab_saude")).setValue(idEstabelecimento);
        cdsEstabSaude.post();
        return true;
    } catch (const std::exception &) {
        // Drops the half-filled row so that the next append starts afresh. If open() itself failed
        // there is no row to cancel, hence the test.
        if (cdsEstabSaude.isActive())
            cdsEstabSaude.cancel();
        return false;
    }
}

// Saves the pending links, or does nothing if no row was ever added and the dataset is still
// closed.
void TdmPlanoEstabSaude::GravarVinculos()
{
    if (!cdsEstabSaude.isActive())
        return;
    QString recusa;
    // The handler keeps the refusal message for the exception thrown below. It refers to the local
    // recusa, so it must be removed on both ways out, before that variable disappears.
    cdsEstabSaude.onReconcileError = [&](const UpdateError &erro) {
        recusa = erro.message;
        return ReconcileAction::Abort;
    };
    try {
        // Zero tolerated errors means the first refused row stops the update, and a result above
        // zero is turned into an exception.
        if (cdsEstabSaude.changeCount() > 0 && cdsEstabSaude.applyUpdates(0) > 0)
            throw DataSetError(recusa);
    } catch (...) {
        cdsEstabSaude.onReconcileError = nullptr;
        DescartarVinculos();
        throw;
    }
    cdsEstabSaude.onReconcileError = nullptr;
    cdsEstabSaude.close();
}

// Can be called twice: after a failed save GravarVinculos has already discarded the rows, and the
// second call from VincularEmLote returns at the first test.
void TdmPlanoEstabSaude::DescartarVinculos()
{
    if (!cdsEstabSaude.isActive())
        return;
    cdsEstabSaude.cancelUpdates();
    cdsEstabSaude.close();
}

// With 3 links and no errors the text is "3 vínculos de rede hospitalar incluídos com sucesso."
// followed by "Nenhum erro ocorrido." on a second line.
QString TdmPlanoEstabSaude::ResultadoVinculacao::Resumo() const
{
    const QString linha1 = incluidos == 0 ? QStringLiteral("Nenhum vínculo de rede hospitalar foi incluído.")
                                          : QString::number(incluidos)
                                                + QStringLiteral(" vínculos de rede hospitalar incluídos com sucesso.");
    const QString linha2 = erros.isEmpty() ? QStringLiteral("Nenhum erro ocorrido.")
                                           : QString::number(erros.size()) + QStringLiteral(" erros ocorridos.");
    return linha1 + QLatin1Char('\r') + linha2;
}

TdmPlanoEstabSaude::ResultadoVinculacao TdmPlanoEstabSaude::VincularEmLote(ClientDataSet &planos,
                                                                           ClientDataSet &estabelecimentos,
                                                                           TdmPlanoAntigo &planoAntigo,
                                                                           const std::function<void(int)> &progresso)
{
    ResultadoVinculacao resultado;
    // Saving is inside the try as well, so the caller receives a result only when the links were
    // written; its count cannot describe rows that were discarded.
    try {
        VincularPlanos(planos, estabelecimentos, planoAntigo, resultado, progresso);
        GravarVinculos();
    } catch (...) {
        DescartarVinculos();
        throw;
    }
    return resultado;
}

void TdmPlanoEstabSaude::VincularPlanos(ClientDataSet &planos, ClientDataSet &estabelecimentos,
                                        TdmPlanoAntigo &planoAntigo, ResultadoVinculacao &resultado,
                                        const std::function<void(int)> &progresso)
{
    int feitos = 0;
    const auto texto = [](ClientDataSet &ds, const char *campo) { return ds.fieldByName(QLatin1String(campo)).asString(); };
    // The counter sits in the loop header so that a plan skipped with continue still counts. For
    // three plans progresso receives 0, 1 and 2 before each one and 3 at the end.
    for (planos.first(); !planos.eof(); planos.next(), ++feitos) {
        if (progresso)
            progresso(feitos);
        const int idPlano = planos.fieldByName(QStringLiteral("id_plano_antigo")).asInteger();
        const QString plano = texto(planos, "cd_plano_oper") + QStringLiteral(" - ") + texto(planos, "nm_comercial_plano");
        if (!planoAntigo.PlanoPossuiRede(idPlano)) {
            resultado.erros << QStringLiteral("O plano ") + plano
                                   + QStringLiteral(" não pode ser vinculado a estabelecimentos de saúde, pois ")
                                   + QStringLiteral("não possui rede hospitalar");
            continue;
        }
        // One read of the plan's network instead of a query per pair.
        const QSet<int> vinculados = EstabelecimentosVinculados(idPlano);
        // Rewinds for each plan, because the previous pass left the establishments at their end.
        for (estabelecimentos.first(); !estabelecimentos.eof(); estabelecimentos.next()) {
            const int idEstab = estabelecimentos.fieldByName(QStringLiteral("id_estab_saude")).asInteger();
            if (vinculados.contains(idEstab)) {
                resultado.erros << QStringLiteral("O Estabelecimento de Saúde ") + texto(estabelecimentos, "cd_cnpj_estab_saude")
                                       + QStringLiteral(" - ") + texto(estabelecimentos, "nm_razao_social_estab_saude")
                                       + QStringLiteral(" ") + QStringLiteral("já está vinculado à rede do plano ") + plano;
            } else if (IncluirVinculo(idPlano, idEstab)) {
                ++resultado.incluidos;
            }
        }
    }
    if (progresso)
        progresso(feitos);
}
