#include "reports/widgets/report_preview.h"

#include "foundation/widgets/application.h"
#include "foundation/widgets/dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QToolBar>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tlx {

namespace {

QPageLayout layoutOf(const TPreparedPage &APage)
{
    const QSizeF points = APage.Size * 72.0 / 96.0;
    const bool landscape = points.width() > points.height();
    const QPageSize size(landscape ? points.transposed() : points, QPageSize::Point, QString(),
                         QPageSize::FuzzyMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// Only printing, zooming and paging stay on the preview's tool bar. The
// orientation and page set-up actions have no object names: the first are
// the other group of two exclusive actions, the last comes just before
// printing at the tool bar's end.
void keepPrintZoomAndPages(QPrintPreviewDialog &ADialog)
{
    static const QStringList modes{QStringLiteral("singleModeAction"), QStringLiteral("facingModeAction"),
                                   QStringLiteral("overviewModeAction")};
    QList<QAction *> hide;
    for (QAction *action : ADialog.findChildren<QAction *>()) {
        if (modes.contains(action->objectName()))
            hide << action;
        QActionGroup *group = action->actionGroup();
        if (group && group->actions().size() == 2 && action->isCheckable()
            && !group->actions().first()->objectName().startsWith(QStringLiteral("fit")))
            hide << action;
    }
    if (auto *toolbar = ADialog.findChild<QToolBar *>()) {
        const QList<QAction *> actions = toolbar->actions();
        if (actions.size() >= 2)
            hide << actions[actions.size() - 2];
    }
    for (QAction *action : hide)
        action->setVisible(false);
}

} // namespace

namespace {
bool isLandscape(const TPreparedPage &APage) { return APage.Size.width() > APage.Size.height(); }
} // namespace

void PrintReportPages(QPrinter &APrinter, const TPreparedReport &APages)
{
    if (APages.isEmpty())
        return;
    // The pages' text is laid out for 96 dots an inch; a device of another
    // resolution would scale the fonts twice.
    APrinter.setResolution(96);
    APrinter.setFullPage(true);
    APrinter.setPageLayout(layoutOf(APages.first()));
    QPainter painter;
    if (!painter.begin(&APrinter))
        return;
    // A printer takes a new page size between pages; the preview keeps the
    // first one, and a page of the other orientation is turned to fit it.
    const bool sizePerPage = APrinter.paintEngine() && APrinter.paintEngine()->type() == QPaintEngine::Pdf;
    for (int i = 0; i < APages.size(); ++i) {
        if (i > 0) {
            if (sizePerPage)
                APrinter.setPageLayout(layoutOf(APages[i]));
            APrinter.newPage();
        }
        if (!sizePerPage && isLandscape(APages[i]) != isLandscape(APages.first())) {
            painter.save();
            painter.translate(APrinter.width(), 0);
            painter.rotate(90);
            RenderPreparedPage(painter, APages[i]);
            painter.restore();
        } else {
            RenderPreparedPage(painter, APages[i]);
        }
    }
    painter.end();
}

QPrintPreviewDialog *CreateReportPreviewDialog(QPrinter &APrinter, const TPreparedReport &APages,
                                               const QString &ATitle)
{
    APrinter.setResolution(96);
    APrinter.setFullPage(true);
    if (!APages.isEmpty())
        APrinter.setPageLayout(layoutOf(APages.first()));
    auto *dialog = new QPrintPreviewDialog(&APrinter, QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("ReportPreview"));
    dialog->setWindowTitle(ATitle);
    // Maximised; the screen's size also where no window manager maximises.
    if (QScreen *screen = QApplication::activeWindow() ? QApplication::activeWindow()->screen()
                                                        : QGuiApplication::primaryScreen())
        dialog->setGeometry(screen->availableGeometry());
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    keepPrintZoomAndPages(*dialog);
    const TPreparedReport pages = APages;
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [pages](QPrinter *APrinter) { PrintReportPages(*APrinter, pages); });
    return dialog;
}

void TReportPlatform::ShowPreview(const TPreparedReport &APages, const QString &ATitle)
{
    auto *app = dynamic_cast<TApplication *>(QCoreApplication::instance());
    const TApplication::TExceptionEvent saved = app ? app->OnException() : TApplication::TExceptionEvent();
    const auto restore = qScopeGuard([app, saved] {
        if (app)
            app->SetOnException(saved);
    });
    if (app)
        app->SetOnException([](const QString &AMessage, const QStringList &) {
            QMessageBox::critical(QApplication::activeWindow(), QString(), AMessage);
        });
    {
        QPrinter printer(QPrinter::HighResolution);
        std::unique_ptr<QPrintPreviewDialog> dialog(CreateReportPreviewDialog(printer, APages, ATitle));
        dialog->exec();
    }
#ifdef __GLIBC__
    // The preview's pages are megabytes freed at once, partly in a worker
    // thread's arena, which the allocator would keep: give them back, so
    // that a session of games and reports levels off.
    malloc_trim(0);
#endif
}

void TReportPlatform::ShowError(const QString &AText) { ShowMessageDialog(AText, mtError, mbOK); }

void TReportPlatform::ShowPlainMessage(const QString &AText)
{
    QMessageBox::information(QApplication::activeWindow(), QString(), AText);
}

namespace {
TReportPlatform *GPlatform = nullptr;
}

void InstallReportPlatform()
{
    if (!GPlatform)
        GPlatform = new TReportPlatform();
    SetReportPlatform(GPlatform);
}

void UninstallReportPlatform()
{
    if (ReportPlatform() == GPlatform)
        SetReportPlatform(nullptr);
    delete GPlatform;
    GPlatform = nullptr;
}

} // namespace tlx
