#pragma once
// The kits' status panels on the taggers page: one small panel per kit
// (TfrmTagerPanel: number, state, team, carried flag, firmware version,
// battery) and the grid that shows the kits that are not offline, two a
// row, in pages with page buttons (TTLXTagerPanels). The kit manager drives
// the panels; the main window hands the grid its pop-up menu and its two
// handlers for the pictures. Also the three walkers that give every control
// inside a container a mouse handler, a pop-up menu or a change handler
// (the device panels and editors use them too). GUI thread only.

#include "foundation/types.h"
#include "foundation/widgets/control_events.h"
#include "foundation/widgets/image_with_drag_drop_control.h"
#include "game/main_form_services.h"

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <array>
#include <utility>

class QLabel;
class QMenu;
class QProgressBar;
class QRadioButton;
class QTimer;

namespace tlx {

class TTLXTagerPanels;

// A panel that knows the form it belongs to (OwnerForm), so that a click on
// any part of it finds its kit.
class TAdvPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TAdvPanel(QWidget *AParent = nullptr);
    QObject *OwnerForm() const { return FOwnerForm; }
    void SetOwnerForm(QObject *AOwnerForm) { FOwnerForm = AOwnerForm; }

private:
    QPointer<QObject> FOwnerForm;
};

// What the main window gives every kit panel.
struct TTagerPanelHandlers
{
    QMenu *PopupMenu = nullptr;
    TAllowedDragDropEvent OnAllowedDragDrop;
    TMouseEvent OnMouseDown;
};

// The picture names of the kit panels.
QString TagerStatePictureName(TAdaptorState AState);
QString TagerTeamPictureName(TTLXCommandType ACommandType);
// ATeamColor: device colour 0..3; any other number is "no flag".
QString FlagPictureName(int ATeamColor);

// The panel of one kit. Its visible part is pnlTager, which the grid owns and
// places; the form object itself is never shown. The kit manager drives it
// as an ITagerPanel.
class TfrmTagerPanel : public QObject, public ITagerPanel
{
    Q_OBJECT
public:
    static constexpr int PanelWidth = 108;
    static constexpr int PanelHeight = 50;

    TfrmTagerPanel(TTLXTagerPanels *ATagerPanels, int ATagerID, const TTagerPanelHandlers &AHandlers);
    ~TfrmTagerPanel() override;

    int TagerID() const { return fTagerID; }
    TAdvPanel *pnlTager() const { return FpnlTager; }
    TImageWithDragDrop *Image_connect() const { return fImage_connect; }

    TAdaptorState TagerState() const override { return fTagerState; }
    // A change asks the grid for a delayed re-layout.
    void SetTagerState(TAdaptorState AValue) override;
    TTLXCommandType CommandType() const { return fCommandType; }
    void SetCommandType(TTLXCommandType AValue) override;
    // ATeamColor: device colour 0..3, another number takes the flag away.
    void SetCaptureFlagPlayer(int ATeamColor);
    QString DeviceVersion() const { return fDeviceVersion; }
    void SetDeviceVersion(const QString &AValue) override;
    // The kit manager's battery values: the tagger's goes to the bar of the
    // indoor layout and to the tagger label of the outdoor one; only the
    // layout's own controls are shown.
    void SetBatteryLevel(int AValue) override;
    void SetBatteryLevelBandage(int AValue) override { SetNoTulex_Battery_Band_Value(AValue); }
    void SetFlagColor(int AValue) override { SetCaptureFlagPlayer(AValue); }
    void SetTulex_Battery_Value(int AValue);
    void SetNoTulex_Battery_Tager_Value(int AValue);
    void SetNoTulex_Battery_Band_Value(int AValue);
    bool HasVisiblePanel() const { return fTagerState != AsOffline; }
    void ImegeTagerChiting(bool AOn) override;
    // Names the state and team pictures and the battery controls for screen
    // readers in the active language, described by what they show; a state,
    // team or battery change updates the descriptions.
    void TranslateLang();

    // The page the grid last put the panel on (from 1).
    int Page() const { return FPage; }
    void SetPage(int APage) { FPage = APage; }

    // The parts, for the handlers and for tests.
    QLabel *imgFon = nullptr;
    QLabel *ImageBattery = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label_id_game = nullptr;
    QLabel *Label_AKB_tag = nullptr;
    QLabel *Label_AKB_band = nullptr;
    QLabel *imgCaptureFlagCommandType = nullptr;
    QLabel *lblVers_Tager = nullptr;
    QLabel *imgNoBand = nullptr;

private:
    void FormCreate(const TTagerPanelHandlers &AHandlers);
    void SetBatteryLabel(QLabel *ALabel, int AValue);

