// The image check box: state, pictures, size, its two events and the
// invariant that a disabled box is never checked.

#include "ui/widgets/adaptor_check_box_control.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QtTest>

using namespace tlx;

// Checks the image check box from three sides: values written by the program, input of the user,
// and the Enabled state of the box and of its parent. Each event test attaches handlers that count
// OnChanged and OnClick, after any setup whose events must not be counted. The picture label has
// to follow the state, so it is compared with the resource picture for that state. OnChanged
// reports writes as well as user input, OnClick only user input, the accessible toggle included.
class TestAdaptorCheckBoxControl : public QObject
{
    Q_OBJECT

    struct TCounts
    {
        int Changed = 0;
        int Click = 0;
    };
    // The handlers keep a reference to ACounts, so it must be alive whenever the box fires. They
    // replace the handlers set before; a test that needs more than a count, such as mousePresses,
    // sets its own OnClick after this call.
    static void count(TAdaptorCheckBoxControl &ABox, TCounts &ACounts)
    {
        ABox.OnChanged = [&ACounts](QObject *) { ++ACounts.Changed; };
        ABox.OnClick = [&ACounts](QObject *) { ++ACounts.Click; };
    }

private slots:
    void resourcePictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("check") << QStringLiteral("IMAGE_CHECK") << QSize(20, 20);
        QTest::newRow("uncheck, any case") << QStringLiteral("image_Uncheck") << QSize(20, 20);
        // This picture is 3 pixels wider than the other two, so a disabled box is wider as well:
        // text + 33 against text + 30 in captionFiresAndSizesTheControl.
        QTest::newRow("disable") << QStringLiteral("IMAGE_DISABLE") << QSize(23, 20);
    }
    void resourcePictures()
    {
        QFETCH(QString, name);
        QTEST(ResourcePicture(name).size(), "size");
    }

    void createdUncheckedWithItsCaption()
    {
        TAdaptorCheckBoxControl box;
        QVERIFY(!box.Checked());
        QCOMPARE(box.Caption(), QStringLiteral("Adaptor Name"));
        // QPixmap has no equality operator, so pictures are compared as images, by their pixels.
        QCOMPARE(box.PictureLabel()->pixmap().toImage(), ResourcePicture(QStringLiteral("IMAGE_UNCHECK")).toImage());
    }

    // The write is dropped, not kept for later: enabling the box again shows the unchecked
    // picture, and OnChanged stays silent throughout.
    void checkedWhileDisabledIsIgnored()
    {
        TAdaptorCheckBoxControl box;
        TCounts counts;
        count(box, counts);
        box.setEnabled(false);
        QCOMPARE(box.PictureLabel()->pixmap().toImage(), ResourcePicture(QStringLiteral("IMAGE_DISABLE")).toImage());
        box.SetChecked(true);
        QVERIFY(!box.Checked());
        QCOMPARE(counts.Changed, 0);
        box.setEnabled(true);
        QVERIFY(!box.Checked());
        QCOMPARE(box.PictureLabel()->pixmap().toImage(), ResourcePicture(QStringLiteral("IMAGE_UNCHECK")).toImage());
    }

    void disablingClearsTheCheckSilently()
    {
        TAdaptorCheckBoxControl box;
        box.SetChecked(true);
        QCOMPARE(box.PictureLabel()->pixmap().toImage(), ResourcePicture(QStringLiteral("IMAGE_CHECK")).toImage());
        // Attached after SetChecked(true), which fires OnChanged itself; the count of 0 below is
        // then about disabling alone.
        TCounts counts;
        count(box, counts);
        box.setEnabled(false);
        QVERIFY(!box.Checked());
        QCOMPARE(counts.Changed, 0);
        box.setEnabled(true);
        QVERIFY(!box.Checked());
    }

    // A window disables itself while a report is prepared: its boxes look
    // disabled and keep their state, which comes back with the window.
    void aDisabledParentOnlyGreysTheBox()
    {
        QWidget parent;
        auto *child = new TAdaptorCheckBoxControl(&parent);
        child->SetChecked(true);
        TCounts counts;
        count(*child, counts);
        parent.setEnabled(false);
        QVERIFY(!child->isEnabled());
        QVERIFY(child->Checked());
        QCOMPARE(child->PictureLabel()->pixmap().toImage(), ResourcePicture(QStringLiteral("IMAGE_DISABLE")).toImage());
        QVERIFY(QAccessible::queryAccessibleInterface(child)->state().checked);
        // Nothing toggles it meanwhile.
        QAccessible::queryAccessibleInterface(child)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
        QVERIFY(child->Checked());
        parent.setEnabled(true);
        QVERIFY(child->Checked());
        QCOMPARE(child->PictureLabel()->pixmap().toImage(), ResourcePicture(QStringLiteral("IMAGE_CHECK")).toImage());
        QCOMPARE(counts.Changed, 0);
        QCOMPARE(counts.Click, 0);
        // Its own Enabled still unchecks it, inside a disabled parent too.
        parent.setEnabled(false);
        // The parent has already made isEnabled() false, so Qt sees no change of the effective
        // state and sends no EnabledChange event. The box still has to notice that its own flag
        // was cleared, or it would stay checked while disabled by itself.
        child->setEnabled(false);
        QVERIFY(!child->Checked());
        QVERIFY(!QAccessible::queryAccessibleInterface(child)->state().checked);
        parent.setEnabled(true);
        QVERIFY(!child->Checked());
    }

    // OnChanged means that a value was written, not that it differs: two writes of false to an
    // unchecked box count 2. A handler must not take the event as proof of a new state.
    void writingTheSameValueFiresAgain()
    {
        TAdaptorCheckBoxControl box;
        TCounts counts;
        count(box, counts);
        box.SetChecked(false);
        box.SetChecked(false);
        QCOMPARE(counts.Changed, 2);
        QCOMPARE(counts.Click, 0);
    }

    void captionFiresAndSizesTheControl()
    {
        TAdaptorCheckBoxControl box;
        TCounts counts;
        count(box, counts);
        box.SetCaption(QStringLiteral("№1"));
        QCOMPARE(counts.Changed, 1);
        const int text = box.CaptionLabel()->width();
        // The caption starts at 25, after the 20-pixel picture and a gap of 5, and 5 more pixels
        // follow it, which makes text + 30.
        QCOMPARE(box.width(), text + 30);
        QCOMPARE(box.CaptionLabel()->x(), 25);
        box.setEnabled(false);
        QCOMPARE(box.width(), text + 33);
        QCOMPARE(box.height(), std::max(20, box.CaptionLabel()->height()));
    }

    // The left, right and middle buttons all toggle the box, but the left one alone also fires
    // OnClick.
    void mousePresses_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("onCaption");
        QTest::addColumn<int>("clicks");
        QTest::newRow("left on the picture") << int(Qt::LeftButton) << false << 1;
        QTest::newRow("left on the caption") << int(Qt::LeftButton) << true << 1;
        QTest::newRow("right") << int(Qt::RightButton) << false << 0;
        QTest::newRow("middle") << int(Qt::MiddleButton) << true << 0;
    }
    void mousePresses()
    {
        QFETCH(int, button);
        QFETCH(bool, onCaption);
        TAdaptorCheckBoxControl box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        TCounts counts;
        bool checkedAtClick = false;
        count(box, counts);
        // OnClick must come after the toggle, so the handler notes the state it finds; the check
        // is skipped for the rows without a click, where the note keeps its false.
        box.OnClick = [&](QObject *) {
            ++counts.Click;
            checkedAtClick = box.Checked();
        };
        QWidget *target = onCaption ? static_cast<QWidget *>(box.CaptionLabel()) : box.PictureLabel();
        QTest::mouseClick(target, Qt::MouseButton(button), {}, QPoint(3, 3));
        QVERIFY(box.Checked());
        QCOMPARE(counts.Changed, 1);
        QTEST(counts.Click, "clicks");
        if (counts.Click)
            QVERIFY(checkedAtClick);
        QTest::mouseClick(target, Qt::MouseButton(button), {}, QPoint(3, 3));
        QVERIFY(!box.Checked());
        // Outside the picture and the caption nothing happens.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 1, box.height() - 1));
        // The point pressed is in the last column, text + 29, while the caption ends before text +
        // 25.
        QVERIFY(!box.Checked());
        // Disabled, a press does nothing.
        box.setEnabled(false);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!box.Checked());
    }

    void accessibleAsACheckBox()
    {
        TAdaptorCheckBoxControl box;
        box.SetCaption(QStringLiteral("№3"));
        // Asked for once and used to the end: name and state have to be read from the box at each
        // call, or the checks after the toggle would see the old ones.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::CheckBox);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("№3"));
        QVERIFY(!a->state().checked);
        QVERIFY(a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(box.Checked());
        QVERIFY(a->state().checked);
        // Without a caption, beside a label, it takes the name its owner gives.
        box.SetCaption(QString());
        box.setAccessibleName(QStringLiteral("Перемешать фон"));
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Перемешать фон"));
    }

    // The accessible toggle and Space are clicks: the box toggles, then
    // OnChanged, then OnClick, which is what the window's handlers hear.
    void toggleAndSpaceWorkAsAClick_data()
    {
        QTest::addColumn<bool>("space");
        QTest::newRow("toggle action") << false;
        QTest::newRow("space") << true;
    }
    void toggleAndSpaceWorkAsAClick()
    {
        QFETCH(bool, space);
        TAdaptorCheckBoxControl box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // keyClick hands the key straight to the box, so this is what shows that a user can reach
        // it with Tab.
        QVERIFY(box.focusPolicy() & Qt::TabFocus);
        TCounts counts;
        QStringList order;
        box.OnChanged = [&](QObject *) {
            ++counts.Changed;
            order << QStringLiteral("changed");
        };
        box.OnClick = [&](QObject *) {
            ++counts.Click;
            order << (box.Checked() ? QStringLiteral("click on") : QStringLiteral("click off"));
        };
        const auto toggle = [&] {
            if (space)
                QTest::keyClick(&box, Qt::Key_Space);
            else
                QAccessible::queryAccessibleInterface(&box)->actionInterface()->doAction(
                    QAccessibleActionInterface::toggleAction());
        };
        toggle();
        QVERIFY(box.Checked());
        toggle();
        QVERIFY(!box.Checked());
        QCOMPARE(order, (QStringList{"changed", "click on", "changed", "click off"}));
        box.setEnabled(false);
        toggle();
        QVERIFY(!box.Checked());
        // A disabled box is unchecked anyway, so the count still at 2 is what proves that the
        // third toggle did nothing.
        QCOMPARE(counts.Click, 2);
    }
};

QTEST_MAIN(TestAdaptorCheckBoxControl)
#include "test_adaptor_check_box_control.moc"
