#include "foundation/thread.h"

#include "foundation/log_files.h"

#include <QDeadlineTimer>

#include <algorithm>


// Debian's Qt is not built for ThreadSanitizer: what its recursive mutex,
// its wait condition and its thread join order is unseen. Under TSan this
// unit says it itself; other builds get nothing.
#if defined(__SANITIZE_THREAD__)
#define TLX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TLX_TSAN 1
#endif
#endif
#ifdef TLX_TSAN
#include <sanitizer/tsan_interface.h>
#define TLX_TSAN_ACQUIRE(p) __tsan_acquire(const_cast<void *>(static_cast<const void *>(p)))
#define TLX_TSAN_RELEASE(p) __tsan_release(const_cast<void *>(static_cast<const void *>(p)))
#else
#define TLX_TSAN_ACQUIRE(p) ((void)0)
#define TLX_TSAN_RELEASE(p) ((void)0)
#endif

namespace tlx {

namespace {
// Holds the state mutex. Qt's own headers annotate QMutex for TSan, but its
// wait condition unlocks and relocks the mutex inside Qt, unseen: the wait
// says so itself.
class TStateGuard
{
public:
    explicit TStateGuard(QMutex *AMutex) : FMutex(AMutex) { FMutex->lock(); }
    ~TStateGuard() { FMutex->unlock(); }
    void Wait(QWaitCondition &ACondition, QDeadlineTimer ADeadline = QDeadlineTimer(QDeadlineTimer::Forever))
    {
#ifdef TLX_TSAN
        __tsan_mutex_pre_unlock(FMutex, 0);
        __tsan_mutex_post_unlock(FMutex, 0);
#endif
        ACondition.wait(FMutex, ADeadline);
#ifdef TLX_TSAN
        __tsan_mutex_pre_lock(FMutex, 0);
        __tsan_mutex_post_lock(FMutex, 0, 0);
#endif
    }
    TStateGuard(const TStateGuard &) = delete;
    TStateGuard &operator=(const TStateGuard &) = delete;

private:
    QMutex *FMutex;
};

// Qt joins its threads through a wait condition of its own, which TSan
// cannot see either: the end of run() is published to the joiner here.
class TRunEnd
{
public:
    explicit TRunEnd(const void *AThread) : FThread(AThread) {}
    ~TRunEnd() { TLX_TSAN_RELEASE(FThread); }

private:
    const void *FThread;
};
} // namespace

// ---- TCustomThread -----------------------------------------------------------

TCustomThread::TCustomThread(QObject *AParent)
    : QThread(AParent)
{
}

TCustomThread::~TCustomThread() { Finish(); }

void TCustomThread::Start()
{
    TStateGuard guard(&FStateLock);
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
    TStateGuard guard(&FStateLock);
    FRunSignal = false;
    FPaused = true;
}

void TCustomThread::Finish()
{
    {
        TStateGuard guard(&FStateLock);
        FFinishSignal = true;
        FWake.wakeAll();
    }
    if (QThread::currentThread() == this)
        return;
    wait();
    TLX_TSAN_ACQUIRE(this);
}

bool TCustomThread::Finished() const
{
    TStateGuard guard(&FStateLock);
    return FFinishSignal && (!FStarted || isFinished());
}

QString TCustomThread::FatalException() const
{
    TStateGuard guard(&FStateLock);
    return FFatalException;
}

void TCustomThread::run()
{
    const TRunEnd runEnd(this);
    for (;;) {
        {
            TStateGuard guard(&FStateLock);
            while (!FFinishSignal && !FRunSignal)
                guard.Wait(FWake);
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
                TStateGuard guard(&FStateLock);
                FFatalException = text;
            }
            GetLogFile()->WriteError(text);
            return;
        } catch (const std::exception &e) {
            const QString text = QString::fromLocal8Bit(e.what());
            {
                TStateGuard guard(&FStateLock);
                FFatalException = text;
            }
            GetLogFile()->WriteError(text);
            return;
        }
        // The rest between steps; Finish ends it at once.
        const int rest = std::max(1, IdleMs());
        TStateGuard guard(&FStateLock);
        if (!FFinishSignal)
            guard.Wait(FWake, QDeadlineTimer(qint64(rest)));
    }
}

// ---- TCriticalSectionEx ----------------------------------------------------------

void TCriticalSectionEx::Enter()
{
    if (!FEnabled)
        return;
    FCriticalSection.lock();
    TLX_TSAN_ACQUIRE(this);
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
    TLX_TSAN_RELEASE(this);
    FCriticalSection.unlock();
}

} // namespace tlx
