/*
 * Checks which picture a sprite button paints in its various states, when it reports a click, how
 * it is sized, how its transparent colour works and what it tells assistive tools. The pictures
 * are plain colours, so reading one pixel of the rendered button tells which picture was used.
 * Mouse input is simulated by sending enter, leave, press, move and release events straight to the
 * button, in the order a user would cause them. The data functions supply the rows for the test of
 * the same name.
 */
#include "foundation/widgets/sprite_btn.h"

#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QAccessible>
#include <QTest>

#include <memory>

using namespace tlx;

namespace {

// One colour fills the whole picture, so the pixel read back does not depend on where the button
// places it. The default of 40 by 30 also sets the button's size, which the mouse positions in the
// tests rely on.
QPixmap Solid(const QColor &AColor, QSize ASize = QSize(40, 30))
{
    QPixmap p(ASize);
    p.fill(AColor);
    return p;
}

// The four colours differ from one another, so a painted pixel matches one state's picture at
// most.
const QColor kNormal(200, 0, 0);
const QColor kFocused(0, 200, 0);
const QColor kPressed(0, 0, 200);
const QColor kDisabled(90, 90, 90);

// Bits for the optional pictures, where All is 1 + 2 + 4 = 7. The normal picture has no bit
// because the test always sets it.
enum Pictures { OnlyNormal = 0, WithFocused = 1, WithPressed = 2, WithDisabled = 4, All = 7 };

// Renders into a transparent image without the window background, so the result holds what the
// button itself painted. The centre pixel stands for the whole, which works because the pictures
// are of one colour.
QColor Painted(TSpriteButton *b)
{
    QImage img(b->size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    b->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img.pixelColor(b->width() / 2, b->height() / 2);
}

// The event is delivered before the call returns, without moving the real mouse pointer, so the
// hover state can be checked straight away.
void Enter(QWidget *w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w, &e);
}

void Leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestSpriteBtn : public QObject
{
    Q_OBJECT
private slots:
    void accessibleAsAStandardButton_data();
    void accessibleAsAStandardButton();
    void stateToPicture_data();
    void stateToPicture();
    void takesTheSizeOfItsNormalPicture();
    void clickOnlyWhenReleasedOverTheButton_data();
    void clickOnlyWhenReleasedOverTheButton();
    void transparentLeavesOutTheBottomLeftColour_data();
    void transparentLeavesOutTheBottomLeftColour();
};

void TestSpriteBtn::stateToPicture_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("press");
    QTest::addColumn<bool>("moveOutWhileHeld");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QColor>("shown");

    QTest::newRow("idle") << int(All) << false << false << false << false << kNormal;
    QTest::newRow("under the mouse") << int(All) << true << false << false << false << kFocused;
    QTest::newRow("held") << int(All) << true << true << false << false << kPressed;
    // The button is still held, but with the mouse off it neither the pressed nor the focused
    // picture applies.
    QTest::newRow("held, mouse moved off") << int(All) << true << true << true << false << kNormal;
    QTest::newRow("disabled") << int(All) << false << false << false << true << kDisabled;
    // Being disabled outranks both the hover and the press that came before it.
    QTest::newRow("disabled while hovered and held") << int(All) << true << true << false << true << kDisabled;
    QTest::newRow("only normal: hovered") << int(OnlyNormal) << true << false << false << false << kNormal;
    QTest::newRow("only normal: held") << int(OnlyNormal) << true << true << false << false << kNormal;
    QTest::newRow("only normal: disabled") << int(OnlyNormal) << false << false << false << true << kNormal;
    // A missing picture falls back to the normal one, not to the focused one, even though the
    // mouse is over the button.
    QTest::newRow("no pressed picture: held") << int(WithFocused | WithDisabled) << true << true << false << false
                                               << kNormal;
    QTest::newRow("no disabled picture: disabled") << int(WithFocused | WithPressed) << false << false << false << true
                                                    << kNormal;
}

void TestSpriteBtn::stateToPicture()
{
    QFETCH(int, pictures);
    QFETCH(bool, hover);
    QFETCH(bool, press);
    QFETCH(bool, moveOutWhileHeld);
    QFETCH(bool, disabled);
    QFETCH(QColor, shown);

    TSpriteButton b;
    b.SetPictureNormal(Solid(kNormal));
    if (pictures & WithFocused)
        b.SetPictureFocused(Solid(kFocused));
    if (pictures & WithPressed)
        b.SetPicturePressed(Solid(kPressed));
    if (pictures & WithDisabled)
        b.SetPictureDisabled(Solid(kDisabled));
    if (hover)
        Enter(&b);
    if (press)
        QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    // The point (200, 200) lies outside the 40 by 30 button. No leave event is sent, so the move
    // alone has to change the picture.
    if (moveOutWhileHeld)
        QTest::mouseMove(&b, QPoint(200, 200));
    // Disabling comes last because a disabled widget ignores mouse presses, and the row for a held
    // button needs the press to have happened.
    if (disabled)
        b.setEnabled(false);
    QCOMPARE(Painted(&b), shown);
}

