/*
 * Checks that the check box helpers change state silently and that team colours convert to the
 * expected RGB values.
 */
#include "foundation/utils.h"
#include "foundation/widgets/form_utils.h"

#include <QCheckBox>
#include <QtTest>

using namespace tlx;

class TestFormUtils : public QObject
{
    Q_OBJECT

private slots:
    void disablingUnchecksWithoutFiringHandlers()
    {
        QCheckBox box;
        box.setChecked(true);
        int fired = 0;
        // Both signals are counted, as a silent change must hold back each of them.
        connect(&box, &QCheckBox::toggled, this, [&] { ++fired; });
        connect(&box, &QCheckBox::stateChanged, this, [&] { ++fired; });
        SetCheckBoxEnabled(&box, false);
        QVERIFY(!box.isEnabled());
        QVERIFY(!box.isChecked());
        SetXPCheckBoxEnabled(&box, true);
        QVERIFY(box.isEnabled());
        // Enabling the box again does not bring back the check mark that was lost on disabling.
        QVERIFY(!box.isChecked());
        QCOMPARE(fired, 0);
        // The handlers are attached again afterwards.
        box.setChecked(true);
        // One ordinary change fires toggled and stateChanged once each, hence 2.
        QCOMPARE(fired, 2);
    }

    void enablingKeepsCheckState()
    {
        QCheckBox box;
        box.setChecked(true);
        SetCheckBoxEnabled(&box, true);
        QVERIFY(box.isChecked());
    }

    void teamColourAsQColor()
    {
        QCOMPARE(ColorFromTColor(CommandTypeToColor(CtRed)), QColor(242, 86, 75));
        QCOMPARE(ColorFromTColor(CommandTypeToColor(CtGreen)), QColor(182, 232, 90));
    }
};

QTEST_MAIN(TestFormUtils)
#include "test_form_utils.moc"
