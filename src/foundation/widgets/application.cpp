#include "foundation/widgets/application.h"

#include "foundation/log_files.h"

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
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    GetLogFile()->WriteError(message);
    if (FOnException) {
        try {
            FOnException(message, {});
        } catch (...) {
            // The report itself failed; the log line above is all we have.
        }
    }
    return false;
}

} // namespace tlx
