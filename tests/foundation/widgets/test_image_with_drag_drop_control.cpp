/*
 * Checks the image that can be dragged and the drag objects it creates. A press followed by a far
 * enough move makes the image ask its owner's handler, prepare a drag object with name and colour,
 * and pass it to ExecuteDrag. Most of the tests replace that last step with a recorder, because a
 * real drag would enter Qt's own loop. The rest work on the drag objects directly: team colours,
 * the cached picture, the event at the end and the way back from mime data.
 */
#include "foundation/widgets/image_with_drag_drop_control.h"

#include <QImage>
#include <QMimeData>
#include <QTest>

#include <vector>

using namespace tlx;

namespace {

// Holds copies of what the drag object reported while ExecuteDrag ran, so the tests need not keep
// the object itself.
struct TStartedDrag
{
    QString PlayerName;
    QColor Colour;
    QColor PictureColour;
    QWidget *Sender = nullptr;
    bool AlwaysShown = false;
};

// Records the drags it would run instead of entering Qt's drag loop.
class TTestImage : public TImageWithDragDrop
{
public:
    std::vector<TStartedDrag> Drags;

protected:
    // Called by the image while a drag is under way, so Dragging() must already be true here. The
    // picture is sampled at 2, 2, which lies in the plain margin left of the name.
    void ExecuteDrag(TTLXDragObjectTable *ADragObject) override
    {
        QVERIFY(Dragging());
        QVERIFY(qobject_cast<TTLXDragObjectPanel *>(ADragObject));
        Drags.push_back({ADragObject->PlayerName(), ADragObject->ColorDrop(),
                         ADragObject->GetDragImages().toImage().pixelColor(2, 2), ADragObject->SenderControl(),
                         ADragObject->AlwaysShowDragImages()});
    }
};

// Far enough from the edges that the 16 pixel moves of the threshold rows end between 24 and 56,
// inside the 100 by 100 image.
const QPoint kPress(40, 40);

} // namespace

class TestImageWithDragDropControl : public QObject
{
    Q_OBJECT
private slots:
    void dragThreshold_data();
    void dragThreshold();
    void allowEventRefusesOrRecolours();
    void noDragWithoutTheLeftButtonHeld();
    void ownersMouseHandlersRunAfterTheImage();
    void dragColourByTeam_data();
    void dragColourByTeam();
    void dragPictureIsMadeOnce();
    void endOfDragIsReported();
    void dropTargetFindsTheDragObject();
};

void TestImageWithDragDropControl::dragThreshold_data()
{
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<bool>("starts");

    // The distance counts for each axis alone: 15 pixels both ways is about 21 in a straight line
    // and still starts nothing, while 16 on one axis is enough in either direction.
    QTest::newRow("15 px right: no") << QPoint(15, 0) << false;
    QTest::newRow("16 px right: yes") << QPoint(16, 0) << true;
    QTest::newRow("15 px left: no") << QPoint(-15, 0) << false;
    QTest::newRow("16 px left: yes") << QPoint(-16, 0) << true;
    QTest::newRow("15 px down: no") << QPoint(0, 15) << false;
    QTest::newRow("16 px up: yes") << QPoint(0, -16) << true;
    QTest::newRow("15 px both ways: no") << QPoint(15, 15) << false;
    QTest::newRow("16 px down, 3 right: yes") << QPoint(3, 16) << true;
}

void TestImageWithDragDropControl::dragThreshold()
{
    QFETCH(QPoint, moved);
    QFETCH(bool, starts);
    TTestImage image;
    image.resize(100, 100);
    image.SetPlayerID(7);
    QTest::mousePress(&image, Qt::LeftButton, {}, kPress);
    QTest::mouseMove(&image, kPress + moved);
    QCOMPARE(image.Drags.size(), size_t(starts ? 1 : 0));
    if (starts) {
        // No owner's handler is set here, so the drag starts unasked and carries "ID" followed by
        // the player ID.
        QCOMPARE(image.Drags[0].PlayerName, QStringLiteral("ID7"));
        QCOMPARE(image.Drags[0].Sender, &image);
        QVERIFY(image.Drags[0].AlwaysShown);
    }
    // Holds in both cases: either no drag began, or it was over when ExecuteDrag returned.
    QVERIFY(!image.Dragging());
}

