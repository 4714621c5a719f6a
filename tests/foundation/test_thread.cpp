/*
 * Drives a worker thread class and a re-entrant lock through their start, pause, finish and
 * nesting rules. TCountingThread plugs a counter, an optional callback and a rest time into
 * TCustomThread; the tests set these before Start, then watch the atomics from the test thread
 * through waitFor. Short sleeps follow where the point is that nothing more happens. The lock
 * tests use extra QThreads, because a section that its own thread may re-enter can only show
 * exclusion to another thread.
 */
#include "foundation/log_files.h"
#include "foundation/thread.h"
#include "foundation/utils.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>

using namespace tlx;

namespace {
// Counts its steps; a step may be made slow or given extra work.
class TCountingThread : public TCustomThread
{
public:
    // The worker is stopped here, not in the base destructor, because by then the members used by
    // DoExecute and the overrides themselves would be gone. Tests that call Finish themselves
    // therefore finish twice.
    ~TCountingThread() override { Finish(); }

    // Atomic because the worker writes them while the test thread polls them.
    std::atomic<int> Steps{0};
    std::atomic<bool> InStep{false};
    // Work and Rest are plain members that the worker reads without a lock, so they are set before
    // Start.
    std::function<void()> Work;
    int Rest = 1;

protected:
    int IdleMs() const override { return Rest; }
    void DoExecute() override
    {
        // InStep goes up before Work and down only after the count, so a test can catch a step
        // halfway. If Work throws, the step is not counted and InStep stays true.
        InStep = true;
        if (Work)
            Work();
        ++Steps;
        InStep = false;
    }
};

// Polls about once a millisecond. The condition is tested before the clock, so one that already
// holds succeeds without sleeping. The sleep runs no event loop, so queued calls to the waiting
// thread stay queued.
bool waitFor(const std::function<bool()> &ACondition, int ATimeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!ACondition()) {
        if (t.elapsed() > ATimeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}
} // namespace

class TestThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void noStepBeforeStart();
    void startRunsStepsRepeatedly();
    void pauseStopsAfterTheStepUnderWay();
    void startAndPauseAnyNumberOfTimes();
    void finishOnPausedThreadIsPrompt();
    void finishEndsALongRest();
    void finishWithoutEverStarting();
    void finishWhileStepPostsToGuiThread();
    void finishFromInsideAStep();
    void exceptionEndsTheThreadAndIsLogged();

    void nestedEnterLeave();
    void unmatchedLeaveRaises();
    void leaveByOtherThreadTouchesNothing();
    void disabledSectionDoesNothing();
    void sectionExcludesOtherThreads();

private:
    // A member, so the folder outlives the single tests and is removed with the test object.
    QTemporaryDir FHome;
};

void TestThread::initTestCase()
{
    // QtTest runs this before the first test, so the exe directory is already the temporary one
    // when a test asks for the log.
    SetExeDir(FHome.path());
}

void TestThread::noStepBeforeStart()
{
    TCountingThread t;
    QVERIFY(t.Paused());
    // With a rest of 1 ms, 30 ms would be ample for an unwanted step to show.
    QThread::msleep(30);
    QCOMPARE(t.Steps.load(), 0);
    t.Finish();
    QCOMPARE(t.Steps.load(), 0);
}

void TestThread::startRunsStepsRepeatedly()
{
    TCountingThread t;
    t.Start();
    QVERIFY(!t.Paused());
    QVERIFY(waitFor([&] { return t.Steps >= 3; }));
    t.Finish();
    QVERIFY(t.isFinished());
}

void TestThread::pauseStopsAfterTheStepUnderWay()
{
    TCountingThread t;
    std::atomic<bool> release{false};
    // Keeps the first step open until the test sets release, so Pause is sure to arrive in the
    // middle of it.
    t.Work = [&] {
        while (!release)
            QThread::msleep(1);
    };
    t.Start();
    QVERIFY(waitFor([&] { return t.InStep.load(); }));
    t.Pause();
    QVERIFY(t.Paused()); // at once, while the step still runs
    release = true;
    QVERIFY(waitFor([&] { return t.Steps >= 1; }));
    QThread::msleep(30);
    // Steps is 1, not 0: the step under way was allowed to end, and no second one followed.
    QCOMPARE(t.Steps.load(), 1);
    t.Finish();
}

