// The report preview: print, zoom and paging only, maximised, every page
// at its own size, and the application's exception handler put back.
#include "reports/widgets/report_preview.h"

#include "foundation/widgets/application.h"
#include "foundation/widgets/modal_answer.h"

#include <QAction>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// The two pages have swapped sizes, so one size used for both would be wrong for one of them. At
// 96 dpi, 794 by 1123 pixels is A4 upright.
TPreparedReport twoPages()
{
    TReport report;
    report.LoadFromJson(R"({"pages":[
        {"name":"Wide","width":1123,"height":794,"bands":[{"type":"static","name":"B1","height":20,"objects":[
          {"type":"memo","name":"M1","left":0,"top":0,"width":200,"height":20,"text":"first"}]}]},
        {"name":"Tall","width":794,"height":1123,"bands":[{"type":"static","name":"B2","height":20}]}]})",
                        QStringLiteral("t.fr3"));
    report.PrepareReport();
    return report.PreparedPages();
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT
private slots:
    // An answer left over from a failed test would otherwise catch a window of the next one.
    void cleanup() { CancelPendingAnswers(); }

    void onlyPrintZoomAndPagesStay()
    {
        QPrinter printer;
        std::unique_ptr<QPrintPreviewDialog> dialog(CreateReportPreviewDialog(printer, twoPages(), "T"));
        QStringList visible;
        for (QAction *a : dialog->findChildren<QAction *>())
            if (a->isVisible() && !a->text().isEmpty())
                visible << a->text();
        // Sorting makes the check independent of the order in which the actions are found.
        visible.sort();
        QCOMPARE(visible, (QStringList{"First page", "Fit page", "Fit width", "Last page", "Next page",
                                       "Previous page", "Print", "Zoom in", "Zoom out"}));
        QVERIFY(dialog->windowState() & Qt::WindowMaximized);
        dialog->show();
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        QVERIFY(preview);
        // The page count is known only after the shown preview has laid out its pages, hence the
        // polling.
        QTRY_COMPARE(preview->pageCount(), 2);
        QCOMPARE(printer.resolution(), 96);
    }

    void exceptionHandlerIsBackAfterThePreview()
    {
        auto *app = static_cast<TApplication *>(QCoreApplication::instance());
        int own = 0;
        app->SetOnException([&own](const QString &, const QStringList &) { ++own; });
        bool swapped = false;
        bool boxShown = false;
        // Closes the plain error box that the handler opens.
        QTimer closer;
        // The timer also fires in a nested event loop, so it can close the box while the call that
        // opened it is still waiting.
        closer.setInterval(5);
        connect(&closer, &QTimer::timeout, [&boxShown] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    boxShown = true;
                    box->close();
                }
        });
        closer.start();
        AnswerNextWindow(QStringLiteral("ReportPreview"), [&](QWidget *w) {
            // While it is open, the program's handler is not the one called.
            app->OnException()(QStringLiteral("x"), {});
            // The count is still 0 after the call above, so another handler took it.
            swapped = own == 0;
            // Rejects once this callback has returned to the event loop; with the window as
            // context, the call is dropped if the window goes first.
            QTimer::singleShot(0, w, [w] { static_cast<QDialog *>(w)->reject(); });
        });
        TReportPlatform platform;
        // Returns after the dialog has closed, so the flags can be checked at once.
        platform.ShowPreview(twoPages(), QStringLiteral("T"));
        QVERIFY(swapped);
        QVERIFY(boxShown);
        app->OnException()(QStringLiteral("y"), {});
        // Exactly one: "y" reached the test's handler, "x" did not.
        QCOMPARE(own, 1);
        // The handler refers to a local counter and must go before the function returns.
        app->SetOnException(nullptr);
    }
};

int main(int argc, char **argv)
{
    // The handler test casts the application instance to TApplication, so QTEST_MAIN would not do.
    TApplication app(argc, argv);
    TestReportPreview test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_report_preview.moc"
