/*
 * Adds to RegistroFixture the modules that a generation needs and points the shared dm pointers at
 * them for the length of one test. SetUp builds them in order of dependence and TearDown undoes
 * this backwards. Between the two, the helpers store establishments and links and set or read the
 * flags of generated phases, and regras bundles the modules for TdmExportacao.
 */
#pragma once

#include "RegistroFixture.h"
#include "UDmMunicipio.h"
#include "UTOperadora.h"
#include "UdmControle.h"
#include "UdmEstabSaude.h"
#include "UdmExportacao.h"
#include "settings/InstallationSettings.h"

#include <QDir>

// A copy of the delivered database with the registry's modules, operator
// 123456, and the delivered definitions and installation settings in the
// program's folder, so that a generation can run to the end.
class GeracaoFixture : public RegistroFixture
{
protected:
    void SetUp() override
    {
        // Has to come first, because the lines below dereference conexao, lookup and plano, which
        // the base provides.
        RegistroFixture::SetUp();
        const QDir bin(QStringLiteral(DUNO_BIN_DIR));
        ASSERT_TRUE(QFile::copy(bin.filePath(QStringLiteral("exptdefs.dat")), dir.file(QStringLiteral("exptdefs.dat"))));
        InstallationSettings::useFile(bin.filePath(QStringLiteral("instalacao.ini")));
        DefinirOperadora(TOperadora{QStringLiteral("123456"), QStringLiteral("11222333000181"),
                                    QStringLiteral("Operadora Teste")});
        municipio = std::make_unique<TdmMunicipio>(*conexao);
        // Built on municipio, which is why TearDown destroys estab before it.
        estab = std::make_unique<TdmEstabSaude>(*conexao, *municipio);
        controle = std::make_unique<TdmControle>(*conexao);
        dmLookup = lookup.get();
        dmPlanoAntigo = plano.get();
        dmEstabSaude = estab.get();
        dmControle = controle.get();
    }

    void TearDown() override
    {
        // The pointers own nothing and outlive the modules, so they are cleared first and never
        // point at a destroyed one. The base comes last because the modules were built on its
        // connection.
        dmLookup = nullptr;
        dmPlanoAntigo = nullptr;
        dmEstabSaude = nullptr;
        dmControle = nullptr;
        controle.reset();
        estab.reset();
        municipio.reset();
        InstallationSettings::useFile(QString());
        RegistroFixture::TearDown();
    }

    RegrasGeracao regras() { return RegrasGeracao{*lookup, *plano, *estab, *controle}; }

    // An establishment of the operator's own, with a valid record.
    void gravarEstabelecimento(int id, const QString &cnpj)
    {
        // The first arg call fills both places marked %1, so id 2 also gives the name Hospital 2.
        exec(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE VALUES (%1, '%2', 'Hospital %1', 3550308, 'S', NULL, 1000, "
                            "NULL, '1998-05-01', NULL)")
                 .arg(id)
                 .arg(cnpj));
    }

    void vincular(int plano, int estabelecimento)
    {
        exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (%1, %2)").arg(plano).arg(estabelecimento));
    }

    // Clears the flag on all rows first, phase 1 included, so the result does not depend on
    // earlier calls.
    void definirGeradas(bool fase2, bool fase3)
    {
        exec(QStringLiteral("UPDATE TB_CONTROLE SET lg_gerar_arq = 'N'"));
        if (fase2)
            exec(QStringLiteral("UPDATE TB_CONTROLE SET lg_gerar_arq = 'S' WHERE id_tipo_info = 2"));
        if (fase3)
            exec(QStringLiteral("UPDATE TB_CONTROLE SET lg_gerar_arq = 'S' WHERE id_tipo_info = 3"));
    }

    // Gives one letter per phase in order, asked through controle: with just phase 2 generated the
    // answer is NSN.
    QString geradas()
    {
        QString flags;
        for (int fase = 1; fase <= 3; ++fase)
            flags += controle->ArquivoGerado(fase) ? QLatin1Char('S') : QLatin1Char('N');
        return flags;
    }

    std::unique_ptr<TdmMunicipio> municipio;
    std::unique_ptr<TdmEstabSaude> estab;
    std::unique_ptr<TdmControle> controle;
};