void TestThread::startAndPauseAnyNumberOfTimes()
{
    TCountingThread t;
    for (int round = 1; round <= 3; ++round) {
        const int before = t.Steps;
        t.Start();
        // Asks for two new steps, so the thread must also get through a rest after being resumed.
        // With before at 5, Steps has to reach 7.
        QVERIFY(waitFor([&] { return t.Steps > before + 1; }));
        t.Pause();
        QVERIFY(waitFor([&] { return !t.InStep.load(); }));
        const int paused = t.Steps;
        QThread::msleep(10);
        QVERIFY(t.Steps <= paused + 1); // a step that had just begun may end
    }
    t.Finish();
}

void TestThread::finishOnPausedThreadIsPrompt()
{
    TCountingThread t;
    t.Start();
    QVERIFY(waitFor([&] { return t.Steps >= 1; }));
    t.Pause();
    QVERIFY(waitFor([&] { return !t.InStep.load(); }));
    // Gives the worker time to settle into its pause, so the count read next is final.
    QThread::msleep(5);
    const int steps = t.Steps;
    QElapsedTimer timer;
    timer.start();
    t.Finish();
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(t.Steps.load(), steps);
    QVERIFY(t.Finished());
    t.Start(); // no effect once finished
    QThread::msleep(10);
    QCOMPARE(t.Steps.load(), steps);
}

void TestThread::finishEndsALongRest()
{
    // A worker that rests a minute between steps still ends at once.
    TCountingThread t;
    t.Rest = 60000;
    t.Start();
    QVERIFY(waitFor([&] { return t.Steps >= 1; }));
    QElapsedTimer timer;
    timer.start();
    t.Finish();
    // The limit is far below the 60000 ms rest, so passing means that Finish cut the rest short.
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(t.Steps.load() <= 2); // a rare spurious wake-up may add one step
    QVERIFY(t.Finished());
}

void TestThread::finishWithoutEverStarting()
{
    auto t = std::make_unique<TCountingThread>();
    t->Finish();
    QVERIFY(t->Finished());
    t.reset(); // the owner deletes; nothing is left running
}

