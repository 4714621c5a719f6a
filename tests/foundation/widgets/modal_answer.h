#pragma once
// Answers a modal window that the code under test is about to open: polls
// the event loop until a visible top-level widget of the given object name
// appears (any modal one when the name is empty), then hands it to the
// action. The poll ends after the first answer or after five seconds.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tlx::testing {

inline void AnswerNextWindow(const QString &AObjectName, std::function<void(QWidget *)> AAction)
{
    auto *timer = new QTimer;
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