void TestImageWithDragDropControl::allowEventRefusesOrRecolours()
{
    TTestImage image;
    image.resize(100, 100);
    image.SetPlayerID(12);
    int asked = 0;
    bool allow = false;
    image.OnAllowedDragDropEvent = [&](QObject *Sender, const int APlayerID, QColor &AColorPanel) {
        ++asked;
        // The checks sit in an inner lambda because a failing QCOMPARE runs a bare return, which
        // would not compile in a handler that returns bool.
        [&] {
            QCOMPARE(Sender, &image);
            QCOMPARE(APlayerID, 12);
        }();
        // The colour is passed by reference; what the handler writes here must show up in both the
        // drag object and its picture.
        AColorPanel = QColor(103, 152, 184);
        return allow;
    };
    QTest::mousePress(&image, Qt::LeftButton, {}, kPress);
    QTest::mouseMove(&image, kPress + QPoint(5, 0)); // within the threshold: not asked
    QCOMPARE(asked, 0);
    QTest::mouseMove(&image, kPress + QPoint(20, 0));
    QTest::mouseMove(&image, kPress + QPoint(22, 0));
    QTest::mouseMove(&image, kPress + QPoint(24, 0));
    QCOMPARE(asked, 3); // asked again at every move while the button stays down
    QVERIFY(image.Drags.empty());

    // The button is still down from the first press, so the refusals must not have used it up: the
    // fourth question starts the drag.
    allow = true;
    QTest::mouseMove(&image, kPress + QPoint(26, 0));
    QCOMPARE(asked, 4);
    QCOMPARE(image.Drags.size(), size_t(1));
    QCOMPARE(image.Drags[0].Colour, QColor(103, 152, 184));
    QCOMPARE(image.Drags[0].PictureColour, QColor(103, 152, 184));
}

void TestImageWithDragDropControl::noDragWithoutTheLeftButtonHeld()
{
    TTestImage image;
    image.resize(100, 100);
    QTest::mousePress(&image, Qt::RightButton, {}, kPress);
    QTest::mouseMove(&image, kPress + QPoint(30, 0));
    QVERIFY(image.Drags.empty());
    // Releases the right button so that the second half begins with no button held.
    QTest::mouseRelease(&image, Qt::RightButton, {}, kPress + QPoint(30, 0));

    // Press and release without a move must end the readiness to drag, so the later move of 30
    // pixels both ways starts nothing.
    QTest::mousePress(&image, Qt::LeftButton, {}, kPress);
    QTest::mouseRelease(&image, Qt::LeftButton, {}, kPress);
    QTest::mouseMove(&image, kPress + QPoint(30, 30));
    QVERIFY(image.Drags.empty());
}

void TestImageWithDragDropControl::ownersMouseHandlersRunAfterTheImage()
{
    TTestImage image;
    image.resize(100, 100);
    QStringList calls;
    image.OnMouseDownEvent = [&](QObject *, Qt::MouseButton B, Qt::KeyboardModifiers, int X, int Y) {
        calls << QStringLiteral("down %1 %2,%3").arg(int(B)).arg(X).arg(Y);
    };
    image.OnMouseMoveEvent = [&](QObject *, Qt::KeyboardModifiers, int X, int Y) {
        // The number of drags is written down with the move. "drags 1" shows that the image had
        // already run its drag when the owner's handler was called.
        calls << QStringLiteral("move %1,%2 drags %3").arg(X).arg(Y).arg(image.Drags.size());
    };
    image.OnMouseUpEvent = [&](QObject *, Qt::MouseButton B, Qt::KeyboardModifiers, int X, int Y) {
        calls << QStringLiteral("up %1 %2,%3").arg(int(B)).arg(X).arg(Y);
    };
    QTest::mousePress(&image, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&image, QPoint(30, 10));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(30, 10));
    QCOMPARE(calls, QStringList({QStringLiteral("down 1 10,10"), QStringLiteral("move 30,10 drags 1"),
                                 QStringLiteral("up 1 30,10")}));
}

void TestImageWithDragDropControl::dragColourByTeam_data()
{
    QTest::addColumn<int>("team");
    QTest::addColumn<QColor>("colour");

    // The last row has no team, so it expects the colour given to PrepareDragInfo beforehand.
    QTest::newRow("red") << int(CtRed) << QColor(244, 66, 54);
    QTest::newRow("blue") << int(CtBlue) << QColor(103, 152, 184);
    QTest::newRow("yellow") << int(CtYellow) << QColor(230, 198, 38);
    QTest::newRow("green") << int(CtGreen) << QColor(37, 203, 127);
    QTest::newRow("no team: the given colour") << int(CtNone) << QColor(10, 20, 30);
}

