/*
 * Draws a button from up to four pictures and an optional caption, and reports clicks through
 * callbacks. The mouse and enable handlers keep two flags, hover and held, and ask for a repaint
 * through Changed; painting turns the flags into a picture with ChoosePicture. A click comes from
 * releasing the left button over the widget or from Click, which the accessible interface also
 * uses.
 */
#include "foundation/widgets/sprite_btn.h"

#include <QAccessibleWidget>
#include <QBitmap>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tlx {

namespace {
// Pixels kept free at the left and the right of the caption.
constexpr int kCaptionMargin = 14;

bool HasSize(const QPixmap &APicture) { return APicture.width() > 0 && APicture.height() > 0; }
} // namespace

namespace {

// A screen reader, or a check driving the window from outside, finds the
// button by its caption (a picture-only button by its hint) and presses it
// as it would a standard button.
class TSpriteButtonAccessible : public QAccessibleWidget
{
public:
    explicit TSpriteButtonAccessible(TSpriteButton *AButton) : QAccessibleWidget(AButton, QAccessible::Button) {}

    QString text(QAccessible::Text AText) const override
    {
        auto *b = static_cast<TSpriteButton *>(widget());
        if (AText == QAccessible::Name) {
            // An explicitly set accessible name wins, then the caption, then the hint.
            if (!b->accessibleName().isEmpty())
                return b->accessibleName();
            return b->Caption().isEmpty() ? b->toolTip() : b->Caption();
        }
        // The hint is a description only beside a caption; without one it may already serve as the
        // name and would be read out twice.
        if (AText == QAccessible::Description && !b->Caption().isEmpty())
            return b->toolTip();
        return QAccessibleWidget::text(AText);
    }
    QStringList actionNames() const override
    {
        // A disabled button offers no press action, in line with Click, which ignores it.
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString &AAction) override
    {
        if (AAction == pressAction())
            static_cast<TSpriteButton *>(widget())->Click();
    }
};

QAccessibleInterface *SpriteButtonAccessibleFactory(const QString &AClassName, QObject *AObject)
{
    // Qt asks with the class name including its namespace, so renaming or moving the class means
    // changing this string too.
    if (AClassName == QLatin1String("tlx::TSpriteButton") && AObject && AObject->isWidgetType())
        return new TSpriteButtonAccessible(static_cast<TSpriteButton *>(AObject));
    return nullptr;
}

} // namespace

