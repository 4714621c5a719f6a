#pragma once
// The program's image check box: a picture that shows checked (a green
// dot), unchecked (a red dot) or disabled (a grey disc) with a caption
// beside it; the control sizes itself to the two. A press of any mouse
// button on the picture or the caption toggles it; a disabled control is
// never checked. Accessible as a check box with its caption as name.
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

    bool Checked() const { return fChecked; }
    // Ignored while disabled; otherwise stored and OnChanged fires, even for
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

    // After a left click on the picture or the caption, once the state has
    // changed.
    TNotifyEvent OnClick;
    // After a press toggled the state, a write of Checked while enabled, a
    // write of Caption or Font.
    TNotifyEvent OnChanged;

protected:
    void changeEvent(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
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
