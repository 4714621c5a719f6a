#pragma once
// The kit settings editor: the modal window in which the operator edits
// the kit parameter sets of one scenario (the general set, one per team,
// one per kit), one line per parameter, and its parameter lines.
//
// The window works on the scenario it is given, in memory: Apply writes
// the shown values into the selected set; nothing is written to a file
// (the scenario editor saves) and nothing is sent to a kit except the
// volume preview, which releasing the volume bar of a kit's set sends that
// kit at once. Made, initialised, shown modally and freed by its caller;
// the scenario must outlive it. Which lines there are, their captions, the
// role presets and the clip pairs are ui/frm_complect_edit.h.
//
// A line (TCustomComplectParam and its members) is a row of panels with a
// caption and one control, bound to one kit parameter that it does not
// own: Load shows the parameter, Save writes the control back, SetValue
// takes a value from code (the role presets), OnChange reports changes of
// the control. The line owns its panel; the editor owns its lines and frees
// them before its widgets. GUI thread only.

#include "foundation/widgets/forms.h"
#include "ui/adaptor_controls.h"
#include "ui/frm_complect_edit.h"

#include <QPointer>
#include <QSlider>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace tlx {

class TComplectParamComponentList;
class TCustomComplectParam;
class TFloatSpinEdit;
class TScenariy;
class TSpinEdit;
class TSpriteButton;
class TTLXAdaptorListBox;

using TComplectParamChangeEvent = std::function<void(TCustomComplectParam *Sender)>;
using TOnTrackBarPositionChnagedEvent = std::function<void(TCustomComplectParam *Sender, int APosition)>;

class TCustomComplectParam
{
public:
    TCustomComplectParam(QWidget *AOwner, TComplectParamComponentList *AComplectParamComponentList,
                         TComplectValueParam *AComplectValueParam, TComplectParamComponent AComplectParamComponent,
                         const QString &ACaption);
    virtual ~TCustomComplectParam();
    TCustomComplectParam(const TCustomComplectParam &) = delete;
    TCustomComplectParam &operator=(const TCustomComplectParam &) = delete;

    TComplectValueParam *ComplectValueParam() const { return fComplectValueParam; }
    void SetComplectValueParam(TComplectValueParam *AValue) { fComplectValueParam = AValue; }
    QFrame *PanelLine() const { return fPanelLine; }
    QFrame *PanelCaption() const { return fPanelCaption; }
    QFrame *PanelComponent() const { return fPanelComponent; }
    QLabel *CaptionLabel() const { return fCaptionLabel; }
    QString Caption() const { return fCaption; }
    TComplectParamComponent ComplectParamComponent() const { return fComplectParamComponent; }
    TComplectParamComponentList *ComplectParamComponentList() const { return fComplectParamComponentList; }

    bool Visible() const { return fVisible; }
    void SetVisible(bool AValue);
    bool Enabled() const { return fEnabled; }
    virtual void SetEnabled(bool AValue);
    // A value from code: an integer, a real or a Boolean, converted to what
    // the control shows.
    virtual void SetValue(const QVariant &AValue);
    // The control's value into the bound parameter.
    virtual void Save() = 0;
    // The bound parameter into the control.
    virtual void Load() = 0;

    // The line's change report (Sender: the line).
    TComplectParamChangeEvent OnChange;

protected:
    void DoControlChange();
    // The look of the controls on a line.
    static QFont LineFont();
    // Adds AControl to the component panel, right-aligned with that right
    // margin.
    void PlaceControl(QWidget *AControl, int ARightMargin);

    QWidget *fOwner;
    TComplectParamComponentList *fComplectParamComponentList;
    TComplectValueParam *fComplectValueParam;
    TComplectParamComponent fComplectParamComponent;
    QPointer<QFrame> fPanelLine;
    QFrame *fPanelCaption = nullptr;
    QFrame *fPanelComponent = nullptr;
    QLabel *fCaptionLabel = nullptr;
    QString fCaption;
    bool fVisible = false;
    bool fEnabled = true;
};

// The damage list: 16 items "1" .. "100", an item's position its damage
// code.
class TComboBoxUronComplectParam : public TCustomComplectParam
{
public:
    TComboBoxUronComplectParam(QWidget *AOwner, TComplectParamComponentList *AList, TComplectValueParam *AParam,
                               const QString &ACaption);
    TComboBox *ComboBox() const { return fComboBoxUron; }
    void SetEnabled(bool AValue) override;
    void SetValue(const QVariant &AValue) override; // a damage code
    void Save() override;
    void Load() override;

private:
    TComboBox *fComboBoxUron;
};

