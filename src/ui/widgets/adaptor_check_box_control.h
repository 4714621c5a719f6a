#pragma once
// The program's image check box: a picture that shows checked (a green
// dot), unchecked (a red dot) or disabled (a grey disc) with a caption
// beside it; the control sizes itself to the two. A press of any mouse
// button on the picture or the caption toggles it; a control disabled
// itself is never checked (inside a disabled parent it only looks
// disabled). Space and the accessible toggle action work as a left click.
// Accessible as a check box with its caption as name (without a caption,
// the accessible name its owner gives it).
// GUI thread only.

#include "foundation/widgets/control_events.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace tlx {

// A picture of the operator interface's resources ("IMAGE_CHECK", "warning",
// "button_save", ...), the bitmap names looked up without regard to case;
// an SVG is drawn at ASize, or at its own size when ASize is empty. A null
// pixmap when there is none.
QPixmap ResourcePicture(const QString &AName, QSize ASize = QSize());

class TAdaptorCheckBoxControl : public QWidget
{
    Q_OBJECT
public:
    explicit TAdaptorCheckBoxControl(QWidget *AOwner = nullptr);
    ~TAdaptorCheckBoxControl() override;

    // False while the box itself is disabled. (Disabled inside a window
    // that is disabled already, Qt tells the box nothing: its check is
    // cleared at the next change of its Enabled that Qt reports.)
    bool Checked() const { return fChecked && OwnEnabled(); }
    // Ignored while the box itself is disabled; otherwise stored and OnChanged fires, even for
    // the value it already had.
    void SetChecked(bool AValue);
    QString Caption() const { return fCaption; }
    // Fires OnChanged.
    void SetCaption(const QString &ACaption);
    // The caption's font (a copy of the given one); fires OnChanged.
    QFont Font() const { return fFont; }
    void SetFont(const QFont &AFont);

    // The caption label and the picture (tests and the accessible
    // interface look at them).
    QLabel *CaptionLabel() const { return fLabel; }
    QLabel *PictureLabel() const { return fImage; }

    // What a left click does, for the keyboard and the accessible toggle:
    // while enabled, toggles, then OnChanged, then OnClick.
    void Click();

    // After a left click on the picture or the caption, once the state has
    // changed.
    TNotifyEvent OnClick;
    // After a press toggled the state, a write of Checked while enabled, a
    // write of Caption or Font.
    TNotifyEvent OnChanged;

protected:
    void changeEvent(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    // Its own Enabled, whatever its parents'.
    bool OwnEnabled() const;
    void LoadBitmaps();
    void UpdateView(bool ANotify);

    QLabel *fImage = nullptr;
    QLabel *fLabel = nullptr;
    QPixmap fBitmap_Check;
    QPixmap fBitmap_Uncheck;
    QPixmap fBitmap_Disable;
    bool fChecked = false;
    bool fLeftPressed = false;
    QString fCaption;
    QFont fFont;
};

} // namespace tlx
