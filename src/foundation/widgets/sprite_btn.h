#pragma once
// The image button of the program's windows: one picture per state (idle,
// under the mouse, held, disabled) and an optional caption drawn over it.
// A state without a picture of its own shows the idle picture. The button
// takes the size of its idle picture. GUI thread only.

#include "foundation/widgets/control_events.h"

#include <QPixmap>
#include <QWidget>

namespace tlx {

class TSpriteButton : public QWidget
{
    Q_OBJECT
public:
    explicit TSpriteButton(QWidget *AOwner = nullptr);

    QPixmap PictureNormal() const { return FPictureNormal; }
    void SetPictureNormal(const QPixmap &APicture);
    QPixmap PictureFocused() const { return FPictureFocused; }
    void SetPictureFocused(const QPixmap &APicture) { FPictureFocused = APicture; }
    QPixmap PicturePressed() const { return FPicturePressed; }
    void SetPicturePressed(const QPixmap &APicture) { FPicturePressed = APicture; }
    QPixmap PictureDisabled() const { return FPictureDisabled; }
    void SetPictureDisabled(const QPixmap &APicture) { FPictureDisabled = APicture; }

    // Transparent pictures leave out their transparent colour, the colour
    // of their bottom-left pixel (pictures with an alpha channel use it).
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &ACaption);

    QSize sizeHint() const override;

    // Fired by a left-button release over the button that was pressed on it,
    // and by Click (the accessibility press action): only when enabled.
    TNotifyEvent OnClick;
    void Click();
    TMouseEvent OnMouseDown;

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void Changed();
    const QPixmap &ChoosePicture();

    QPixmap FPictureNormal;
    QPixmap FPictureFocused;
    QPixmap FPicturePressed;
    QPixmap FPictureDisabled;
    QString FCaption;
    bool FPressed = false;
    bool FFocused = false;
    bool FDrawing = false;
    bool FTransparent = false;
};

} // namespace tlx