void TestSpriteBtn::takesTheSizeOfItsNormalPicture()
{
    TSpriteButton b;
    b.SetPictureNormal(Solid(kNormal, QSize(60, 61)));
    QCOMPARE(b.size(), QSize(60, 61));
    QCOMPARE(b.sizeHint(), QSize(60, 61));
    b.SetPictureFocused(Solid(kFocused, QSize(10, 10))); // other pictures keep the size
    QCOMPARE(b.size(), QSize(60, 61));
    b.SetPictureNormal(QPixmap()); // no picture: the size stays
    QCOMPARE(b.size(), QSize(60, 61));
}

void TestSpriteBtn::clickOnlyWhenReleasedOverTheButton_data()
{
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<int>("clicks");

    QTest::newRow("released over it") << QPoint(10, 10) << false << 1;
    QTest::newRow("released elsewhere") << QPoint(300, 10) << false << 0;
    QTest::newRow("disabled") << QPoint(10, 10) << true << 0;
}

void TestSpriteBtn::clickOnlyWhenReleasedOverTheButton()
{
    QFETCH(QPoint, releaseAt);
    QFETCH(bool, disabled);
    QFETCH(int, clicks);

    TSpriteButton b;
    b.SetPictureNormal(Solid(kNormal));
    b.SetPicturePressed(Solid(kPressed));
    b.SetPictureFocused(Solid(kFocused));
    b.setEnabled(!disabled);
    int clicked = 0;
    QObject *sender = nullptr;
    // The sender is kept so that the test can check that the handler receives the button itself.
    b.OnClick = [&](QObject *s) { ++clicked; sender = s; };
    int downs = 0;
    b.OnMouseDown = [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
        ++downs;
        // A failed comparison here returns from the handler only, but the test is still marked as
        // failed.
        QCOMPARE(QPoint(X, Y), QPoint(10, 10));
    };

    Enter(&b);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
    // The button is 40 wide, so a release at x = 300 takes this path and the button first sees the
    // mouse move away and leave. A release at x = 10 skips it.
    if (releaseAt.x() > b.width()) {
        QTest::mouseMove(&b, releaseAt);
        Leave(&b);
    }
    QTest::mouseRelease(&b, Qt::LeftButton, {}, releaseAt);
    QCOMPARE(clicked, clicks);
    if (clicks)
        QCOMPARE(sender, &b);
    if (!disabled)
        QCOMPARE(downs, 1);
    // Never left held: back over the button it shows the hover picture.
    if (!disabled) {
        // The colour expected is the focused one, since a press that was still remembered would
        // show the pressed picture instead.
        Enter(&b);
        QCOMPARE(Painted(&b), kFocused);
    }
}

void TestSpriteBtn::transparentLeavesOutTheBottomLeftColour_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<int>("cornerAlpha");
    QTest::newRow("transparent") << true << 0;
    QTest::newRow("opaque") << false << 255;
}

// The bottom left pixel (0, 19) is fuchsia, so with transparency on the whole ground drops out.
// The pixel (1, 1) is ground and ends with alpha 0, or 255 when opaque, while (10, 10) lies in the
// square that covers 5 to 14 and stays red in both cases.
void TestSpriteBtn::transparentLeavesOutTheBottomLeftColour()
{
    QFETCH(bool, transparent);
    QFETCH(int, cornerAlpha);
    // A red square on a fuchsia ground, as such pictures are drawn.
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    {
        // The inner block ends the painter before the image is turned into a pixmap, so the
        // drawing is finished by then.
        QPainter p(&picture);
        p.fillRect(5, 5, 10, 10, kNormal);
    }
    TSpriteButton b;
    b.SetPictureNormal(QPixmap::fromImage(picture));
    b.SetTransparent(transparent);
    QImage img(b.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    b.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(img.pixelColor(1, 1).alpha(), cornerAlpha);
    QCOMPARE(img.pixelColor(10, 10), kNormal);
}

void TestSpriteBtn::accessibleAsAStandardButton_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("clicks");
    // With both texts set, the caption is the name and the hint is passed over. The next row shows
    // the hint taking its place when the caption is empty.
    QTest::newRow("caption") << "Start" << "Starts the game" << true << "Start" << 1;
    QTest::newRow("picture only: its hint") << "" << "Pause" << true << "Pause" << 1;
    QTest::newRow("disabled: no press") << "Stop" << "" << false << "Stop" << 0;
}

void TestSpriteBtn::accessibleAsAStandardButton()
{
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    QWidget window;
    // The window is the parent and deletes the button, so the test does not.
    auto *button = new TSpriteButton(&window);
    button->SetCaption(caption);
    button->setToolTip(hint);
    button->setEnabled(enabled);
    int pressed = 0;
    button->OnClick = [&pressed](QObject *) { ++pressed; };
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
    // Stops the test here if there is no interface, before the pointer is used.
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Button);
    QFETCH(QString, name);
    QCOMPARE(a->text(QAccessible::Name), name);
    QAccessibleActionInterface *actions = a->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()), enabled);
    // The action is also invoked on the disabled button, which does not list it, and the count
    // must then stay at 0.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QFETCH(int, clicks);
    QCOMPARE(pressed, clicks);
}

QTEST_MAIN(TestSpriteBtn)
#include "test_sprite_btn.moc"
