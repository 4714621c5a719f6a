#include "foundation/thread.h"

#include "foundation/log_files.h"

#include <QMutexLocker>

namespace tlx {

// ---- TCustomThread -----------------------------------------------------------

TCustomThread::TCustomThread(QObject *AParent)
    : QThread(AParent)
{
}

TCustomThread::~TCustomThread() { Finish(); }

void TCustomThread::Start()
{
    QMutexLocker guard(&FStateLock);
    if (FFinishSignal)
        return;
    FRunSignal = true;
    FPaused = false;
    // The OS thread starts with the first Start, so it never exists while
    // the descendant is still being constructed.
    if (!FStarted) {
        FStarted = true;
        start();
    }
    FWake.wakeAll();
}

void TCustomThread::Pause()
{
    QMutexLocker guard(&FStateLock);
    FRunSignal = false;
    FPaused = true;
}

void TCustomThread::Finish()
{
    {
        QMutexLocker guard(&FStateLock);
        FFinishSignal = true;
        FWake.wakeAll();
    }
    if (QThread::currentThread() == this)
        return;
    wait();
}

bool TCustomThread::Finished() const
{
    QMutexLocker guard(&FStateLock);
    return FFinishSignal && (!FStarted || isFinished());
}

QString TCustomThread::FatalException() const
{
    QMutexLocker guard(&FStateLock);
    return FFatalException;
}

void TCustomThread::run()
{
    for (;;) {
        {
            QMutexLocker guard(&FStateLock);
            while (!FFinishSignal && !FRunSignal)
                FWake.wait(&FStateLock);
            // Both set: finishing wins.
            if (FFinishSignal)
                return;
        }
        // An exception must not leave the thread: it ends the loop and is
        // kept and logged, as a failed step ends the worker.
        try {
            DoExecute();
        } catch (const Exception &e) {
            const QString text = e.ClassName() + QStringLiteral(": ") + e.Message();
            {
                QMutexLocker guard(&FStateLock);
                FFatalException = text;
            }
            GetLogFile()->WriteError(text);
            return;
        } catch (const std::exception &e) {
            const QString text = QString::fromLocal8Bit(e.what());
            {
                QMutexLocker guard(&FStateLock);
                FFatalException = text;
            }
            GetLogFile()->WriteError(text);
            return;
        }
        QThread::msleep(1);
    }
}

// ---- TCriticalSectionEx ----------------------------------------------------------

void TCriticalSectionEx::Enter()
{
    if (!FEnabled)
        return;
    FCriticalSection.lock();
    if (FLockCount.load() == 0)
        FOwner = QThread::currentThreadId();
    ++FLockCount;
}

void TCriticalSectionEx::Leave()
{
    if (!FEnabled)
        return;
    // Only the holder may touch the count or the lock; anyone else would
    // corrupt the holder's state or unlock a mutex it does not own.
    if (FOwner.load() != QThread::currentThreadId())
        throw Exception(QStringLiteral("FLockCount: %1").arg(-1));
    if (--FLockCount == 0)
        FOwner = nullptr;
    FCriticalSection.unlock();
}

} // namespace tlx
