#pragma once
// The header of one team's roster: place badge, score, control-point wins
// and destroyed bases, on a 210 x 55 dark panel. GUI thread only.

#include <QFrame>

class QLabel;

namespace tlx {

class TCommandPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TCommandPanel(QWidget *AParent = nullptr);

    QFrame *PanelBackground() { return this; }
    // A place of 0 hides the place number.
    void SetPlace(int AValue);
    void SetScore(int AValue);
    void SetKTKelmoCountWin(int AValue);
    void SetCountDestroyBase(int AValue);

    QLabel *lblPlace = nullptr;
    QLabel *lblCommandScore = nullptr;
    QLabel *lblWinCommand = nullptr;
    QLabel *lblBaseCapture = nullptr;
};

} // namespace tlx
