/*
 * Builds the municipality, establishment and link modules on the base fixture's connection,
 * publishes them through global pointers and lets a test write establishments straight to the
 * table. Each global points to an object held by a unique_ptr, here or in the base fixture, so it
 * may be used only between set-up and teardown.
 */
#pragma once

#include "RegistroFixture.h"
#include "UDmMunicipio.h"
#include "UdmEstabSaude.h"
#include "UdmPlanoEstabSaude.h"

#include <QApplication>

// The registry's modules as the start-up leaves them (municipalities,
// establishments and links reachable through their globals), for the
// establishment windows.
class JanelasEstabFixture : public RegistroFixture
{
protected:
    void SetUp() override
    {
        RegistroFixture::SetUp();
        municipio = std::make_unique<TdmMunicipio>(*conexao);
        dmMunicipio = municipio.get();
        // This module belongs to the base fixture; only the global is set and cleared here.
        dmPlanoAntigo = plano.get();
        // The establishment module receives the municipality module by reference, so that one is
        // created first and destroyed after it.
        estab = std::make_unique<TdmEstabSaude>(*conexao, *municipio);
        dmEstabSaude = estab.get();
        vinculos = std::make_unique<TdmPlanoEstabSaude>(*conexao);
        dmPlanoEstabSaude = vinculos.get();
    }

    void TearDown() override
    {
        // Windows go first, including those awaiting deferred deletion, while the modules and
        // globals still exist. Then each global is cleared before its object is freed, in reverse
        // order of creation.
        QApplication::closeAllWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dmPlanoEstabSaude = nullptr;
        vinculos.reset();
        dmEstabSaude = nullptr;
        estab.reset();
        dmPlanoAntigo = nullptr;
        dmMunicipio = nullptr;
        municipio.reset();
        RegistroFixture::TearDown();
    }

    // An establishment stored straight in the table; a null date stays empty.
    void gravarEstab(int id, const QString &cnpj, const QString &razao, int vinculo = TdmEstabSaude::VinculoProprio,
                     const QVariant &inicio = {}, const QVariant &contrato = {}, const QVariant &contratacao = {})
    {
        SqlQuery &q = conexao->qryGeneric;
        // The connection's general query is shared, so the previous result and parameters are
        // dropped before the new statement.
        q.close();
        q.clearParams();
        q.setSql(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude, "
                                "nm_razao_social_estab_saude, codigomunicipio, lg_novo, cd_tipo_estab_saude, "
                                "cd_tipo_contrato_estab_saude, dt_vinculo_oper, dt_contrato_oper) VALUES (:ID, :CNPJ, "
                                ":RAZAO, 3550308, 'S', :VINCULO, :CONTRATACAO, :INICIO, :CONTRATO)"));
        q.setParam(QStringLiteral("ID"), id);
        q.setParam(QStringLiteral("CNPJ"), cnpj);
        q.setParam(QStringLiteral("RAZAO"), razao);
        q.setParam(QStringLiteral("VINCULO"), vinculo);
        q.setParam(QStringLiteral("CONTRATACAO"), contratacao);
        q.setParam(QStringLiteral("INICIO"), inicio);
        q.setParam(QStringLiteral("CONTRATO"), contrato);
        q.execSQL();
    }

    // The statement must name its result column T. It replaces whatever the shared query held.
    QString texto(const QString &sql)
    {
        conexao->AbrirConsulta(sql);
        return conexao->qryGeneric.value(QStringLiteral("T")).toString();
    }

    std::unique_ptr<TdmMunicipio> municipio;
    std::unique_ptr<TdmEstabSaude> estab;
    std::unique_ptr<TdmPlanoEstabSaude> vinculos;
};
