/*
 * Hands previews and messages to the installed platform, if there is one. Errors and plain
 * messages are written to the log before that check, so their text is logged either way; a preview
 * without a platform leaves no trace.
 */
#include "reports/report_platform.h"

#include "foundation/log_files.h"

namespace tlx {

namespace {
IReportPlatform *GReportPlatform = nullptr;
}

void SetReportPlatform(IReportPlatform *APlatform) { GReportPlatform = APlatform; }
IReportPlatform *ReportPlatform() { return GReportPlatform; }

void ReportShowPreview(const TPreparedReport &APages, const QString &ATitle)
{
    if (GReportPlatform)
        GReportPlatform->ShowPreview(APages, ATitle);
}

void ReportShowError(const QString &AText)
{
    GetLogFile()->WriteError(AText);
    if (GReportPlatform)
        GReportPlatform->ShowError(AText);
}

void ReportShowPlainMessage(const QString &AText)
{
    GetLogFile()->WriteWarning(AText);
    if (GReportPlatform)
        GReportPlatform->ShowPlainMessage(AText);
}

} // namespace tlx