// A list whose item position is the stored value (damage type, role, TSOP
// mode): a stored value outside the list shows the first item.
class TComboBoxPositionComplectParam : public TCustomComplectParam
{
public:
    TComboBoxPositionComplectParam(QWidget *AOwner, TComplectParamComponentList *AList, TComplectValueParam *AParam,
                                   TComplectParamComponent AKind, const QString &ACaption, const QStringList &AItems);
    TComboBox *ComboBox() const { return fComboBox; }
    void SetEnabled(bool AValue) override;
    void Save() override;
    void Load() override;

protected:
    TComboBox *fComboBox;
};

class TComboBoxTypeDamageComplectParam : public TComboBoxPositionComplectParam
{
public:
    TComboBoxTypeDamageComplectParam(QWidget *AOwner, TComplectParamComponentList *AList,
                                     TComplectValueParam *AParam, const QString &ACaption);
    void SetValue(const QVariant &AValue) override; // an item position
};

// The role list. Picking a role (the operator's choice, never a load) runs
// the role's preset over the other lines of the list.
class TComboBoxRoleOfPlayerComplectParam : public TComboBoxPositionComplectParam
{
public:
    TComboBoxRoleOfPlayerComplectParam(QWidget *AOwner, TComplectParamComponentList *AList,
                                       TComplectValueParam *AParam, const QString &ACaption);
    void RoleOfPlayerSelect();
};

class TComboBoxTsopModeComplectParam : public TComboBoxPositionComplectParam
{
public:
    TComboBoxTsopModeComplectParam(QWidget *AOwner, TComplectParamComponentList *AList,
                                   TComplectValueParam *AParam, const QString &ACaption);
};

class TSpinEditIntegerComplectParam : public TCustomComplectParam
{
public:
    TSpinEditIntegerComplectParam(QWidget *AOwner, TComplectParamComponentList *AList, TComplectValueParam *AParam,
                                  const QString &ACaption);
    TSpinEdit *SpinEdit() const { return fSpinEditInteger; }
    void SetEnabled(bool AValue) override;
    void SetValue(const QVariant &AValue) override;
    void Save() override;
    void Load() override;

private:
    TSpinEdit *fSpinEditInteger;
};

class TSpinEditFloatComplectParam : public TCustomComplectParam
{
public:
    TSpinEditFloatComplectParam(QWidget *AOwner, TComplectParamComponentList *AList, TComplectValueParam *AParam,
                                const QString &ACaption);
    TFloatSpinEdit *SpinEdit() const { return fSpinEditFloat; }
    void SetEnabled(bool AValue) override;
    void SetValue(const QVariant &AValue) override;
    void Save() override;
    void Load() override;

private:
    TFloatSpinEdit *fSpinEditFloat;
};

class TCheckBoxComplectParam : public TCustomComplectParam
{
public:
    TCheckBoxComplectParam(QWidget *AOwner, TComplectParamComponentList *AList, TComplectValueParam *AParam,
                           const QString &ACaption);
    QCheckBox *CheckBox() const { return fCheckBox; }
    void SetEnabled(bool AValue) override;
    void SetValue(const QVariant &AValue) override;
    void Save() override;
    void Load() override;

private:
    QCheckBox *fCheckBox;
};

// The track bar of the lines: it reports the release of a mouse button
// over it (with its position), never a move made with the keys.
class TTrackBar : public QSlider
{
    Q_OBJECT
public:
    explicit TTrackBar(QWidget *AParent = nullptr);
    std::function<void(int APosition)> OnMouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
};

class TTrackBarComplectParam : public TCustomComplectParam
{
public:
    // The bar's range is the parameter's edit range, once.
    TTrackBarComplectParam(QWidget *AOwner, TComplectParamComponentList *AList, TComplectValueParam *AParam,
                           const QString &ACaption);
    TTrackBar *TrackBar() const { return fTrackBar; }
    void SetEnabled(bool AValue) override;
    void SetValue(const QVariant &AValue) override;
    void Save() override;
    void Load() override;

    // Released over the bar: first this, then the change report.
    TOnTrackBarPositionChnagedEvent OnTrackBarPositionChnaged;

private:
    TTrackBar *fTrackBar;
};

// A grey rule between groups of lines.
class TSeparatorComplectParam : public TCustomComplectParam
{
public:
    TSeparatorComplectParam(QWidget *AOwner, int ANumber);
    int Number() const { return fNumber; }
    void Save() override {}
    void Load() override {}

private:
    int fNumber;
};

