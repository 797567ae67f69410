/*
 * Gives report tests a three-row dataset and stands in for the preview window. SetUp fills the
 * rows, puts the cursor back on the first and installs a preview handler; the handler stores the
 * report, notes the current row, runs the preparation and then calls the test's own hook. Tests
 * afterwards read the stored pages through itens and compare positions in whole pixels.
 */
#pragma once

#include "TestPresenter.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "report/PreparedReport.h"
#include "report/ReportPreview.h"
#include "report/ReportUnits.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A list of plans as a list window holds it: code, name, a memo and a
// hidden key; and the program's preview replaced by one that records the
// report, prepares it and lets the test look at it while it is shown.
class RelatorioGenericoTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        planos.addField({.name = QStringLiteral("cd_plano_oper"), .type = FieldType::String, .size = 20,
                         .displayLabel = QStringLiteral("Código")});
        planos.addField({.name = QStringLiteral("nm_comercial_plano"), .type = FieldType::String, .size = 60,
                         .displayLabel = QStringLiteral("Nome do Plano")});
        planos.addField({.name = QStringLiteral("ds_observacao"), .type = FieldType::Memo,
                         .displayLabel = QStringLiteral("Observação")});
        planos.addField({.name = QStringLiteral("id_plano_antigo"), .type = FieldType::Integer, .visible = false});
        planos.createDataSet();
        const QStringList nomes = {QStringLiteral("Plano Ouro"),
                                   QStringLiteral("Plano Prata com um nome comprido que não cabe numa linha"),
                                   QStringLiteral("Plano Bronze")};
        // Row i gets code P(i+1) and key i+1, so the codes run from P1 to P3. The memo is never
        // assigned in these rows.
        for (int i = 0; i < nomes.size(); ++i) {
            planos.append();
            planos.fieldByName(QStringLiteral("cd_plano_oper")).setValue(QStringLiteral("P%1").arg(i + 1));
            planos.fieldByName(QStringLiteral("nm_comercial_plano")).setValue(nomes.at(i));
            planos.fieldByName(QStringLiteral("id_plano_antigo")).setValue(i + 1);
            planos.post();
        }
        planos.first();
        // The row number is taken before preparar runs, so it tells where the dataset stood when
        // the preview was asked for. The hook comes last because only then are there prepared
        // pages to look at.
        ReportPreview::setHandler([this](std::shared_ptr<PreparedReport> relatorio, std::function<void()> preparar) {
            previas.push_back(relatorio);
            linhaDuranteAPrevia = planos.recNo();
            if (preparar)
                preparar();
            if (aoVisualizar)
                aoVisualizar(*relatorio);
        });
    }

    // The handler captures this, so it must be gone before the fixture is destroyed.
    void TearDown() override { ReportPreview::setHandler(nullptr); }

    // The items one band left on a page, in the order they were laid out.
    static std::vector<PageItem> itens(const PreparedReport &relatorio, BandKind banda, PageItem::Kind tipo,
                                       int pagina = 0)
    {
        std::vector<PageItem> out;
        for (const PageItem &item : relatorio.page(pagina).items)
            if (item.band == banda && item.kind == tipo)
                out.push_back(item);
        return out;
    }

    // Rounding lets a length stored in millimetres be compared with a whole design pixel.
    static int pixels(double milimetros) { return qRound(ReportUnits::toPixels(milimetros)); }

    static const QString &avisoLargura()
    {
        // Compared character for character, including the two carriage returns between the
        // sentences.
        static const QString texto = QStringLiteral(
            "As informações selecionadas para impressão estão excedendo a largura do relatório.\r\rPor favor, "
            "verifique as informações selecionadas ou tente alterar a orientação do relatório.");
        return texto;
    }

    ClientDataSet planos{QStringLiteral("cdsLista")};
    // Shared ownership keeps a report readable after the object that produced it has gone out of
    // scope.
    std::vector<std::shared_ptr<PreparedReport>> previas;
    int linhaDuranteAPrevia = 0;
    std::function<void(PreparedReport &)> aoVisualizar;
};
