#pragma once

#include "ErrorLines.h"
#include "data/ClientDataSet.h"
#include "report/PreparedReport.h"
#include "report/Report.h"

#include <QStringList>

// A report over a dataset of numbered messages (fillErrorLines) shaped like
// the program's lists: a header with the title and the page numbers, a
// column header, one wrapping detail per row and a footer.
inline void shapeReport(Report &report, ClientDataSet &ds)
{
    report.title = QStringLiteral("Relatório de teste");
    report.setDataSet(&ds);
    report.pageHeader.height = 12;
    report.pageHeader.addText({0, 0, 120, 6}, report.title, {.pointSize = 12, .bold = true});
    report.pageHeader.addText({120, 0, report.printableWidth() - 120, 6}, QStringLiteral("Página: {page} de {pages}"),
                              {}, Qt::AlignRight | Qt::AlignTop);
    report.columnHeader.height = 6;
    report.columnHeader.addText({0, 0, 20, 5}, QStringLiteral("Seqüencial"), {.bold = true});
    report.columnHeader.addText({22, 0, 150, 5}, QStringLiteral("Descrição do Erro"), {.bold = true});
    report.detail.height = 5;
    report.detail.addField({0, 0, 20, 5}, QStringLiteral("Numero"), {}, Qt::AlignRight | Qt::AlignTop);
    ReportElement &message = report.detail.addField({22, 0, 150, 5}, QStringLiteral("Mensagem"));
    message.wordWrap = true;
    message.stretch = true;
    report.pageFooter.height = 6;
    report.pageFooter.addText({0, 1, 100, 5}, QStringLiteral("DUNO - Dunoval"));
}

// The texts of a prepared page, as drawn.
inline QStringList textsOf(const PreparedReport &report, int page)
{
    QStringList out;
    for (const PageItem &item : report.page(page).items)
        if (item.kind == PageItem::Kind::Text)
            out << report.textOf(item, page);
    return out;
}
