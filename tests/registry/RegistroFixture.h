/*
 * Prepares the tests of the plan registry: it builds the lookup and plan data modules on the base
 * fixture's connection and offers helpers that store a plan by SQL and open it in the plan record.
 * A test stores its rows first and calls abrirPlano afterwards, so that the data set loads them
 * when it opens. The presenter is shared by the whole process, so its state is cleared before each
 * test.
 */
#pragma once

#include "ConexaoFixture.h"
#include "QtPrinters.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "data/Field.h"

// A copy of the delivered database, connected, with the registry's data
// modules created as the start-up creates them.
class RegistroFixture : public BancoEntregueFixture
{
protected:
    void SetUp() override
    {
        BancoEntregueFixture::SetUp();
        // The plan module is built on both the connection and the lookup module, so the lookup
        // must exist first; TearDown releases them in the opposite order, before the base class
        // ends the connection.
        lookup = std::make_unique<TdmLookup>(*conexao);
        plano = std::make_unique<TdmPlanoAntigo>(*conexao, *lookup);
        TestPresenter::global().reset();
    }

    void TearDown() override
    {
        plano.reset();
        lookup.reset();
        BancoEntregueFixture::TearDown();
    }

    // Opens the plan record on the stored plan with this identifier (none: an empty record).
    void abrirPlano(int id)
    {
        // The parameter is set while the data set is closed, so that opening it fetches the plan
        // asked for. Edits not yet posted are lost here.
        ClientDataSet &cds = plano->cdsPlanoAntigo;
        cds.close();
        cds.params().setValue(QStringLiteral("ID_PLANO_ANTIGO"), id);
        cds.open();
    }

    // A complete, valid plan, stored with its bands and a clause of each kind.
    void gravarPlanoValido(int id, const QString &codigo, const QString &rede = QStringLiteral("N"))
    {
        // The value for rede goes into lg_plano_reembolso, where 'S' stands for a plan without a
        // network and 'N' for one with it. The two bands, 0 to 17 and 18 to 99, join without gap
        // or overlap. Code and rede are replaced in one arg call, so a "%3" inside a code would
        // stay as it is.
        exec(QStringLiteral("INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, nr_reg_oper, cd_plano_oper, nm_comercial_plano, "
                            "id_tipo_segm, id_tipo_abran, id_tipo_contr, id_tipo_moda_financ, dt_inic_comerc, dt_fim_comerc, "
                            "id_tipo_clau_reaj, de_clau_reaj, id_tipo_clau_reci, de_clau_reci, id_tipo_clau_faix_etaria, "
                            "de_clau_faix_etaria, lg_plano_reembolso, lg_novo, lg_fm_coparticipacao, lg_fm_franquia, "
                            "id_indice_reajuste) VALUES (%1, '123456', '%2', 'Plano %2', 2, 1, 1, NULL, '199001', '199812', "
                            "1, 'Reajuste anual pelo índice', 0, NULL, 1, 'Faixas', '%3', 'S', 'N', 'N', 2)")
                 .arg(id)
                 .arg(codigo, rede));
        exec(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, pc_reajuste) "
                            "VALUES (%1, 0, 17, 0), (%1, 18, 99, 30)")
                 .arg(id));
        exec(QStringLiteral("INSERT INTO TB_CLAUSULA_IMPAC_FINANC (id_plano_antigo, de_clau_financ, id_tipo_clau_impa_financ) "
                            "VALUES (%1, 'Carência de 180 dias', 1)")
                 .arg(id));
        exec(QStringLiteral("INSERT INTO TB_CLAUSULA_COBERTURA_ASSISTENCIAL (id_plano_antigo, de_clau_cobe_assi) VALUES (%1, 'Cobre')").arg(id));
        exec(QStringLiteral("INSERT INTO TB_CLAUSULA_EXCLUSAO (id_plano_antigo, de_clau_exclusao) VALUES (%1, 'Exclui')").arg(id));
    }

    static void set(ClientDataSet &ds, const char *campo, const QVariant &valor)
    {
        ds.fieldByName(QLatin1String(campo)).setValue(valor);
    }

    std::unique_ptr<TdmLookup> lookup;
    std::unique_ptr<TdmPlanoAntigo> plano;
};