void TestImageWithDragDropControl::dragColourByTeam()
{
    QFETCH(int, team);
    QFETCH(QColor, colour);
    QWidget sender;
    TTLXDragObjectTable object(&sender);
    QCOMPARE(object.ColorDrop(), QColor(Qt::white));
    // The overload with a colour leaves the command type at CtNone. Its colour stays in place when
    // the second call passes CtNone, and is replaced when that call names a team.
    object.PrepareDragInfo(QStringLiteral("Player"), QColor(10, 20, 30));
    QCOMPARE(object.CommandType(), CtNone);
    object.PrepareDragInfo(QStringLiteral("Player"), TTLXCommandType(team));
    QCOMPARE(object.ColorDrop(), colour);
    QCOMPARE(object.GetDragImages().toImage().pixelColor(2, 2), colour);
}

void TestImageWithDragDropControl::dragPictureIsMadeOnce()
{
    QWidget sender;
    TTLXDragObjectTable object(&sender);
    object.PrepareDragInfo(QStringLiteral("Sniper"), CtGreen);
    const QPixmap first = object.GetDragImages();
    // Measured with the 12 point application font the picture is expected to use. A name 50 pixels
    // wide and 18 high would give a picture of 80 by 33.
    QFont font = QApplication::font();
    font.setPointSize(12);
    const QFontMetrics fm(font);
    QCOMPARE(first.size(), QSize(fm.horizontalAdvance(QStringLiteral("Sniper")) + 30, fm.height() + 15));
    // The name is written in white from 18, 5.
    const QImage img = first.toImage();
    bool white = false;
    for (int y = 5; y < img.height() && !white; ++y)
        for (int x = 18; x < img.width() && !white; ++x)
            white = img.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(white);
    // Column 17 lies just left of the name, so it must show the plain team colour from top to
    // bottom.
    for (int y = 0; y < img.height(); ++y)
        QCOMPARE(img.pixelColor(17, y), QColor(37, 203, 127));

    // Equal cache keys mean the same pixmap: once made, the picture is not drawn again, even for
    // another name and team.
    object.PrepareDragInfo(QStringLiteral("A much longer name"), CtRed);
    QCOMPARE(object.GetDragImages().cacheKey(), first.cacheKey());
}

void TestImageWithDragDropControl::endOfDragIsReported()
{
    QWidget sender;
    int done = 0;
    QObject *from = nullptr;
    {
        // Created on the heap so that the test chooses the moment of deletion, which is what fires
        // the event.
        auto *object = new TTLXDragObjectPanel(&sender);
        object->OnDragDropDoneEvent = [&](QObject *Sender, const QPoint &) {
            ++done;
            from = Sender;
        };
        QCOMPARE(object->SenderControl(), &sender);
        delete object;
        QCOMPARE(from, object);
    }
    QCOMPARE(done, 1);
    delete new TTLXDragObjectPanel(&sender); // unbound: nothing to fire

    // A real drag through the image ends with the event too.
    TImageWithDragDrop image;
    // This is the plain class, not the recording one, so ExecuteDrag does its real work.
    image.resize(100, 100);
    QTest::mousePress(&image, Qt::LeftButton, {}, kPress);
    QTest::mouseMove(&image, kPress + QPoint(40, 0));
    QVERIFY(!image.Dragging());
    QTest::mouseMove(&image, kPress + QPoint(60, 0)); // the drag ended: no second one
}

void TestImageWithDragDropControl::dropTargetFindsTheDragObject()
{
    QWidget sender;
    TTLXDragObjectPanel object(&sender);
    object.PrepareDragInfo(QStringLiteral("ID3"), QColor(1, 2, 3));
    // CreateMimeData hands over ownership, hence the smart pointer.
    std::unique_ptr<QMimeData> ours(object.CreateMimeData());
    QCOMPARE(TTLXDragObjectTable::FromMimeData(ours.get()), &object);
    // Carries the same text as the drag object's name, to show that the text alone does not make a
    // match.
    QMimeData foreign;
    foreign.setText(QStringLiteral("ID3"));
    QCOMPARE(TTLXDragObjectTable::FromMimeData(&foreign), nullptr);
    QCOMPARE(TTLXDragObjectTable::FromMimeData(nullptr), nullptr);
}

QTEST_MAIN(TestImageWithDragDropControl)
#include "test_image_with_drag_drop_control.moc"
