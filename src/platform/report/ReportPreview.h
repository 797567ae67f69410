#pragma once

#include <functional>
#include <memory>

class PreparedReport;

// The program's preview of reports. The window that shows them registers
// here when the program starts; a report asks for it without knowing it.
namespace ReportPreview {

// Shows the report and, once shown, runs `prepare` (empty for a report that
// is complete already, one loaded from a file), which fills the report page
// by page while the preview follows; returns when the preview is closed.
using Handler = std::function<void(std::shared_ptr<PreparedReport> report, std::function<void()> prepare)>;

void setHandler(Handler handler);
void show(std::shared_ptr<PreparedReport> report, std::function<void()> prepare);

}