TSpriteButton::TSpriteButton(QWidget *AOwner) : QWidget(AOwner)
{
    // A static local, so the factory is installed once, with the first button made, however many
    // follow.
    static const bool installed = [] {
        QAccessible::installFactory(SpriteButtonAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void TSpriteButton::Click()
{
    if (isEnabled() && OnClick)
        OnClick(this);
}

void TSpriteButton::Changed()
{
    // A state change made while painting must not ask for another paint.
    if (!FDrawing)
        update();
}

void TSpriteButton::SetPictureNormal(const QPixmap &APicture)
{
    FPictureNormal = APicture;
    // The widget takes the size of its normal picture; an empty picture leaves the size as it is.
    if (HasSize(APicture)) {
        resize(APicture.size());
        updateGeometry();
    }
    Changed();
}

void TSpriteButton::SetTransparent(bool AValue)
{
    if (FTransparent == AValue)
        return;
    FTransparent = AValue;
    Changed();
}

void TSpriteButton::SetCaption(const QString &ACaption)
{
    FCaption = ACaption;
    Changed();
}

QSize TSpriteButton::sizeHint() const
{
    return HasSize(FPictureNormal) ? FPictureNormal.size() : QWidget::sizeHint();
}

const QPixmap &TSpriteButton::ChoosePicture()
{
    const QPixmap *chosen = &FPictureNormal;
    if (!isEnabled()) {
        // A disabled button forgets hover and press, so neither shows when it is enabled again.
        FFocused = false;
        FPressed = false;
        chosen = &FPictureDisabled;
    } else if (FPressed && FFocused) {
        chosen = &FPicturePressed;
    } else if (FFocused) {
        chosen = &FPictureFocused;
    }
    // A missing state picture falls back to the normal one, not to a neighbouring state: held down
    // without a pressed picture, the button shows the normal picture even if a hover picture
    // exists.
    if (chosen != &FPictureNormal && !HasSize(*chosen))
        chosen = &FPictureNormal;
    return *chosen;
}

void TSpriteButton::paintEvent(QPaintEvent *)
{
    if (FDrawing)
        return;
    FDrawing = true;
    QPainter painter(this);
    const QPixmap &picture = ChoosePicture();
    if (!picture.isNull()) {
        if (FTransparent && !picture.hasAlphaChannel()) {
            const QImage image = picture.toImage();
            // The bottom left pixel gives the transparent colour, and all pixels of exactly that
            // colour vanish, also inside the picture. Pictures with an alpha channel are drawn as
            // they are.
            const QColor key = image.pixelColor(0, image.height() - 1);
            QPixmap masked = picture;
            masked.setMask(picture.createMaskFromColor(key, Qt::MaskInColor));
            painter.drawPixmap(0, 0, masked);
        } else {
            painter.drawPixmap(0, 0, picture);
        }
    }
    if (!FCaption.isEmpty()) {
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::ButtonText));
        // A button 200 wide leaves 172 for the text; one narrower than both margins gives 0 rather
        // than a negative width.
        const int width = std::max(0, this->width() - 2 * kCaptionMargin);
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        const QRect measured = painter.fontMetrics().boundingRect(QRect(0, 0, width, 100000), flags, FCaption);
        // Centres the wrapped block: height 40 and text 16 give 12. Text of 60 gives -10 and is
        // cut evenly at top and bottom.
        const int top = (height() - measured.height()) / 2;
        painter.drawText(QRect(kCaptionMargin, top, width, measured.height()), flags, FCaption);
    }
    FDrawing = false;
}

void TSpriteButton::enterEvent(QEnterEvent *e)
{
    if (isEnabled()) {
        FFocused = true;
        Changed();
    }
    QWidget::enterEvent(e);
}

void TSpriteButton::leaveEvent(QEvent *e)
{
    if (isEnabled()) {
        FFocused = false;
        Changed();
    }
    QWidget::leaveEvent(e);
}

void TSpriteButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && isEnabled()) {
        FPressed = true;
        FFocused = true;
        Changed();
    }
    // Called for whichever button was pressed, while only the left one changes the picture.
    if (OnMouseDown) {
        const QPoint p = e->position().toPoint();
        OnMouseDown(this, e->button(), e->modifiers(), p.x(), p.y());
    }
    e->accept();
}

void TSpriteButton::mouseMoveEvent(QMouseEvent *e)
{
    // The button keeps the mouse while it is held; hover follows the
    // pointer so that the held picture shows only over the button.
    if (FPressed) {
        const bool inside = rect().contains(e->position().toPoint());
        if (inside != FFocused) {
            FFocused = inside;
            Changed();
        }
    }
    QWidget::mouseMoveEvent(e);
}

void TSpriteButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (!isEnabled())
        return;
    // Kept because the flag is cleared before OnClick runs, so the handler finds the button
    // released. A click needs both the press and the release on the button; dragging off it
    // cancels.
    const bool wasPressed = FPressed;
    if (e->button() == Qt::LeftButton) {
        FPressed = false;
        FFocused = rect().contains(e->position().toPoint());
        Changed();
        if (wasPressed && FFocused && OnClick)
            OnClick(this);
    }
    e->accept();
}

void TSpriteButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange) {
        // Disabling a held button drops the press, so the later release makes no click.
        if (!isEnabled()) {
            FPressed = false;
            FFocused = false;
        }
        Changed();
    }
    QWidget::changeEvent(e);
}

} // namespace tlx
