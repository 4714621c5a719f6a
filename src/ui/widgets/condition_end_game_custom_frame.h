#pragma once
// The frame of one end-of-game condition on the scenario editor's
// conditions page: the on/off switch with its caption, the condition's name
// (a click on either toggles the switch), the condition's own options in
// the workspace (added by the frame of each type), and a warning panel that
// the editor's validation shows. A frame is bound to a condition it does
// not own (Initialize, once, after it has its parent) and reaches it only
// in SaveParams. Two-step construction: the constructor builds the
// controls, Initialize loads them through the virtual LoadParams.
// GUI thread only.

#include "ui/scenariy_editor.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;

namespace tlx {

class TConditionEndGameCustom;
class TSpinEdit;

class TFormConditionEndGameCustom : public QWidget
{
    Q_OBJECT
public:
    explicit TFormConditionEndGameCustom(QWidget *AOwner = nullptr);
    ~TFormConditionEndGameCustom() override;

    // Hides the warning, binds the condition, captions the switch and loads
    // the controls.
    void Initialize(TConditionEndGameCustom *AConditionEndGameCustom);
    TConditionEndGameCustom *ConditionEndGameCustom() const { return fConditionEndGameCustom; }

    // The condition's values into the controls.
    virtual void LoadParams();
    // The controls into the bound condition.
    virtual void SaveParams();
    // Whether an enabled condition has one of its options chosen; the base
    // frame (a type outside the nine) never passes.
    virtual bool ValidateParams();
    // What the controls hold, as the editor saves it.
    virtual TConditionValues FrameValues() const;

    void ValidateVisible(bool AShow);
    bool ValidateShown() const;

    QCheckBox *cbxConditionEnabled = nullptr;
    QLabel *lblConditionEnabled = nullptr;
    QLabel *lblConditionDescriptionText = nullptr;
    QWidget *pnlHeader = nullptr;
    QWidget *Panel1 = nullptr;
    QWidget *pnlWorkspace = nullptr;
    QWidget *pnlValidate = nullptr;
    QLabel *imgScenariyKTWarning = nullptr;
    QFrame *shpBottom = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

    // The frame's texts; run by the descendants' LoadParams.
    virtual void TranslateFrame() {}

    // Builders of the option rows: a choice control at the left, a spin edit
    // beside it (optional) and its grey explanatory label to the right.
    QCheckBox *NewOptionCheck(const char *AName);
    TSpinEdit *NewOptionSpin(const char *AName);
    QLabel *NewOptionLabel(const char *AName);
    void AddOptionRow(QWidget *AChoice, TSpinEdit *ASpin, QLabel *ALabel);
    // A frame without options: its explanatory label fills the workspace.
    void AddDescriptionRow(QLabel *ALabel);

private:
    void lblConditionEnabledClick();

    TConditionEndGameCustom *fConditionEndGameCustom = nullptr;
    QGridLayout *fOptions = nullptr;
    int fRows = 0;
};

// A spin edit's value and limits in the order the frames need: the value
// first, then the limits, so a stored value outside them is shown (and
// saved) unchanged until the field is left.
void ShowSpinValueThenLimits(TSpinEdit *ASpin, int AValue, int AMin, int AMax, int ADigits);

} // namespace tlx
