/*
 * Draws and drives a check box made of two child labels, a picture and a caption. Mouse presses
 * arrive through an event filter on both labels, Space and the accessible toggle through Click();
 * these paths flip fChecked and then call UpdateView, which picks the picture, lays out the
 * labels, fixes the control's size and, on request, fires OnChanged. The pictures come from the
 * compiled-in Qt resources by way of ResourcePicture. The first box made installs the
 * accessibility factory that presents boxes to screen readers.
 */
#include "ui/widgets/adaptor_check_box_control.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QSvgRenderer>

// Outside the namespace: the resource initialiser of a static library must
// be called by name before its first look-up.
static void InitUiWidgetsResources() { Q_INIT_RESOURCE(ui_widgets); }

namespace tlx {

// Tries the bitmap folder with the name in upper case, then the image folder with the name as
// given: "image_check" is looked up as ":/bitmaps/IMAGE_CHECK", then as ":/images/image_check".
QPixmap ResourcePicture(const QString &AName, QSize ASize)
{
    // A function-local static runs its initialiser once, so the resources are registered on the
    // first call and before the first look-up below.
    static const bool initialised = [] {
        InitUiWidgetsResources();
        return true;
    }();
    Q_UNUSED(initialised);
    QString path = QStringLiteral(":/bitmaps/") + AName.toUpper();
    if (!QFile::exists(path))
        path = QStringLiteral(":/images/") + AName;
    if (!QFile::exists(path))
        return {};
    QSvgRenderer svg(path);
    // A file that is not an SVG is loaded as an ordinary bitmap at its stored size; ASize has no
    // effect on it.
    if (!svg.isValid())
        return QPixmap(path);
    const QSize size = ASize.isEmpty() ? svg.defaultSize() : ASize;
    QPixmap picture(size);
    // A new pixmap has undefined content, so it is cleared before the SVG is drawn over it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    svg.render(&painter);
    return picture;
}

namespace {

constexpr int kGap = 5;

// The state picture as drawn: a disabled label would grey it out, and the
// disabled state has a picture of its own.
class TPictureLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Drawn unscaled from the corner; UpdateView resizes the label to the picture, so the two
        // match.
        painter.drawPixmap(0, 0, pixmap());
    }
};

// Reads the box's state when asked and keeps no copy. The cast in box() holds because
// AccessibleFactory creates this only for the matching class name.
class TAccessibleAdaptorCheckBox : public QAccessibleWidget
{
public:
    explicit TAccessibleAdaptorCheckBox(TAdaptorCheckBoxControl *ABox)
        : QAccessibleWidget(ABox, QAccessible::CheckBox)
    {
        addControllingSignal(QStringLiteral("destroyed()"));
    }
    TAdaptorCheckBoxControl *box() const { return static_cast<TAdaptorCheckBoxControl *>(widget()); }
    QString text(QAccessible::Text AText) const override
    {
        // A box without a caption stands beside its label: the owner names it.
        if (AText == QAccessible::Name)
            return box()->Caption().isEmpty() ? box()->accessibleName() : box()->Caption();
        return QAccessibleWidget::text(AText);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // Checked() rather than the stored flag, so a box that is disabled itself is reported as
        // unchecked.
        s.checked = box()->Checked();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString &AName) override
    {
        if (AName == toggleAction())
            box()->Click();
    }
};

// The name compared includes the namespace, as Qt's meta object reports it; renaming or moving the
// class means changing this string too. Returning null lets Qt go on to its other factories.
QAccessibleInterface *AccessibleFactory(const QString &AClassName, QObject *AObject)
{
    if (AClassName == QLatin1StringView("tlx::TAdaptorCheckBoxControl") && AObject && AObject->isWidgetType())
        return new TAccessibleAdaptorCheckBox(static_cast<TAdaptorCheckBoxControl *>(AObject));
    return nullptr;
}

} // namespace

TAdaptorCheckBoxControl::TAdaptorCheckBoxControl(QWidget *AOwner)
    : QWidget(AOwner)
    , fCaption(QStringLiteral("Adaptor Name"))
{
    // Installed once for the process, however many boxes are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(AccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    resize(75, 50);
    // Space toggles it as a click does.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(51, 49, 50));
    // This sends a change event while both labels are still null; changeEvent passes only
    // EnabledChange on to UpdateView, so nothing touches them yet.
    setPalette(pal);

    fImage = new TPictureLabel(this);
    fImage->setObjectName(QStringLiteral("fImage"));
    fImage->setGeometry(0, 0, 45, 45);
    fImage->setAttribute(Qt::WA_TranslucentBackground);
    fImage->installEventFilter(this);

    fLabel = new QLabel(fCaption, this);
    fLabel->setObjectName(QStringLiteral("fLabel"));
    QFont font(QStringLiteral("Gotham Pro Medium"));
    font.setPointSize(12);
    fLabel->setFont(font);
    QPalette labelPal = fLabel->palette();
    // The caption keeps the same grey when disabled; only the picture shows that state.
    labelPal.setColor(QPalette::WindowText, QColor(192, 192, 192));
    labelPal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(192, 192, 192));
    fLabel->setPalette(labelPal);
    fLabel->installEventFilter(this);
    fFont = fLabel->font();

    // Must come before UpdateView, which takes the layout from the picture's size.
    LoadBitmaps();
    UpdateView(true);
}

