/*
 * Wraps each event delivery in a try block, reduces whatever escapes to a message and a stack,
 * logs it, then hands both to the notifier and to the bound handler.
 */
#include "foundation/widgets/application.h"

#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/widgets/except_manager.h"

#include <exception>

namespace tlx {

namespace {
bool &terminatedFlag()
{
    static bool flag = false;
    return flag;
}
} // namespace

bool ApplicationTerminated() { return terminatedFlag(); }
void SetApplicationTerminated(bool ATerminated) { terminatedFlag() = ATerminated; }

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    QString message;
    QStringList stack;
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception &e) {
        message = e.Message();
        // This stack travelled with the exception; the two branches below have none to read and
        // capture one inside the handler instead.
        stack = e.CallStack();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
        stack = CaptureCallStack();
    } catch (...) {
        message = QStringLiteral("Unknown exception");
        stack = CaptureCallStack();
    }
    // Logged first, so the text is kept even if the notifier or the handler fails.
    GetLogFile()->WriteError(message);
    ExceptionNotifier(message, stack);
    if (FOnException) {
        try {
            FOnException(message, stack);
        } catch (...) {
            // The report itself failed; the log line above is all we have.
        }
    }
    return false;
}

} // namespace tlx
