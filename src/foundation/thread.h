#pragma once
// The two concurrency primitives of the workers.
//
// TCustomThread: a long-lived worker that waits until Start, then repeats
// DoExecute (1 ms apart) until Pause or Finish; it can be paused and
// started again any number of times and finished once. Start, Pause and
// Finish may be called from any thread. The owner calls Finish() and then
// deletes the object; a thread never deletes itself. A descendant calls
// Finish() in its own destructor, because the base destructor runs after
// the descendant's DoExecute is gone. DoExecute never blocks on the GUI
// thread: it posts queued calls (QMetaObject::invokeMethod with a context
// object), so Finish can simply join.
//
// TCriticalSectionEx: a recursive lock that counts its nesting depth and
// refuses a Leave by a thread that does not hold it.

#include "foundation/exception.h"

#include <QMutex>
#include <QRecursiveMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

namespace tlx {

class TCustomThread : public QThread
{
    Q_OBJECT

public:
    explicit TCustomThread(QObject *AParent = nullptr);
    ~TCustomThread() override;

    // Lets the worker run DoExecute over and over. No effect once finished.
    void Start();
    // No new step begins until Start; a step under way runs to its end.
    void Pause();
    // Ends the loop and waits for the step under way to end. Idempotent;
    // from within DoExecute it only marks the end, the owner joins later.
    void Finish();

    bool Paused() const { return FPaused.load(); }
    bool Finished() const;
    // The text of an exception that escaped DoExecute and ended the thread.
    QString FatalException() const;

protected:
    // One work step, on the worker thread.
    virtual void DoExecute() = 0;
    // How long the worker rests after a step, in milliseconds (at least 1).
    // A worker whose next step is due later says so, instead of waking a
    // thousand times a second for nothing; Finish ends the rest at once.
    virtual int IdleMs() const { return 1; }

private:
    void run() final;

    mutable QMutex FStateLock;
    QWaitCondition FWake;
    bool FRunSignal = false;
    bool FFinishSignal = false;
    bool FStarted = false;
    QString FFatalException;
    std::atomic<bool> FPaused{true};
};

class TCriticalSectionEx
{
public:
    TCriticalSectionEx() = default;
    TCriticalSectionEx(const TCriticalSectionEx &) = delete;
    TCriticalSectionEx &operator=(const TCriticalSectionEx &) = delete;

    void Enter();
    // Raises Exception "FLockCount: -1" when the calling thread does not
    // hold the section, and then changes nothing.
    void Leave();

    int LockCount() const { return FLockCount.load(); }
    bool Enabled() const { return FEnabled; }
    // While disabled, Enter and Leave do nothing. Change it only while no
    // thread holds the section.
    void SetEnabled(bool AEnabled) { FEnabled = AEnabled; }

private:
    QRecursiveMutex FCriticalSection;
    std::atomic<int> FLockCount{0};
    std::atomic<Qt::HANDLE> FOwner{nullptr};
    bool FEnabled = true;
};

// Holds a TCriticalSectionEx for a scope.
class TCriticalSectionLocker
{
public:
    explicit TCriticalSectionLocker(TCriticalSectionEx &ASection) : FSection(ASection) { FSection.Enter(); }
    ~TCriticalSectionLocker() { FSection.Leave(); }
    TCriticalSectionLocker(const TCriticalSectionLocker &) = delete;
    TCriticalSectionLocker &operator=(const TCriticalSectionLocker &) = delete;

private:
    TCriticalSectionEx &FSection;
};

} // namespace tlx
