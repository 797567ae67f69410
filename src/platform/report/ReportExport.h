#pragma once

#include <QString>

class PreparedReport;

// Writes a prepared report to files. The PDF keeps the texts as texts (they
// can be searched and copied); HTML places every item where the page has it;
// plain text and CSV give one line per line of the page, CSV with the
// fields separated by ",". Text files are Windows-1252 with CR LF. Failures
// throw ReportError with a message for the user; nothing is left half
// written under the file's name.
namespace ReportExport {

void toPdf(const PreparedReport &report, const QString &path);
void toHtml(const PreparedReport &report, const QString &path);
void toText(const PreparedReport &report, const QString &path);
void toCsv(const PreparedReport &report, const QString &path);

}
