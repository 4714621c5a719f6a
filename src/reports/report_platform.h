#pragma once
// What the reports need of the windows: the modal preview of prepared
// pages and the operator's messages. The widgets target installs the real
// one (InstallReportPlatform); tests install a fake. Without one, nothing
// is shown and the text goes to the program log. GUI thread only.

#include "reports/report_engine.h"

namespace tlx {

class IReportPlatform
{
public:
    virtual ~IReportPlatform() = default;
    // Modal, maximised, with print, zoom and page navigation; returns when
    // the operator closes it.
    virtual void ShowPreview(const TPreparedReport &APages, const QString &ATitle) = 0;
    // A report that failed: the program's error message.
    virtual void ShowError(const QString &AText) = 0;
    // A plain message box, without the program's styling.
    virtual void ShowPlainMessage(const QString &AText) = 0;
};

// Not owned; null uninstalls.
void SetReportPlatform(IReportPlatform *APlatform);
IReportPlatform *ReportPlatform();

// Through the platform, or into the log when there is none.
void ReportShowPreview(const TPreparedReport &APages, const QString &ATitle);
void ReportShowError(const QString &AText);
void ReportShowPlainMessage(const QString &AText);

} // namespace tlx
