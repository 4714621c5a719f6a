#pragma once
// The window the three add-on device settings editors share: the device
// list with each device's online state on the left, the selected device's
// settings on the right (mode list, IR strength, volume where the kind has
// one, one hidden-tab page per mode, built from the kind's table of
// ui/device_edit_frame.h), Apply under them and Close at the bottom.
//
// The widgets only mirror the table's record of shown values: a load asks
// the kind for the record of the focused device and shows it, Apply reads
// the record back and hands it to the kind. Nothing is sent to a device and
// nothing is written to a file: the editors change the scenario in memory.
// Made, initialised, shown modally and freed by its caller (the scenario
// editor, through ScenariySettingsEditors()); GUI thread only.

#include "foundation/widgets/forms.h"
#include "ui/device_edit_frame.h"

#include <QList>
#include <QSize>

#include <memory>

class QGridLayout;
class QLabel;
class QSlider;
class QStackedWidget;
class QTimer;
class QWidget;

namespace tlx {

class TScenariy;
class TSpriteButton;
class TTLXAdaptorListBox;

// What one editor's window is made of: the names of its parts, its texts
// and its pages.
struct TDeviceEditorForm
{
    QString FormName;
    QSize Size;
    QString ListPanel;
    QString ListCaption;
    TLangText ListCaptionText = nullptr;
    QString SettingsArea;
    QString SettingsCaption;
    TLangText SettingsCaptionText = nullptr;
    QString ModeLabel;
    TLangText ModeLabelText = nullptr;
    QString IRLabel;
    TLangText IRLabelText = nullptr;
    QString VolumeLabel; // empty: no volume
    TLangText VolumeLabelText = nullptr;
    QString PageControl;
    QString ApplyButton;
    QString DownPanel;
    TLangText Caption = nullptr;
    TLangText ApplyHint = nullptr;
    TLangText CloseHint = nullptr; // null: the form base's hint lookup only
    // The list: the item name ("КТs" + number), the two column titles and
    // the two state texts.
    TLangText ItemName = nullptr;
    TLangText ColumnName = nullptr;
    TLangText ColumnState = nullptr;
    TLangText StateOffline = nullptr;
    TLangText StateOnline = nullptr;
    // The settings caption label is enabled and disabled like a control
    // rather than recoloured.
    bool CaptionFollowsEnabled = false;

    QString ModeControl;
    QList<TModeItem> Modes;
    TSettingsControl IRStrength;
    TSettingsControl Volume;
    struct TPage
    {
        QString Name;
        QList<TSettingsControl> Controls;
    };
    QList<TPage> Pages;

    // The controls of a kind's table, without their fields.
    template <class P> void TakePages(const TDeviceEditorTable<P> &ATable)
    {
        ModeControl = ATable.ModeControl;
        Modes = ATable.Modes;
        IRStrength = ATable.IRStrength;
        Volume = ATable.Volume;
        Pages.clear();
        for (const TSettingsPage<P> &page : ATable.Pages) {
            TPage shown{page.Name, {}};
            for (const TSettingsRow<P> &row : page.Rows)
                shown.Controls.append(row);
            Pages.append(shown);
        }
    }
};

class TfrmDeviceEditCustom : public TForm
{
    Q_OBJECT
public:
    ~TfrmDeviceEditCustom() override;

    // Binds the editor to the scenario (the caller keeps it alive while the
    // editor lives) and preselects the device with that number; -1 selects
    // none.
    void Initialize(TScenariy *AScenariy, int ASelectID);

    TScenariy *Scenariy() const { return fScenariy; }
    TTLXAdaptorListBox *AdaptorListBox() const { return fTLXAdaptorListBox; }
    TSpriteButton *ApplyButton() const { return btnOK; }
    TSpriteButton *CloseButton() const { return btnClose; }
    QWidget *SettingsArea() const { return fSettingsArea; }
    QStackedWidget *PageControl() const { return fPageControl; }
    TComboBox *ModeList() const { return fModeList; }
    // The device number of the focused row; -1 when no row is focused.
    int FocusedAdaptorID() const;

    // What the controls show, as the record the table reads.
    TDeviceEditValues ShownValues() const;

    // The handlers the buttons and the timer run.
    void btnOKClick();
    void btnCloseClick();
    void Tim_wait_connectTimer();
    QTimer *Tim_wait_connect() const { return fTimWaitConnect; }

    // Clears the list and fills the 16 items of the damage list, each
    // carrying its code.
    static void InitDamageMilis(QComboBox *AComboBox);

protected:
    explicit TfrmDeviceEditCustom(QWidget *AOwner = nullptr);
    // Second step of the construction: builds the window after the form's
    // description (a virtual call does not reach the kind from the
    // constructor).
    void BuildForm(const TDeviceEditorForm &AForm);

    // The kind's devices, in the manager's order, with their online flags.
    virtual const IAdaptorOnlineList &Devices() const = 0;
    // The record of the device's parameters in the scenario (the mode too,
    // unless kept), and its Apply.
    virtual void LoadDevice(int ADeviceID, TDeviceEditValues &AValues, bool AKeepSelectedMode) = 0;
    virtual void ApplyDevice(int ADeviceID, const TDeviceEditValues &AValues) = 0;

private:
    void CreateAdaptorListBox();
    void TranslateLang();
    void FillAdaptorList();
    void ShowAdaptorSettings(bool AKeepSelectedMode);
    void SetSettingsEnabled(bool AEnabled);
    void SettingsChanged(QObject *Sender);
    void AdaptorListChange();
    void ModeActivated();
    void ShowValues(const TDeviceEditValues &AValues);
    void ShowModePage();
    // The controls a check box enables only while it is checked.
    void UpdateCheckDependents();
    QWidget *BuildPage(const TDeviceEditorForm::TPage &APage);
    void BuildControl(QWidget *AParent, const TSettingsControl &AControl, QGridLayout *ALayout, int &ARow);
    void SetApplyEnabled(bool AEnabled);

    TDeviceEditorForm fForm;
    TScenariy *fScenariy = nullptr;
    TTLXAdaptorListBox *fTLXAdaptorListBox = nullptr;
    QWidget *fListPanel = nullptr;
    QWidget *fSettingsArea = nullptr;
    QLabel *fSettingsCaption = nullptr;
    QStackedWidget *fPageControl = nullptr;
    QWidget *fEmptyPage = nullptr;
    TComboBox *fModeList = nullptr;
    QSlider *fIRStrength = nullptr;
    QSlider *fVolume = nullptr;
    TSpriteButton *btnOK = nullptr;
    TSpriteButton *btnClose = nullptr;
    QTimer *fTimWaitConnect = nullptr;
    bool fLoading = false;
    bool fSettingsEnabled = false;
};

// Sets the control-point, multi-function device and game station members
// of ScenariySettingsEditors(), so that the scenario editor's buttons open
// these editors.
void RegisterDeviceSettingsEditors();

} // namespace tlx
