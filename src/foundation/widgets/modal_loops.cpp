#include "foundation/widgets/modal_loops.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace tlx {

namespace {

class TModalLoopEnder : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(AObject);
            // exec() enters its loop after the show: the answer waits for
            // the loop.
            if (dialog && dialog->isWindow())
                QMetaObject::invokeMethod(dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);
        }
        return false;
    }
};

QPointer<TModalLoopEnder> Ender;

} // namespace

void EndModalLoops()
{
    if (!Ender) {
        Ender = new TModalLoopEnder(qApp);
        qApp->installEventFilter(Ender);
    }
    // A menu that does not close leaves the rest to its own loop.
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->reject();
}

void ResumeModalLoops() { delete Ender.data(); }

} // namespace tlx