void TestThread::finishWhileStepPostsToGuiThread()
{
    // The worker hands results to the GUI thread by queued calls and never
    // waits for them, so Finish on the GUI thread cannot deadlock; calls
    // still queued when their context object is deleted are dropped.
    std::atomic<int> kept{0}, dropped{0};
    // Both receivers live on the test thread, so calls queued to them wait until that thread
    // processes events.
    QObject keptReceiver;
    auto goneReceiver = std::make_unique<QObject>();
    QObject *gone = goneReceiver.get();
    TCountingThread t;
    t.Work = [&] {
        QMetaObject::invokeMethod(&keptReceiver, [&] { ++kept; }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(gone, [&] { ++dropped; }, Qt::QueuedConnection);
    };
    t.Start();
    QVERIFY(waitFor([&] { return t.Steps >= 5; }));
    QElapsedTimer timer;
    timer.start();
    t.Finish();
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(kept.load(), 0); // nothing was served during Finish
    // Deleted only after Finish, as the worker uses the raw pointer in each step, and before
    // processEvents, so that its pending calls are discarded instead of run.
    goneReceiver.reset();
    QCoreApplication::processEvents();
    // One call is queued per step: 7 steps must give 7 calls, none lost when the thread ended.
    QCOMPARE(kept.load(), t.Steps.load());
    QCOMPARE(dropped.load(), 0);
}

void TestThread::finishFromInsideAStep()
{
    TCountingThread t;
    // Finish runs on the worker here, so it must not wait for its own thread. It returns, the step
    // is counted, and the loop ends with Steps at 1.
    t.Work = [&] { t.Finish(); };
    t.Start();
    QVERIFY(t.wait(5000));
    QCOMPARE(t.Steps.load(), 1);
    t.Finish(); // the owner's join
}

void TestThread::exceptionEndsTheThreadAndIsLogged()
{
    TCountingThread t;
    t.Work = [&] {
        // Steps is 2 on the third call, and the throw comes before the increment, so the count
        // stays at 2.
        if (t.Steps == 2)
            throw EListError(QStringLiteral("boom"));
    };
    t.Start();
    QVERIFY(t.wait(5000));
    QCOMPARE(t.Steps.load(), 2);
    QCOMPARE(t.FatalException(), QStringLiteral("EListError: boom"));
    QFile log(GetLogFile()->FileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray raw = log.readAll();
    // The log holds UTF-16 text, two bytes to a unit, hence the halved size.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    QVERIFY2(text.contains(QStringLiteral("\tERROR: EListError: boom\r\n")), qPrintable(text));
    t.Finish();
    FreeLogFile();
}

void TestThread::nestedEnterLeave()
{
    TCriticalSectionEx cs;
    cs.Enter();
    cs.Enter();
    QCOMPARE(cs.LockCount(), 2);
    cs.Leave();
    cs.Leave();
    QCOMPARE(cs.LockCount(), 0);
    // Free: another thread gets it at once.
    std::atomic<bool> got{false};
    std::unique_ptr<QThread> other(QThread::create([&] {
        TCriticalSectionLocker guard(cs);
        got = true;
    }));
    other->start();
    QVERIFY(other->wait(5000));
    QVERIFY(got);
}

void TestThread::unmatchedLeaveRaises()
{
    TCriticalSectionEx cs;
    cs.Enter();
    cs.Leave();
    try {
        cs.Leave();
        QFAIL("no exception");
    } catch (const Exception &e) {
        // The message speaks of -1, but the stored count stays at 0, as the check below shows.
        QCOMPARE(e.Message(), QStringLiteral("FLockCount: -1"));
    }
    QCOMPARE(cs.LockCount(), 0);
    // Still usable.
    cs.Enter();
    QCOMPARE(cs.LockCount(), 1);
    cs.Leave();
}

void TestThread::leaveByOtherThreadTouchesNothing()
{
    TCriticalSectionEx cs;
    cs.Enter();
    cs.Enter();
    QString message;
    std::unique_ptr<QThread> intruder(QThread::create([&] {
        try {
            cs.Leave();
        } catch (const Exception &e) {
            message = e.Message();
        }
    }));
    intruder->start();
    QVERIFY(intruder->wait(5000));
    // Read only after wait has returned, since message is a plain QString written by the other
    // thread. The text says -1 although the real count is 2.
    QCOMPARE(message, QStringLiteral("FLockCount: -1"));
    QCOMPARE(cs.LockCount(), 2);
    // Still held by this thread: a third thread must wait.
    std::atomic<bool> got{false};
    std::unique_ptr<QThread> waiter(QThread::create([&] {
        TCriticalSectionLocker guard(cs);
        got = true;
    }));
    waiter->start();
    QThread::msleep(20);
    QVERIFY(!got);
    // The two calls match the two Enters. After the first the count is 1 and the waiter is still
    // shut out.
    cs.Leave();
    cs.Leave();
    QVERIFY(waiter->wait(5000));
    QVERIFY(got);
}

void TestThread::disabledSectionDoesNothing()
{
    TCriticalSectionEx cs;
    QVERIFY(cs.Enabled());
    cs.SetEnabled(false);
    cs.Enter();
    QCOMPARE(cs.LockCount(), 0);
    cs.Leave(); // no exception
    QCOMPARE(cs.LockCount(), 0);
}

void TestThread::sectionExcludesOtherThreads()
{
    TCriticalSectionEx cs;
    int shared = 0; // plain int: only the section guards it
    std::atomic<int> maxDepthSeen{0};
    auto body = [&] {
        for (int i = 0; i < 2000; ++i) {
            TCriticalSectionLocker outer(cs);
            TCriticalSectionLocker inner(cs);
            // Load and store are separate steps, but the section is held here, so no other update
            // can come between them.
            maxDepthSeen = std::max(maxDepthSeen.load(), cs.LockCount());
            ++shared;
        }
    };
    std::unique_ptr<QThread> a(QThread::create(body)), b(QThread::create(body));
    a->start();
    b->start();
    QVERIFY(a->wait(10000));
    QVERIFY(b->wait(10000));
    // Two threads of 2000 rounds each. Overlapping increments could lose updates and leave less
    // than 4000.
    QCOMPARE(shared, 4000);
    QCOMPARE(maxDepthSeen.load(), 2);
    QCOMPARE(cs.LockCount(), 0);
}

// The guiless main still creates a QCoreApplication, which processEvents needs.
QTEST_GUILESS_MAIN(TestThread)
#include "test_thread.moc"
