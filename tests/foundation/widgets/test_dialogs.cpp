/*
 * Qt Test cases that drive modal message boxes and text prompts without a person at the screen. A
 * callback is first registered for the object name of the window to come, then the dialog is
 * opened by a call that returns only once it is answered, and the callback clicks, types or closes
 * while that call waits. The tests then compare the returned code or text and, where wanted, the
 * captions and buttons recorded on the way. A pending answer and the application's terminated flag
 * outlive one test, so cleanup() resets both.
 */
#include "foundation/widgets/application.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/modal_answer.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tlx;
using tlx::testing::AnswerNextWindow;

namespace {

// Shows a dialog, lets AAction act on it while it is up, and returns the
// dialog's result together with what was seen of it.
struct Seen
{
    QString Caption;
    QStringList ButtonNames;
    QStringList ButtonTexts;
    QList<int> Tags;
    QString Message;
};

// The answer is registered before the dialog is opened, because the last line does not return
// until the dialog is gone. With seen left null nothing is recorded; otherwise the object must
// live until this function returns.
int runDialog(const QString &caption, TMsgDlgType type, TMsgDlgButtons buttons,
              std::function<void(QWidget *)> action, Seen *seen = nullptr)
{
    AnswerNextWindow(QStringLiteral("MessageDlgEx"), [action, seen](QWidget *w) {
        if (seen) {
            seen->Caption = w->windowTitle();
            if (auto *m = w->findChild<QLabel *>(QStringLiteral("Message")))
                seen->Message = m->text();
            QList<QPushButton *> buttons = w->findChildren<QPushButton *>();
            // Buttons are sorted by their tag, since findChildren() follows the object tree. The
            // three lists are filled in one loop, so the same index means the same button in each.
            std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) {
                return a->property("tag").toInt() < b->property("tag").toInt();
            });
            for (QPushButton *b : buttons) {
                seen->ButtonNames << b->objectName();
                seen->ButtonTexts << b->text();
                seen->Tags << b->property("tag").toInt();
            }
        }
        // The action comes last because it usually closes the dialog, and the recording above
        // needs the dialog as it was shown.
        action(w);
    });
    return ShowMessageDialogWithCaption(caption, QStringLiteral("message text"), type, buttons);
}

void pressEscape(QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }

