/*
 * Checks that a main form is what MainForm() returns for as long as it lives, and that the answer
 * is null before and after.
 */
#include "fake_main_form.h"

#include <QtTest>

using namespace tlx;
using tlx::testing::TFakeMainForm;

class TestMainFormServices : public QObject
{
    Q_OBJECT
private slots:
    void installedForItsLifetime()
    {
        QCOMPARE(MainForm(), nullptr);
        {
            TFakeMainForm form;
            QCOMPARE(MainForm(), &form);
            QCOMPARE(MainForm()->GameID(), quint32(12345));
            MainForm()->TLXSystemEventListBox()->AddEvent(QStringLiteral("line"));
            QCOMPARE(form.SystemEvents.Lines, QStringList{QStringLiteral("line")});
        }
        QCOMPARE(MainForm(), nullptr);
    }

    void aLaterWindowIsNotUninstalledByAnEarlierOne()
    {
        // The second form takes over while the first still lives, so destroying the first must
        // leave the pointer alone.
        auto first = std::make_unique<TFakeMainForm>();
        TFakeMainForm second;
        first.reset();
        QCOMPARE(MainForm(), &second);
    }
};

QTEST_GUILESS_MAIN(TestMainFormServices)
#include "test_main_form_services.moc"
