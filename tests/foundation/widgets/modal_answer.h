#pragma once
// Answers a modal window that the code under test is about to open: polls
// the event loop until a visible top-level widget of the given object name
// appears (any modal one when the name is empty), then hands it to the
// action. The poll ends after the first answer or after five seconds;
// CancelPendingAnswers() ends every poll still running (a test's cleanup
// calls it so that no answer outlives the test that asked for it).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <QPointer>

#include <functional>
#include <memory>

namespace tlx::testing {

inline QList<QPointer<QTimer>> &PendingAnswers()
{
    static QList<QPointer<QTimer>> timers;
    return timers;
}

inline void CancelPendingAnswers()
{
    for (const QPointer<QTimer> &t : PendingAnswers())
        delete t.data();
    PendingAnswers().clear();
}

inline void AnswerNextWindow(const QString &AObjectName, std::function<void(QWidget *)> AAction)
{
    auto *timer = new QTimer;
    PendingAnswers().append(timer);
    auto ticks = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, AObjectName, AAction] {
        QWidget *target = nullptr;
        if (AObjectName.isEmpty()) {
            target = QApplication::activeModalWidget();
        } else {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == AObjectName)
                    target = w;
        }
        if (target || ++*ticks > 1000) {
            timer->stop();
            timer->deleteLater();
            if (target)
                AAction(target);
        }
    });
    timer->start();
}

} // namespace tlx::testing
