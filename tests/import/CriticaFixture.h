#pragma once

#include "CargaFixture.h"
#include "CriticaImportacao.h"
#include "QtPrinters.h"
#include "UDmMunicipio.h"
#include "UdmEstabSaude.h"
#include "UdmPlanoAntigo.h"

#include <QDate>

// The critique of a file's staged records with the registry's modules, on
// the stored plans of CargaFixture ("P1", network not informed) and "P2",
// a plan without network of its own.
class CriticaFixture : public CargaFixture
{
protected:
    static void SetUpTestSuite()
    {
        CargaFixture::SetUpTestSuite();
        QSqlQuery insercao(conexao->ADOConnection.database());
        ASSERT_TRUE(insercao.exec(QStringLiteral("insert into TB_PLANO_ANTIGO (id_plano_antigo, cd_plano_oper, "
                                                 "lg_plano_reembolso) values (42, 'P2', 'S')")));
    }

    void SetUp() override
    {
        CargaFixture::SetUp();
        DefinirUltimaLinhaExibida(QString());
    }

    // Reads the file and runs the critique of its phase; the text of the
    // error that ended it, empty when it ran to the end.
    QString criticar(int fase, const ArquivoDux &arquivo)
    {
        EXPECT_TRUE(leitura.LerArquivo(fase, arquivo.gravar(dir))) << erros.join(QLatin1Char('\n')).toStdString();
        try {
            if (fase == 1)
                critica.CriticarFase1();
            else if (fase == 2)
                critica.CriticarFase2();
            else
                critica.CriticarFase3();
        } catch (const std::exception &erro) {
            return errorMessage(erro);
        }
        return QString();
    }

    static QString Data(const QDate &data) { return data.toString(QStringLiteral("ddMMyyyy")); }

    TdmMunicipio municipio{*conexao};
    TdmPlanoAntigo planoAntigo{*conexao, *lookup};
    TdmEstabSaude estabSaude{*conexao, municipio};
    ListaErros adiadas;
    CriticaImportacao critica{dm, carga, {*lookup, planoAntigo, estabSaude, municipio}, erros, adiadas};
};
