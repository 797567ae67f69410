#pragma once

#include "CargaImportacao.h"
#include "LeituraFixture.h"
#include "data/ClientDataSet.h"

#include <QSqlQuery>

// Loading the staging tables from a file read as an attempt reads it, with
// one stored plan ("P1", identifier 41) for the phase-2 plan references.
class CargaFixture : public LeituraFixture
{
protected:
    static constexpr int IdPlanoGravado = 41;

    static void SetUpTestSuite()
    {
        LeituraFixture::SetUpTestSuite();
        QSqlQuery insercao(conexao->ADOConnection.database());
        ASSERT_TRUE(insercao.exec(
            QStringLiteral("insert into TB_PLANO_ANTIGO (id_plano_antigo, cd_plano_oper) values (%1, 'P1')")
                .arg(IdPlanoGravado)));
    }

    // Reads the file and loads its records; the text of the error that
    // stopped the loading, empty when it ran to the end.
    QString carregar(int fase, const ArquivoDux &arquivo)
    {
        EXPECT_TRUE(leitura.LerArquivo(fase, arquivo.gravar(dir))) << erros.join(QLatin1Char('\n')).toStdString();
        try {
            carga.CarregarDados(fase);
        } catch (const std::exception &erro) {
            return errorMessage(erro);
        }
        return QString();
    }

    // Each row of the table as its fields' texts joined by "|".
    // The staged links as code|CNPJ|line|DadosOK.
    static QStringList linhas(const VinculosImportacao &vinculos)
    {
        QStringList resultado;
        for (const VinculosImportacao::Vinculo &v : vinculos) {
            const QString dadosOK = v.dadosOK == VinculosImportacao::DadosOK::Aceito      ? QStringLiteral("S")
                                    : v.dadosOK == VinculosImportacao::DadosOK::Rejeitado ? QStringLiteral("N")
                                                                                          : QString();
            resultado.append(QStringList({v.codigoPlano, v.cnpj, QString::number(v.linha), dadosOK}).join(QLatin1Char('|')));
        }
        return resultado;
    }

    static QStringList linhas(ClientDataSet &tabela, const QString &campos)
    {
        QStringList resultado;
        for (tabela.first(); !tabela.eof(); tabela.next()) {
            QStringList valores;
            for (const QString &campo : campos.split(QLatin1Char(';')))
                valores.append(tabela.fieldByName(campo).asString());
            resultado.append(valores.join(QLatin1Char('|')));
        }
        return resultado;
    }

    QList<int> planosDasLinhas()
    {
        QList<int> planos;
        LinhasImportacao &cds = dm.cdsImportacao;
        for (cds.first(); !cds.eof(); cds.next())
            planos.append(cds.idPlanoAntigo());
        return planos;
    }

    CargaImportacao carga{dm, *conexao, erros};
};

// The line with the text written over its columns from coluna on (1-based).
inline QString Em(QString linha, int coluna, const QString &texto)
{
    return linha.replace(coluna - 1, texto.size(), texto);
}

// The data line a builder call gives, alone.
inline QString LinhaDe(int fase, const std::function<void(ArquivoDux &)> &montar)
{
    ArquivoDux arquivo(fase);
    montar(arquivo);
    return arquivo.linhas().at(1);
}