    TTLXTagerPanels *fTagerPanels;
    int fTagerID;
    TAdvPanel *FpnlTager = nullptr;
    TImageWithDragDrop *fImage_connect = nullptr;
    TAdaptorState fTagerState = AsOffline;
    TTLXCommandType fCommandType = CtNone;
    QString fDeviceVersion;
    int FPage = 0;
};

// Where the grid puts its panels: a function of the grid's height, the
// width of its page strip and the number of panels that are not offline.
struct TTagerPanelsLayout
{
    int PanelsPerPage = 2; // at least one row
    int PageCount = 0;
    QList<int> ButtonLefts; // one per page when there is more than one
    // Of each visible panel, in kit order: its page (from 1) and place.
    QList<int> Pages;
    QList<QPoint> Positions;
};
TTagerPanelsLayout CalcTagerPanelsLayout(int AGridHeight, int AStripWidth, int AVisibleCount,
                                         QSize APanelSize = QSize(TfrmTagerPanel::PanelWidth,
                                                                  TfrmTagerPanel::PanelHeight));

class TTLXTagerPanels : public QWidget, public ITagerPanels
{
    Q_OBJECT
public:
    static constexpr int MaxTagers = 127;
    static constexpr int AlignPlayersTimerInterval = 100;
    static constexpr int AlignPlayersTimerTickTotal = 3;
    static constexpr int NavigateButtonWidth = 15;
    static constexpr int NavigateButtonHeight = 19;
    static constexpr int NavigateButtonGap = 10;
    static constexpr int NavigatePanelHeight = 25;

    explicit TTLXTagerPanels(QWidget *AOwner = nullptr, const TTagerPanelHandlers &AHandlers = {});
    ~TTLXTagerPanels() override;

    // Kit 1..127, or null.
    TfrmTagerPanel *GetTagerPanel(int AID) const;
    TfrmTagerPanel *GetTagerPanel(int AID) override { return std::as_const(*this).GetTagerPanel(AID); }

    // A re-layout three timer ticks after the last request.
    void AlignPlayersOnTimer();
    void FastAlignPlayers();
    // One tick of the re-layout timer (the timer calls it; tests may too).
    void AlignPlayersTimerTimer();
    bool AlignPending() const;
    // Every kit panel's accessible names in the active language.
    void TranslateLang();

    int PageCount() const { return iCountPlayerPanelLast; }
    int PanelsPerPage() const { return iAllPlayerOnePanelLast; }
    int ShownPage() const { return FShownPage; }
    void ShowPage(int APage);
    QList<QRadioButton *> NavigateButtons() const { return fNavigateButtons; }
    QFrame *NavigatePanel() const { return fNavigatePanel; }
    // Layouts done since creation.
    int AlignCount() const { return FAlignCount; }

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void InitPanels(const TTagerPanelHandlers &AHandlers);

    int iCountPlayerPanelLast = -1;
    int iAllPlayerOnePanelLast = 0;
    int FShownPage = 1;
    int FAlignCount = 0;
    QFrame *fNavigatePanel = nullptr;
    QList<QRadioButton *> fNavigateButtons;
    std::array<TfrmTagerPanel *, MaxTagers + 1> fPlayerPanelList{};
    QTimer *fAlignPlayersTimer = nullptr;
    int fAlignPlayersTimerTickCount = 0;
    int fAlignPlayersTimerTickTotal = AlignPlayersTimerTickTotal;
};

// Walk the children of AControl, recursively. Page controls (tab widgets,
// stacked widgets), their pages, panels (frames and plain widgets) and group
// boxes are walked.
// AssignMouseDownHandlers: containers, labels and progress bars get AHandler.
void AssignMouseDownHandlers(QWidget *AControl, const TMouseEvent &AHandler);
// AssignPopupMenus: containers, labels (pictures too) and progress bars get
// AMenu as their context menu.
void AssignPopupMenus(QWidget *AControl, QMenu *AMenu);
// AssignChangeHandlers: combo boxes, sliders and spin boxes call AHandler on a
// change, radio buttons and check boxes on a click; AOwner (the control when
// null) ends the connections when it goes.
void AssignChangeHandlers(QWidget *AControl, const TNotifyEvent &AHandler, QObject *AOwner = nullptr);

} // namespace tlx