// A title over a group of lines.
class THeaderComplectParam : public TCustomComplectParam
{
public:
    THeaderComplectParam(QWidget *AOwner, int ANumber, const QString &TextHeader, int MarginLeft);
    int Number() const { return fNumber; }
    QLabel *Label() const { return fLabel; }
    void Save() override {}
    void Load() override {}

private:
    int fNumber;
    QLabel *fLabel;
};

// The lines of one editor in display order; owns none of them.
class TComplectParamComponentList
{
public:
    int Count() const { return int(FItems.size()); }
    TCustomComplectParam *Items(int AIndex) const { return FItems.at(size_t(AIndex)); }
    void Add(TCustomComplectParam *ALine) { FItems.push_back(ALine); }
    void Clear() { FItems.clear(); }
    // The first parameter line of that parameter type; false (AIndex left
    // as it was) when none.
    bool GetFindComplectParam(TComplectParamType AParamType, int &AIndex) const;
    // The same, as the line; null when none.
    TCustomComplectParam *FindLine(TComplectParamType AParamType) const;

private:
    std::vector<TCustomComplectParam *> FItems;
};

class TformComplectEdit : public TForm
{
    Q_OBJECT
public:
    explicit TformComplectEdit(QWidget *AOwner = nullptr);
    ~TformComplectEdit() override;

    // Binds the window to the scenario and selects the set of that ID (0
    // general, -1..-4 a team's, 1..127 a kit's); an ID without a row
    // selects nothing.
    void Initialize(TScenariy *AScenariy, int ASelectComplect_ID);
    // Where the kit rows' online states come from (the kit manager unless
    // set); not owned.
    void SetOnlineList(const IAdaptorOnlineList *AList) { fOnlineList = AList; }

    void btnOkClick();
    void btnCloseClick();
    void Tim_wait_connectTimer();

    TScenariy *Scenariy() const { return fScenariy; }
    TComplectParamComponentList &ComplectParamComponentList() const { return *fComplectParamComponentList; }
    TTLXAdaptorListBox *TLXAdaptorListBox() const { return fTLXAdaptorListBox; }
    // The set of the focused row; null when none is focused.
    TComplectParams *GetSelectedComplectParams() const;

    // Components (named as the window's design names them).
    QFrame *Panel1 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *lbComplectNumberCaption = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *pnlSettings = nullptr;
    QLabel *lblSettingCaption = nullptr;
    QFrame *Panel5 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QFrame *BottomPanel = nullptr;
    TSpriteButton *btnOk = nullptr;
    QFrame *Panel7 = nullptr;
    TSpriteButton *btnClose = nullptr;
    QTimer *Tim_wait_connect = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void CentreFocusedRow();
    void CreateAdaptorListBox();
    void FillAdaptorList();
    void TranslateLang();
    void SetSettingsEnabled(bool AEnabled);
    void AdaptorListChange();
    void ShowComplectSettings();
    void LoadComplectParams(TComplectParams &AComplectParams);
    void AddComplectParamsTulex(TComplectParams &AComplectParams);
    void AddComplectParamsNoTulex(TComplectParams &AComplectParams);
    void AddComplectParams(TComplectParams &AComplectParams, TAppType AAppType);
    void AddComplectParam(TComplectValueParam *AValueParam, bool AVisible);
    void AddHeader(int ANumber, const QString &TextHeader, int MarginLeft);
    void AddSeparator(int ANumber);
    void AppendLine(TCustomComplectParam *ALine);
    void ComplectParamChange(TCustomComplectParam *Sender);
    void SoundVolumePositionChanged(TCustomComplectParam *Sender, int APosition);

    TScenariy *fScenariy = nullptr;
    std::unique_ptr<TComplectParamComponentList> fComplectParamComponentList;
    std::vector<std::unique_ptr<TCustomComplectParam>> fLines; // what the list holds, owned
    TTLXAdaptorListBox *fTLXAdaptorListBox = nullptr;
    QWidget *fScrollContent = nullptr;
    QVBoxLayout *fScrollLayout = nullptr;
    const IAdaptorOnlineList *fOnlineList = nullptr;
    bool fSelecting = false;
};

// Opens the kit settings editor modally on AScenariy with the set of
// ASelectComplect_ID selected, and frees it when it closes.
void ShowComplectEditor(QWidget *AParent, TScenariy &AScenariy, int ASelectComplect_ID);
// Makes the scenario editor's kit settings button open this editor.
void InstallComplectEditor();

} // namespace tlx
