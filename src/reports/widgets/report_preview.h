#pragma once
// The windows of the reports: the modal preview of prepared pages (print,
// zoom and page navigation; maximised) and the messages. While the preview
// is open an exception that reaches the event loop is shown in a plain error
// box instead of the exception report; the application's handler is put back
// when the preview closes, also when it fails. GUI thread only.

#include "reports/report_platform.h"

class QPrinter;
class QPrintPreviewDialog;

namespace tlx {

class TReportPlatform : public IReportPlatform
{
public:
    void ShowPreview(const TPreparedReport &APages, const QString &ATitle) override;
    void ShowError(const QString &AText) override;
    void ShowPlainMessage(const QString &AText) override;
};

// Paints the pages on a printer (each page at its own size).
void PrintReportPages(QPrinter &APrinter, const TPreparedReport &APages);
// The preview as ShowPreview opens it, not yet shown (for tests).
QPrintPreviewDialog *CreateReportPreviewDialog(QPrinter &APrinter, const TPreparedReport &APages,
                                               const QString &ATitle);

// Installs the platform above (RunProgram); Uninstall at shut-down.
void InstallReportPlatform();
void UninstallReportPlatform();

} // namespace tlx
