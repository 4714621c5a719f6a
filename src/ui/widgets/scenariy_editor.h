#pragma once
// The scenario editor: the modal window in which the operator creates,
// changes, checks, saves and deletes the user scenarios of the scenario
// folder. It edits in memory either the scenario selected in its list (a
// scenario of the manager, shared with it) or, when none is selected, a
// working copy of its own; only the save button writes a file. While it
// exists it receives the manager's list event (it reloads the folder when
// made); its caller takes the event back and reloads again after freeing
// it. The checks and the record <-> scenario mappings are those of
// ui/scenariy_editor.h. Made, initialised, shown modally and freed by its
// caller; GUI thread only.

#include "foundation/types.h"
#include "foundation/widgets/forms.h"
#include "ui/scenariy_editor.h"

#include <QList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QTabWidget;

namespace tlx {

class TAdaptorCheckBoxControl;
class TFormConditionEndGameCustom;
class TScenariy;
class TScenariyManager;
class TSpinEdit;
class TSpriteButton;

// The kit and device settings editors that the editor's settings buttons
// open on the edited scenario, each selecting the entry ASelectID (the kit
// set 0 general, -1 red team, 1.. a kit; a device number; -1 none). They
// change the scenario in memory only. The editors' own windows set these
// when they are built; an empty one opens nothing.
using TShowSettingsEditor = std::function<void(QWidget *AParent, TScenariy &AScenariy, int ASelectID)>;
struct TScenariySettingsEditors
{
    TShowSettingsEditor Complect;
    TShowSettingsEditor KTKelmo;
    TShowSettingsEditor Dravik;
    TShowSettingsEditor QV;
};
TScenariySettingsEditors &ScenariySettingsEditors();

class TfrmScenariyEditor : public TForm
{
    Q_OBJECT
public:
    // Builds the window on the manager's scenarios and reloads the folder.
    explicit TfrmScenariyEditor(TScenariyManager *AManager, QWidget *AOwner = nullptr);
    ~TfrmScenariyEditor() override;

    // Selects and shows that entry of the list when there is one.
    void Initialize(int AScenariyIndex);
    void Translate();
    // A kit or device number (decimal) whose settings editor opens when the
    // window is shown; empty for none.
    void SetParams(const QString &AParamAdaptorName, TTLXItemType AParamItemType);

    // The scenario the form edits: the selected one, else the working copy.
    TScenariy *EditedScenariy() const;
    // The selected entry's scenario; none when nothing is selected.
    TScenariy *GetSelectedScenariy() const;
    const std::vector<TFormConditionEndGameCustom *> &ConditionsFrames() const { return fConditionsFrameList; }
    // The form's values as the checks and the save read them.
    TScenariyEditorValues FormValues() const;

    // The handlers the buttons and boxes run.
    void cmbScenariyListChange();
    void btnScenariyNewClick();
    void btnScenariySaveClick();
    void btnScenariyDeleteClick();
    void btnCloseClick();
    void btnScenariyComplectSettingClick();
    void btnKTsSettingClick();
    void btnQVSettingClick();
    void btnYTSettingClick();
    void UpdateDevicesEnabled();
    void UpdateModesEnabled();
    bool ValidateScenariy();

    // Controls (named as the window's design names them).
    QLabel *lblScenariyCaption = nullptr;
    TComboBox *cmbScenariyList = nullptr;
    QTabWidget *pgcScenariyWizard = nullptr;
    QWidget *tbsScenariyGeneral = nullptr;
    QWidget *tbsScenariyType = nullptr;
    QWidget *tbsScenariyDevices = nullptr;
    QWidget *tbsScenariyStatistika = nullptr;
    QWidget *tbsScenariyConditionsEndGame = nullptr;
    TSpriteButton *btnScenariyNew = nullptr;
    TSpriteButton *btnScenariySave = nullptr;
    TSpriteButton *btnScenariyDelete = nullptr;
    TSpriteButton *btnClose = nullptr;

    QLineEdit *edtScenariyName = nullptr;
    std::array<QCheckBox *, 4> cbxTeams{};          // cbxRed .. cbxGreen
    std::array<QLineEdit *, 4> edtCommandNames{};   // edtCommandRedName ..
    std::array<QLabel *, 4> imgTeams{};             // imgRed .. imgGreen
    TSpinEdit *edtScenariyTime = nullptr;
    std::array<QRadioButton *, 3> rbxComplectSetting{}; // general, team, individual
    TSpriteButton *btnScenariyComplectSetting = nullptr;

    QCheckBox *cbxScenariyDrugOgon = nullptr;
    QCheckBox *cbxScenariyVampir = nullptr;
    std::array<QCheckBox *, 4> cbxVampirTeams{};
    QCheckBox *cbxScenariyZombi = nullptr;
    std::array<QCheckBox *, 4> cbxZombiTeams{};

    QCheckBox *cbxKtsActive = nullptr;
    QCheckBox *cbxQVActive = nullptr;
    QCheckBox *cbxDravikActive = nullptr;
    std::array<TAdaptorCheckBoxControl *, KTKelmoDeviceCount> cbxKTKelmo{};
    std::array<TAdaptorCheckBoxControl *, QVDeviceCount> cbxQV{};
    std::array<TAdaptorCheckBoxControl *, DravikDeviceCount> cbxDravik{};
    TSpriteButton *btnKTsSetting = nullptr;
    TSpriteButton *btnQVSetting = nullptr;
    TSpriteButton *btnYTSetting = nullptr;

    std::array<TSpinEdit *, ScoreWeightCount> speWeights{};
    QScrollArea *pnlConditionsList = nullptr;

    QLabel *imgScenariyNameWarning = nullptr;
    QLabel *imgScenariyCommandsWarning = nullptr;
    QLabel *imgScenariyKTKelmoWarning = nullptr;
    QLabel *imgScenariyQVWarning = nullptr;
    QLabel *imgScenariyDravikWarning = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void BuildGeneralPage();
    void BuildTypePage();
    void BuildDevicesPage();
    void BuildStatistikaPage();
    void BuildConditionsPage();

    void DoUpdateScenariyList(const TScenariyNameList &AList);
    void SelectScenariyInList(const TScenariy *AScenariy);
    void LoadScenariyToForm(const std::shared_ptr<TScenariy> &AScenariy);
    void ShowValues(const TScenariyEditorValues &AValues);
    void NewScenariy();
    void HideWarnings();
    void CreateConditionsFrames(const std::shared_ptr<TScenariy> &AScenariy);
    void FreeConditionsFrames();
    void LayoutConditionsFrames();
    void LoadStatistikaEffectParams(const TScenariy &AScenariy);
    void ShowSettingsEditor(const TShowSettingsEditor &AEditor, const QString &AParam);
    void FormShow();

    TScenariyManager *fManager;
    // The working copy, edited while no entry is selected.
    std::shared_ptr<TScenariy> fNewScenariy;
    // The scenarios of the list's entries, by entry index.
    QList<std::shared_ptr<TScenariy>> fListScenariys;
    // The scenario whose conditions the frames are bound to: held so that a
    // reload of the list cannot free it under them.
    std::shared_ptr<TScenariy> fFramesScenariy;
    std::vector<TFormConditionEndGameCustom *> fConditionsFrameList;
    QWidget *fConditionsContent = nullptr;
    QString fParamAdaptorName;
    TTLXItemType fParamItemType = ItPlayer;
    bool fShown = false;
};

// The frame of a condition type (the base frame outside the nine).
TFormConditionEndGameCustom *CreateConditionFrame(TConditionEndGameType AType, QWidget *AOwner = nullptr);

} // namespace tlx
