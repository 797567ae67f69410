#pragma once

#include <QString>
#include <QStringList>

class PreparedReport;

// Prints prepared pages on a printer writing a PDF file, as the preview's
// print button does: A4 in the report's orientation, full page.
void imprimirEmPdf(const PreparedReport &relatorio, const QString &arquivo);
// The PDF's text by pdftotext (-layout keeps columns on their lines); a
// failure is a test failure and gives an empty text.
QString textoDoPdf(const QString &arquivo, bool layout = true);
// The same, one text per page (a blank page stays, as an empty text).
QStringList paginasDoPdf(const QString &arquivo, bool layout = true);
