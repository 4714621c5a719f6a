#pragma once
// The header of one team's roster: place badge, score, control-point wins
// and destroyed bases, on a 210 x 55 dark panel. For screen readers the
// panel is named by its team (the roster sets it) and each number by what
// it counts, in the interface language, described by the number shown.
// GUI thread only.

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
    // The numbers' names in the active language.
    void TranslateLang();

    QLabel *lblPlace = nullptr;
    QLabel *lblCommandScore = nullptr;
    QLabel *lblWinCommand = nullptr;
    QLabel *lblBaseCapture = nullptr;

private:
    static void ShowNumber(QLabel *ALabel, int AValue);
};

} // namespace tlx
