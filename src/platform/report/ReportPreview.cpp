/*
 * Passes a report and its preparation to the one registered handler, kept in a function-local
 * static so that it exists at first use; showing without a handler throws ReportError.
 */
#include "ReportPreview.h"

#include "PreparedReport.h"
#include "ReportError.h"

namespace {

ReportPreview::Handler &handler()
{
    static ReportPreview::Handler registered;
    return registered;
}

} // namespace

namespace ReportPreview {

void setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

void show(std::shared_ptr<PreparedReport> report, std::function<void()> prepare)
{
    if (!handler())
        throw ReportError(QStringLiteral("Caro DESENVOLVEDOR, nenhuma janela de visualização de relatórios foi registrada."));
    handler()(std::move(report), std::move(prepare));
}

}