void clickButton(QWidget *w, const QString &name)
{
    auto *b = w->findChild<QPushButton *>(name);
    // A missing button records a failure and leaves this helper before the null pointer is used.
    QVERIFY(b);
    b->click();
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, also when a check ended it early. An answer that was never used would
    // otherwise act on a later test's window, and a terminated flag left set would change how
    // later dialogs run.
    void cleanup()
    {
        tlx::testing::CancelPendingAnswers();
        SetApplicationTerminated(false);
    }

    void escapeAnswersAbort_data()
    {
        QTest::addColumn<unsigned>("buttons");
        // The masks are cast so that the stored type matches the column's declared type, which
        // QFETCH needs.
        QTest::newRow("yes no") << unsigned(mbYes | mbNo);
        QTest::newRow("ok cancel") << unsigned(mbOK | mbCancel);
        QTest::newRow("ok") << unsigned(mbOK);
        QTest::newRow("abort retry ignore") << unsigned(mbAbort | mbRetry | mbIgnore);
    }
    void escapeAnswersAbort()
    {
        QFETCH(unsigned, buttons);
        // Three of the four sets have no Abort button, yet 3, the value of mrAbort, is expected
        // for each. Escape therefore does not depend on which buttons are shown.
        QCOMPARE(runDialog(QString(), mtConfirmation, buttons, pressEscape), 3);
    }

    void escapeOnFocusedButtonStillAbort()
    {
        // The key goes to the focused Cancel button itself, and the result must still be 3 for
        // Abort, not 2 for Cancel.
        const int r = runDialog(QString(), mtConfirmation, mbOK | mbCancel, [](QWidget *w) {
            auto *cancel = w->findChild<QPushButton *>(QStringLiteral("Cancel"));
            cancel->setFocus();
            QTest::keyClick(cancel, Qt::Key_Escape);
        });
        QCOMPARE(r, int(mrAbort));
    }

    // Closing the window gives mrCancel although only Yes and No are offered, so it stays distinct
    // from Escape, which gives mrAbort.
    void closeBoxAnswersCancel()
    {
        QCOMPARE(runDialog(QString(), mtConfirmation, mbYes | mbNo, [](QWidget *w) { w->close(); }),
                 int(mrCancel));
    }

    void buttonResults_data()
    {
        QTest::addColumn<unsigned>("buttons");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        // Results are written as plain numbers, so a renumbered constant makes a row fail.
        QTest::newRow("ok") << unsigned(mbOK) << "OK" << 1;
        QTest::newRow("cancel") << unsigned(mbOK | mbCancel) << "Cancel" << 2;
        QTest::newRow("abort") << unsigned(mbAbort | mbRetry) << "Abort" << 3;
        QTest::newRow("retry") << unsigned(mbAbort | mbRetry) << "Retry" << 4;
        QTest::newRow("ignore") << unsigned(mbIgnore) << "Ignore" << 5;
        QTest::newRow("yes") << unsigned(mbYes | mbNo) << "Yes" << 6;
        QTest::newRow("no") << unsigned(mbYes | mbNo) << "No" << 7;
    }
    void buttonResults()
    {
        QFETCH(unsigned, buttons);
        QFETCH(QString, name);
        QFETCH(int, result);
        QCOMPARE(runDialog(QString(), mtConfirmation, buttons,
                           [name](QWidget *w) { clickButton(w, name); }),
                 result);
    }

    void buttonsAreListedInBindingOrderWithLanguageWords()
    {
        Seen seen;
        // Flags joined with | carry no order, so the order seen must come from the dialog: Abort
        // is written last here but shown before Cancel, and the tags count up from 0 in that
        // order.
        runDialog(QString(), mtConfirmation, mbYes | mbNo | mbOK | mbCancel | mbAbort, pressEscape, &seen);
        QCOMPARE(seen.ButtonNames, (QStringList{"OK", "Yes", "No", "Abort", "Cancel"}));
        QCOMPARE(seen.Tags, (QList<int>{0, 1, 2, 3, 4}));
        // The visible text "Ok" differs from the object name "OK", which is what clickButton()
        // searches for.
        QCOMPARE(seen.ButtonTexts.at(0), QStringLiteral("Ok"));
        QCOMPARE(seen.ButtonTexts.at(1), QStringLiteral("Да"));
        QCOMPARE(seen.ButtonTexts.at(2), QStringLiteral("Нет"));
        // Cancel and Abort keep the platform's words.
        QCOMPARE(seen.ButtonTexts.at(3), QStringLiteral("&Abort"));
        QCOMPARE(seen.ButtonTexts.at(4), QStringLiteral("Cancel"));
        QCOMPARE(seen.Message, QStringLiteral("message text"));
    }

    void caption_data()
    {
        QTest::addColumn<QString>("given");
        // The dialog type travels as an int and is cast back in caption().
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("error") << QString() << int(mtError) << "Error";
        QTest::newRow("warning") << QString() << int(mtWarning) << "Warning";
        QTest::newRow("information") << QString() << int(mtInformation) << "Information";
        QTest::newRow("confirmation") << QString() << int(mtConfirmation) << "Confirm";
        // A custom dialog has no word of its own, so its title stays empty; the next row shows
        // that a given caption replaces the word for the type.
        QTest::newRow("custom") << QString() << int(mtCustom) << "";
        QTest::newRow("given wins") << "Tulex" << int(mtError) << "Tulex";
    }
    void caption()
    {
        QFETCH(QString, given);
        QFETCH(int, type);
        QFETCH(QString, expected);
        Seen seen;
        runDialog(given, TMsgDlgType(type), mbOK, pressEscape, &seen);
        QCOMPARE(seen.Caption, expected);
    }

    void duringShutDownTheDialogStillWaits()
    {
        // The flag is set before the dialog opens. Getting mrNo back shows that the click answered
        // it and not the shutdown.
        SetApplicationTerminated(true);
        QCOMPARE(runDialog(QString(), mtConfirmation, mbYes | mbNo,
                           [](QWidget *w) { clickButton(w, QStringLiteral("No")); }),
                 int(mrNo));
    }

    void inputQueryOkStoresText()
    {
        QString value = QStringLiteral("old");
        AnswerNextWindow(QStringLiteral("InputQueryEx"), [](QWidget *w) {
            auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edit"));
            // The old value must be preselected, so that typing replaces it.
            QCOMPARE(edit->selectedText(), QStringLiteral("old"));
            edit->setText(QStringLiteral("new name"));
            clickButton(w, QStringLiteral("OK"));
        });
        QVERIFY(InputQueryEx(QStringLiteral("c"), QStringLiteral("p"), value));
        QCOMPARE(value, QStringLiteral("new name"));
    }

    void inputQueryCancelOrCloseKeepsText_data()
    {
        QTest::addColumn<bool>("useCloseBox");
        QTest::newRow("cancel") << false;
        QTest::newRow("close box") << true;
    }
    void inputQueryCancelOrCloseKeepsText()
    {
        QFETCH(bool, useCloseBox);
        QString value = QStringLiteral("old");
        AnswerNextWindow(QStringLiteral("InputQueryEx"), [useCloseBox](QWidget *w) {
            // Text is typed before the dialog is dismissed, so an unchanged value proves that the
            // edit was discarded.
            w->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QStringLiteral("typed"));
            if (useCloseBox)
                w->close();
            else
                clickButton(w, QStringLiteral("Cancel"));
        });
        QVERIFY(!InputQueryEx(QStringLiteral("c"), QStringLiteral("p"), value));
        QCOMPARE(value, QStringLiteral("old"));
    }

    void inputQueryStopsAt255Characters()
    {
        QString value;
        AnswerNextWindow(QStringLiteral("InputQueryEx"), [](QWidget *w) {
            auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edit"));
            // 300 key presses go in and 255 characters must come out: the last 45 are dropped and
            // OK still succeeds.
            QTest::keyClicks(edit, QString(300, u'x'));
            clickButton(w, QStringLiteral("OK"));
        });
        QVERIFY(InputQueryEx(QStringLiteral("c"), QStringLiteral("p"), value));
        QCOMPARE(value.size(), 255);
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
