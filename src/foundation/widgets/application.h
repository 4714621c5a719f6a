#pragma once
// The program's application object. Its notify() is the last line of
// defence: an exception that escapes an event handler never crosses Qt's
// event loop; it is handed to OnException (the main window opens the
// exception report there) and the program goes on running.
// GUI thread only.

#include <QApplication>

#include <functional>

namespace tlx {

class TApplication : public QApplication
{
public:
    // AMessage is the exception's text, ACallStack its stack lines where the
    // exception kept them, else empty.
    using TExceptionEvent = std::function<void(const QString &AMessage, const QStringList &ACallStack)>;

    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    void SetOnException(TExceptionEvent AEvent) { FOnException = std::move(AEvent); }
    const TExceptionEvent &OnException() const { return FOnException; }

private:
    TExceptionEvent FOnException;
};

// True once the program's shut-down has begun (the main window's modal run
// ended). Dialogs shown from then on still wait for an answer.
bool ApplicationTerminated();
void SetApplicationTerminated(bool ATerminated);

} // namespace tlx