TAdaptorCheckBoxControl::~TAdaptorCheckBoxControl() = default;

void TAdaptorCheckBoxControl::LoadBitmaps()
{
    fBitmap_Check = ResourcePicture(QStringLiteral("image_check"));
    fBitmap_Uncheck = ResourcePicture(QStringLiteral("image_uncheck"));
    fBitmap_Disable = ResourcePicture(QStringLiteral("image_disable"));
}

// Qt sets this attribute when the widget itself is disabled, not when a parent is; isEnabled() is
// false in both cases.
bool TAdaptorCheckBoxControl::OwnEnabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

void TAdaptorCheckBoxControl::SetChecked(bool AValue)
{
    // Under a disabled parent the value is still stored. The disabled picture stays until the
    // parent is enabled again, when changeEvent redraws with the new value.
    if (!OwnEnabled())
        return;
    fChecked = AValue;
    UpdateView(true);
}

void TAdaptorCheckBoxControl::SetCaption(const QString &ACaption)
{
    fCaption = ACaption;
    fLabel->setText(ACaption);
    UpdateView(true);
}

void TAdaptorCheckBoxControl::SetFont(const QFont &AFont)
{
    fLabel->setFont(AFont);
    fFont = AFont;
    UpdateView(true);
}

void TAdaptorCheckBoxControl::changeEvent(QEvent *AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() != QEvent::EnabledChange)
        return;
    // Only the box's own Enabled clears the check: a window that disables
    // itself (while a report is prepared) greys the box and leaves its state.
    if (!OwnEnabled())
        fChecked = false;
    // No OnChanged here, even when the check was just cleared.
    UpdateView(false);
}

void TAdaptorCheckBoxControl::Click()
{
    // Unlike SetChecked, this also refuses while a parent is disabled.
    if (!isEnabled())
        return;
    fChecked = !fChecked;
    UpdateView(true);
    if (OnClick)
        OnClick(this);
}

void TAdaptorCheckBoxControl::keyPressEvent(QKeyEvent *AEvent)
{
    // Auto-repeat is left out so that holding Space toggles once instead of flickering.
    if (AEvent->key() == Qt::Key_Space && !AEvent->isAutoRepeat()) {
        Click();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

// Paints only the focus frame; the labels paint themselves.
void TAdaptorCheckBoxControl::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// The one place where state becomes visible; call it after a change to the check, caption, font or
// enabled state.
void TAdaptorCheckBoxControl::UpdateView(bool ANotify)
{
    const QPixmap &picture = !isEnabled() ? fBitmap_Disable : (fChecked ? fBitmap_Check : fBitmap_Uncheck);
    fImage->setPixmap(picture);
    fImage->resize(picture.size());
    fLabel->adjustSize();
    fLabel->move(fImage->x() + fImage->width() + kGap, 0);
    // right() is the last pixel inside the label, hence the + 1. With a picture 45 wide and a
    // caption 100 wide, the label starts at 50, right() is 149 and the control becomes 155 wide.
    setFixedSize(fLabel->geometry().right() + 1 + kGap, std::max(fImage->height(), fLabel->height()));
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // In this event the flags name what changed, not the new value, so checked is true for an
        // unchecking as well.
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    if (ANotify && OnChanged)
        OnChanged(this);
}

bool TAdaptorCheckBoxControl::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched != fImage && AWatched != fLabel)
        return QWidget::eventFilter(AWatched, AEvent);
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a quick pair as a double click; handling both makes two fast
    // presses toggle twice.
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(AEvent);
        if (isEnabled()) {
            fChecked = !fChecked;
            UpdateView(true);
        }
        fLeftPressed = mouse->button() == Qt::LeftButton;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(AEvent);
        auto *child = static_cast<QWidget *>(AWatched);
        // OnClick needs the left button pressed and released over the same label. Dragging off
        // before the release drops OnClick, but the toggle made by the press stays.
        const bool click = fLeftPressed && mouse->button() == Qt::LeftButton && child->rect().contains(mouse->position().toPoint());
        fLeftPressed = false;
        if (click && OnClick)
            OnClick(this);
        return true;
    }
    default:
        return QWidget::eventFilter(AWatched, AEvent);
    }
}

} // namespace tlx
