/*
 * Builds and runs the scenario editor window: a combo box of saved user scenarios, a tab widget
 * with five pages, and buttons for new, save, delete and close. A scenario reaches the widgets
 * through ScenariyToValues and ShowValues. It goes back through FormValues, the checks and
 * ValuesToScenariy before SaveScenariy writes it. The combo box and fListScenariys run in
 * parallel, and an index of -1 means the form edits the working copy fNewScenariy. Pages must be
 * built before the constructor wires their controls, and object names matter because translation
 * and the checks find widgets by name.
 */
#include "ui/widgets/scenariy_editor.h"

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/form_utils.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/scenariy_manager.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/condition_end_game_base_destroy_frame.h"
#include "ui/widgets/condition_end_game_bomb_deactivate_frame.h"
#include "ui/widgets/condition_end_game_bomb_detonation_frame.h"
#include "ui/widgets/condition_end_game_capture_flag_frame.h"
#include "ui/widgets/condition_end_game_custom_frame.h"
#include "ui/widgets/condition_end_game_one_command_frame.h"
#include "ui/widgets/condition_end_game_one_player_frame.h"
#include "ui/widgets/condition_end_game_popadanij_in_dravik_frame.h"
#include "ui/widgets/condition_end_game_scores_max_frame.h"
#include "ui/widgets/condition_end_game_zahvat_kt_frame.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tlx {

// The function-local static is created on the first call and shared by every caller. The reference
// is writable, so the editors can be installed from outside; the window reads them when a settings
// button is clicked, so they may be set after it was built.
TScenariySettingsEditors &ScenariySettingsEditors()
{
    static TScenariySettingsEditors editors;
    return editors;
}

// An unlisted value falls through to the plain custom frame, so the result is never null and
// callers need no check. With no default label in the switch, a compiler can warn when a new
// enumerator has no case.
TFormConditionEndGameCustom *CreateConditionFrame(TConditionEndGameType AType, QWidget *AOwner)
{
    switch (AType) {
    case cegZahvatKT: return new TFormConditionEndGame_ZahvatKT(AOwner);
    case cegPopadanijInDravik: return new TFormConditionEndGame_PopadanijInDravik(AOwner);
    case cegOnePlayer: return new TFormConditionEndGame_OnePlayer(AOwner);
    case cegOneCommand: return new TFormConditionEndGame_OneCommand(AOwner);
    case cegScoresMax: return new TFormConditionEndGame_ScoresMax(AOwner);
    case cegBaseDestroy: return new TFormConditionEndGame_BaseDestroy(AOwner);
    case cegBombDetonation: return new TFormConditionEndGame_BombDetonation(AOwner);
    case cegBombDeactivate: return new TFormConditionEndGame_BombDeactivate(AOwner);
    case cegCaptureFlag: return new TFormConditionEndGame_CaptureFlag(AOwner);
    }
    return new TFormConditionEndGameCustom(AOwner);
}

namespace {

const QColor kDark(51, 49, 50);
const QColor kText(211, 211, 211);
// The index is the team number shared by kTeamNames and by the team arrays of the window, so the
// orders must stay equal: index 1 is the blue square, the box cbxBlue and the name edit
// edtCommandBlueName.
const std::array<QColor, 4> kTeamColors = {QColor(244, 66, 54), QColor(103, 152, 184), QColor(230, 198, 38),
                                           QColor(37, 203, 127)};
// These words become parts of object names. Changing one breaks the lookup in Translate, which
// searches for names such as edtCommandRedCaption, and the label would stay empty.
const std::array<const char *, 4> kTeamNames = {"Red", "Blue", "Yellow", "Green"};

// Entry i names the row whose value is loaded from ScoreWeightFields[i] and returned in
// Weights[i], so the order must follow that table. With the prefix lbl, the same word is also a
// key in the text table of Translate.
const std::array<const char *, ScoreWeightCount> kWeightNames = {
    "OchkiOnDamageSet",      "OchkiOnDamageGet",          "OchkiOnShot",          "OchkiOnDead",
    "OchkiPopadaniyOnKT",    "OchkiPopadaniyOnDravik",    "OchkiPopadaniyOnBase", "OchkiOnFrag",
    "OchkiOnShotPlayerMyTeam", "DeleaveryFlagPoint",      "CaptureFlagPoint",     "LoseFlagPoint"};

// Joins the parts without separators: Name("edtCommand", "Red", "Name") gives edtCommandRedName.
QString Name(const char *APrefix, const char *AName, const char *ASuffix = "")
{
    return QString::fromLatin1(APrefix) + QString::fromLatin1(AName) + QString::fromLatin1(ASuffix);
}

// The size is in pixels, not points, so text keeps its proportion to the pixel sizes of this
// fixed-size window.
QFont PixelFont(const char *AFamily, int APixels, bool ABold = false)
{
    QFont font(QString::fromLatin1(AFamily));
    font.setPixelSize(APixels);
    font.setBold(ABold);
    return font;
}

QLabel *NewLabel(QWidget *AParent, const QString &AName)
{
    auto *label = new QLabel(AParent);
    label->setObjectName(AName);
    return label;
}

// The picture is hidden explicitly, which keeps Qt from showing it together with its page.
// ValidateScenariy later finds it by its object name and shows it; HideWarnings hides it again.
QLabel *NewWarning(QWidget *AParent, const char *AName)
{
    QLabel *image = NewLabel(AParent, QString::fromLatin1(AName));
    image->setPixmap(ResourcePicture(QStringLiteral("warning"), QSize(24, 24)));
    image->setFixedSize(24, 24);
    image->hide();
    return image;
}

TSpriteButton *NewButton(QWidget *AParent, const char *AName, const char *APicture, int ASize = 40)
{
    auto *button = new TSpriteButton(AParent);
    button->setObjectName(QString::fromLatin1(AName));
    const QPixmap picture = ResourcePicture(QString::fromLatin1(APicture), QSize(ASize, ASize));
    button->SetPictureNormal(picture);
    // The disabled state gets the same picture, so the button looks the same whether or not it is
    // enabled.
    button->SetPictureDisabled(picture);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(ASize, ASize);
    return button;
}

QPixmap TeamSquare(const QColor &AColor)
{
    QPixmap square(20, 20);
    square.fill(AColor);
    return square;
}

// A group heading: its label, a silver rule beside it and, for a group the
// checks look at, the hidden warning picture at the right.
void AddHeading(QVBoxLayout *ALayout, QWidget *AParent, const char *ALabelName, QLabel *AWarning = nullptr)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *label = NewLabel(AParent, QString::fromLatin1(ALabelName));
    label->setFont(PixelFont("Gotham Pro Medium", 13));
    row->addWidget(label);
    auto *rule = new QFrame(AParent);
    rule->setFixedHeight(1);
    // Without the background fill the frame would not paint the palette's Window colour, and the
    // one-pixel rule would be invisible.
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    rule->setPalette(pal);
    row->addWidget(rule, 1);
    // A hidden widget takes no room in a Qt layout, so the rule beside the label gets shorter
    // while the warning is shown. A group without a warning keeps 24 pixels free at the right, the
    // width of that picture.
    if (AWarning)
        row->addWidget(AWarning);
    else
        row->addSpacing(24);
    ALayout->addSpacing(6);
    ALayout->addLayout(row);
}

QCheckBox *NewCheck(QWidget *AParent, const QString &AName)
{
    auto *box = new QCheckBox(AParent);
    box->setObjectName(AName);
    return box;
}

QVBoxLayout *PageLayout(QWidget *APage)
{
    auto *layout = new QVBoxLayout(APage);
    layout->setContentsMargins(14, 6, 14, 10);
    layout->setSpacing(6);
    return layout;
}

} // namespace

// The steps depend on each other: the pages create the buttons and boxes that are wired
// afterwards, the list event is set before the directory is loaded, and NewScenariy comes last
// because it fills widgets on every page.
TfrmScenariyEditor::TfrmScenariyEditor(TScenariyManager *AManager, QWidget *AOwner)
    : TForm(AOwner)
    , fManager(AManager)
{
    setObjectName(QStringLiteral("frmScenariyEditor"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(690, 600);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kDark);
    pal.setColor(QPalette::WindowText, kText);
    pal.setColor(QPalette::Text, kText);
    pal.setColor(QPalette::ButtonText, kText);
    pal.setColor(QPalette::Base, QColor(72, 72, 72));
    pal.setColor(QPalette::Button, QColor(72, 72, 72));
    setPalette(pal);
    setFont(PixelFont("Gotham Pro", 12));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto *top = new QHBoxLayout;
    lblScenariyCaption = NewLabel(this, QStringLiteral("lblScenariyCaption"));
    lblScenariyCaption->setFont(PixelFont("Gotham Pro", 13, true));
    cmbScenariyList = new TComboBox(this);
    cmbScenariyList->setObjectName(QStringLiteral("cmbScenariyList"));
    cmbScenariyList->setMinimumWidth(420);
    top->addWidget(lblScenariyCaption);
    top->addWidget(cmbScenariyList, 1);
    layout->addLayout(top);

    pgcScenariyWizard = new QTabWidget(this);
    pgcScenariyWizard->setObjectName(QStringLiteral("pgcScenariyWizard"));
    pgcScenariyWizard->setDocumentMode(true);
    // There are no scroll arrows, so the five tabs have to fit the fixed window width; the small
    // font and narrow padding of the style sheet below serve that. Longer translated captions need
    // checking against it.
    pgcScenariyWizard->setUsesScrollButtons(false);
    pgcScenariyWizard->tabBar()->setExpanding(false);
    pgcScenariyWizard->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: rgb(72,72,72); color: white; font-family: 'Gotham Pro'; font-weight: bold;"
        " font-size: 11px; padding: 6px 5px; }"
        "QTabBar::tab:selected { background: rgb(51,49,50); color: red; }"
        "QTabWidget::pane { border: 0; }"));
    layout->addWidget(pgcScenariyWizard, 1);
    // The order of these calls sets the tab indices. Translate addresses the tabs by the sep
    // constants, and ValidateScenariy switches to the page number in its result, so a new or moved
    // page has to match those numbers.
    BuildGeneralPage();
    BuildTypePage();
    BuildDevicesPage();
    BuildStatistikaPage();
    BuildConditionsPage();

    auto *bottom = new QHBoxLayout;
    btnScenariyNew = NewButton(this, "btnScenariyNew", "button_new");
    btnScenariySave = NewButton(this, "btnScenariySave", "button_save");
    btnScenariyDelete = NewButton(this, "btnScenariyDelete", "button_delete");
    btnClose = NewButton(this, "btnClose", "button_close");
    bottom->addWidget(btnScenariyNew);
    bottom->addWidget(btnScenariySave);
    bottom->addWidget(btnScenariyDelete);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    btnScenariyNew->OnClick = [this](QObject *) { btnScenariyNewClick(); };
    btnScenariySave->OnClick = [this](QObject *) { btnScenariySaveClick(); };
    btnScenariyDelete->OnClick = [this](QObject *) { btnScenariyDeleteClick(); };
    btnClose->OnClick = [this](QObject *) { btnCloseClick(); };
    btnScenariyComplectSetting->OnClick = [this](QObject *) { btnScenariyComplectSettingClick(); };
    btnKTsSetting->OnClick = [this](QObject *) { btnKTsSettingClick(); };
    btnQVSetting->OnClick = [this](QObject *) { btnQVSettingClick(); };
    btnYTSetting->OnClick = [this](QObject *) { btnYTSettingClick(); };
    // The activated signal comes from the operator's choice and not from setCurrentIndex, so code
    // that selects a scenario has to call the handler itself, as Initialize does. Picking the
    // current entry again also fires it and reloads that scenario.
    connect(cmbScenariyList, &QComboBox::activated, this, [this] { cmbScenariyListChange(); });
    // The clicked signal is not sent by setChecked, so filling the form does not run these rules.
    // ShowValues, LoadScenariyToForm and NewScenariy therefore call the update methods themselves.
    for (QCheckBox *box : {cbxKtsActive, cbxQVActive, cbxDravikActive})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateDevicesEnabled(); });
    for (QCheckBox *box : {cbxScenariyDrugOgon, cbxScenariyVampir, cbxScenariyZombi})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateModesEnabled(); });

    // FormCreate.
    pgcScenariyWizard->setCurrentWidget(tbsScenariyGeneral);
    if (fManager) {
        // Set before LoadScenariyDirectory, so a list reported during the load already reaches the
        // combo box. The lambda captures this, which is why the destructor has to clear it.
        fManager->OnUpdateScenariyList = [this](TScenariyManager *, const TScenariyNameList &AList) {
            DoUpdateScenariyList(AList);
        };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor on any way out of the block, including an exception.
        // Override cursors are stacked in Qt, so each set needs exactly one restore.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        fManager->LoadScenariyDirectory();
    }
    // From here on fNewScenariy is never null, which EditedScenariy relies on when nothing is
    // selected in the list.
    NewScenariy();
}

TfrmScenariyEditor::~TfrmScenariyEditor()
{
    // The manager outlives the window: its event must not reach it.
    if (fManager)
        fManager->OnUpdateScenariyList = nullptr;
    // The frames were initialized with pointers to conditions owned by a scenario. Left to Qt's
    // child cleanup they would be destroyed after the members of this class, when fFramesScenariy
    // has already let that scenario go.
    FreeConditionsFrames();
}

void TfrmScenariyEditor::BuildGeneralPage()
{
    tbsScenariyGeneral = new QWidget;
    tbsScenariyGeneral->setObjectName(QStringLiteral("tbsScenariyGeneral"));
    pgcScenariyWizard->addTab(tbsScenariyGeneral, QString());
    QWidget *page = tbsScenariyGeneral;
    QVBoxLayout *layout = PageLayout(page);

    imgScenariyNameWarning = NewWarning(page, "imgScenariyNameWarning");
    AddHeading(layout, page, "lblScenariyNameCaption", imgScenariyNameWarning);
    auto *nameRow = new QHBoxLayout;
    edtScenariyName = new QLineEdit(page);
    edtScenariyName->setObjectName(QStringLiteral("edtScenariyName"));
    edtScenariyName->setMaxLength(ScenariyNameMaxLength);
    edtScenariyName->setFixedWidth(300);
    nameRow->addWidget(edtScenariyName);
    nameRow->addWidget(NewLabel(page, QStringLiteral("lblMaxLenghtNameScenariy")), 1);
    layout->addLayout(nameRow);

    imgScenariyCommandsWarning = NewWarning(page, "imgScenariyCommandsWarning");
    AddHeading(layout, page, "lblScenariyCommandsCaption", imgScenariyCommandsWarning);
    auto *teams = new QGridLayout;
    teams->setHorizontalSpacing(8);
    // One grid row per team: colour square, check box, name edit and caption. The index i is the
    // team number used by ShowValues and FormValues, so a row's position and its data belong
    // together.
    for (int i = 0; i < 4; ++i) {
        imgTeams[i] = NewLabel(page, Name("img", kTeamNames[i]));
        imgTeams[i]->setFixedSize(20, 20);
        cbxTeams[i] = NewCheck(page, Name("cbx", kTeamNames[i]));
        cbxTeams[i]->setFixedWidth(24);
        edtCommandNames[i] = new QLineEdit(page);
        edtCommandNames[i]->setObjectName(Name("edtCommand", kTeamNames[i], "Name"));
        edtCommandNames[i]->setMaxLength(CommandNameMaxLength);
        edtCommandNames[i]->setFixedWidth(220);
        teams->addWidget(imgTeams[i], i, 0);
        teams->addWidget(cbxTeams[i], i, 1);
        teams->addWidget(edtCommandNames[i], i, 2);
        teams->addWidget(NewLabel(page, Name("edtCommand", kTeamNames[i], "Caption")), i, 3);
    }
    teams->setColumnStretch(3, 1);
    layout->addLayout(teams);

    AddHeading(layout, page, "lblScenariyTImeCaption");
    auto *timeRow = new QHBoxLayout;
    edtScenariyTime = new TSpinEdit(page);
    edtScenariyTime->setObjectName(QStringLiteral("edtScenariyTime"));
    edtScenariyTime->SetMinValue(ScenariyTimeMin);
    edtScenariyTime->SetMaxValue(ScenariyTimeMax);
    edtScenariyTime->SetMaxLength(3);
    edtScenariyTime->setFixedWidth(80);
    timeRow->addWidget(edtScenariyTime);
    timeRow->addWidget(NewLabel(page, QStringLiteral("edtScenariyTimeCaption")), 1);
    layout->addLayout(timeRow);

    AddHeading(layout, page, "lblScenariyComplectCaption");
    auto *complect = new QGridLayout;
    const std::array<const char *, 3> radios = {"rbxScenariyUsedGeneralComplectSettingCaption",
                                                "rbxScenariyUsedCommandsComplectSetting",
                                                "rbxScenariyUsedIndividualComplectSetting"};
    // The group makes the three buttons exclusive. Their texts are separate labels, so a button
    // itself is only 24 pixels wide.
    auto *group = new QButtonGroup(this);
    // The row number is also the stored setting: FormValues casts the index of the checked button
    // to TTypeComplectSetting, so the rows must stay in the order of that enum.
    for (int i = 0; i < 3; ++i) {
        rbxComplectSetting[i] = new QRadioButton(page);
        rbxComplectSetting[i]->setObjectName(QString::fromLatin1(radios[i]));
        rbxComplectSetting[i]->setFixedWidth(24);
        group->addButton(rbxComplectSetting[i]);
        complect->addWidget(rbxComplectSetting[i], i, 0);
        // The label's name is the button's with its first three letters exchanged:
        // rbxScenariyUsedCommandsComplectSetting becomes lblScenariyUsedCommandsComplectSetting,
        // the key Translate looks for.
        complect->addWidget(NewLabel(page, QString::fromLatin1(radios[i]).replace(0, 3, QStringLiteral("lbl"))), i, 1);
    }
    btnScenariyComplectSetting = NewButton(page, "btnScenariyComplectSetting", "button_settings");
    // One button serves all three choices, so it spans the three rows; its click handler looks at
    // which choice is checked.
    complect->addWidget(btnScenariyComplectSetting, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    complect->setColumnStretch(1, 1);
    layout->addLayout(complect);
    layout->addStretch(1);

    // Team colours: the squares and the boxes' backgrounds.
    for (int i = 0; i < 4; ++i) {
        imgTeams[i]->setPixmap(TeamSquare(kTeamColors[i]));
        // QColor::name() gives the #rrggbb form that a style sheet accepts; for the first team,
        // 244, 66, 54 becomes #f44236.
        cbxTeams[i]->setStyleSheet(QStringLiteral("QCheckBox { background-color: %1; }").arg(kTeamColors[i].name()));
    }
}

void TfrmScenariyEditor::BuildTypePage()
{
    tbsScenariyType = new QWidget;
    tbsScenariyType->setObjectName(QStringLiteral("tbsScenariyType"));
    pgcScenariyWizard->addTab(tbsScenariyType, QString());
    QWidget *page = tbsScenariyType;
    QVBoxLayout *layout = PageLayout(page);

    AddHeading(layout, page, "lblScenariyDrugOgonCaption");
    cbxScenariyDrugOgon = NewCheck(page, QStringLiteral("cbxScenariyDrugOgon"));
    layout->addWidget(cbxScenariyDrugOgon);

    // Builds one row of team boxes for a mode and stores them in ABoxes by team number. AMode goes
    // into the object names, so the two rows stay distinct: "Vampir" gives cbxRedCommand_Vampir
    // and lblApplyRegimCommand_Vampir.
    auto teamRow = [&](const char *AMode, std::array<QCheckBox *, 4> &ABoxes) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(NewLabel(page, Name("lblApplyRegimCommand_", AMode)));
        for (int i = 0; i < 4; ++i) {
            // The temporary QByteArray lives until the end of the full expression, so the pointer
            // from constData() is valid during the call to Name. It must not be kept in a variable
            // beyond this statement.
            QLabel *square = NewLabel(page, Name("img", kTeamNames[i], (QByteArray("Command_") + AMode).constData()));
            square->setPixmap(TeamSquare(kTeamColors[i]));
            square->setFixedSize(20, 20);
            ABoxes[i] = NewCheck(page, Name("cbx", kTeamNames[i], (QByteArray("Command_") + AMode).constData()));
            row->addSpacing(10);
            row->addWidget(square);
            row->addWidget(ABoxes[i]);
        }
        row->addStretch(1);
        layout->addLayout(row);
    };

    AddHeading(layout, page, "lblScenariyVampirCaption");
    cbxScenariyVampir = NewCheck(page, QStringLiteral("cbxScenariyVampir"));
    layout->addWidget(cbxScenariyVampir);
    teamRow("Vampir", cbxVampirTeams);

    AddHeading(layout, page, "lblScenariyZombiCaption");
    cbxScenariyZombi = NewCheck(page, QStringLiteral("cbxScenariyZombi"));
    layout->addWidget(cbxScenariyZombi);
    teamRow("Zombi", cbxZombiTeams);
    layout->addStretch(1);
}

void TfrmScenariyEditor::BuildDevicesPage()
{
    tbsScenariyDevices = new QWidget;
    tbsScenariyDevices->setObjectName(QStringLiteral("tbsScenariyDevices"));
    pgcScenariyWizard->addTab(tbsScenariyDevices, QString());
    QWidget *page = tbsScenariyDevices;
    QVBoxLayout *layout = PageLayout(page);

    // Builds one device group and hands its widgets back through the reference parameters, which
    // are the window's fields. ABoxes is generic because the three groups use arrays that may
    // differ in length; the loop takes the count from the array itself.
    auto deviceRow = [&](const char *ACaption, const char *AWarning, const char *AActive, const char *ABoxPrefix,
                         auto &ABoxes, const char *AButton, QCheckBox *&AActiveBox, QLabel *&AWarningImage,
                         TSpriteButton *&AButtonOut) {
        // The warning has to exist before the heading, since AddHeading places it at the end of
        // the heading row.
        AWarningImage = NewWarning(page, AWarning);
        AddHeading(layout, page, ACaption, AWarningImage);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        AActiveBox = NewCheck(page, QString::fromLatin1(AActive));
        row->addWidget(AActiveBox);
        auto *numbers = new QGridLayout;
        numbers->setHorizontalSpacing(10);
        numbers->setVerticalSpacing(4);
        for (int n = 0; n < int(ABoxes.size()); ++n) {
            ABoxes[n] = new TAdaptorCheckBoxControl(page);
            ABoxes[n]->setObjectName(QString::fromLatin1(ABoxPrefix) + QString::number(n + 1));
            // Device numbers start at 1 and array indices at 0: cbxKTKelmo[0] is named cbxKTKelmo1
            // and captioned №1.
            ABoxes[n]->SetCaption(QStringLiteral("№") + QString::number(n + 1));
            // Four boxes to a row: device 6 has n = 5 and lands in row 1, column 1.
            numbers->addWidget(ABoxes[n], n / 4, n % 4, Qt::AlignLeft);
        }
        row->addLayout(numbers, 1);
        AButtonOut = NewButton(page, AButton, "button_settings");
        row->addWidget(AButtonOut, 0, Qt::AlignTop);
        layout->addLayout(row);
    };
    deviceRow("lblScenariyKTsCaption", "imgScenariyKTKelmoWarning", "cbxKtsActive", "cbxKTKelmo", cbxKTKelmo,
              "btnKTsSetting", cbxKtsActive, imgScenariyKTKelmoWarning, btnKTsSetting);
    deviceRow("lblScenariyQVCaption", "imgScenariyQVWarning", "cbxQVActive", "cbxQV", cbxQV, "btnQVSetting",
              cbxQVActive, imgScenariyQVWarning, btnQVSetting);
    deviceRow("lblScenariyYTCaption", "imgScenariyDravikWarning", "cbxDravikActive", "cbxDravik", cbxDravik,
              "btnYTSetting", cbxDravikActive, imgScenariyDravikWarning, btnYTSetting);
    layout->addStretch(1);
}

void TfrmScenariyEditor::BuildStatistikaPage()
{
    tbsScenariyStatistika = new QWidget;
    tbsScenariyStatistika->setObjectName(QStringLiteral("tbsScenariyStatistika"));
    pgcScenariyWizard->addTab(tbsScenariyStatistika, QString());
    QWidget *page = tbsScenariyStatistika;
    QVBoxLayout *layout = PageLayout(page);
    AddHeading(layout, page, "lblScenariyStatisticScoreCaption");
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(5);
    for (int i = 0; i < ScoreWeightCount; ++i) {
        grid->addWidget(NewLabel(page, Name("lbl", kWeightNames[i])), i, 0);
        speWeights[i] = new TSpinEdit(page);
        speWeights[i]->setObjectName(Name("spe", kWeightNames[i]));
        speWeights[i]->SetMinValue(ScoreWeightMin);
        speWeights[i]->SetMaxValue(ScoreWeightMax);
        speWeights[i]->SetMaxLength(4);
        speWeights[i]->setFixedWidth(80);
        grid->addWidget(speWeights[i], i, 1);
    }
    // Equal stretch on both sides of the number edits keeps that column at its fixed width while
    // the labels and the empty third column share the rest.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
}

// The page starts with an empty content widget. CreateConditionsFrames fills it with one frame per
// condition whenever a scenario is shown, and LayoutConditionsFrames places them by hand without a
// Qt layout.
void TfrmScenariyEditor::BuildConditionsPage()
{
    tbsScenariyConditionsEndGame = new QWidget;
    tbsScenariyConditionsEndGame->setObjectName(QStringLiteral("tbsScenariyConditionsEndGame"));
    pgcScenariyWizard->addTab(tbsScenariyConditionsEndGame, QString());
    auto *layout = new QVBoxLayout(tbsScenariyConditionsEndGame);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlConditionsList = new QScrollArea(tbsScenariyConditionsEndGame);
    pnlConditionsList->setObjectName(QStringLiteral("pnlConditionsList"));
    pnlConditionsList->setFrameShape(QFrame::NoFrame);
    // The content is not resized by the scroll area; LayoutConditionsFrames sets its size from the
    // frames, and the scroll range follows from that.
    pnlConditionsList->setWidgetResizable(false);
    pnlConditionsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is permanent, so the usable width does not depend on how many frames there are;
    // LayoutConditionsFrames subtracts its width in every case.
    pnlConditionsList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fConditionsContent = new QWidget;
    fConditionsContent->setObjectName(QStringLiteral("pnlConditionsListContent"));
    fConditionsContent->setAutoFillBackground(true);
    pnlConditionsList->setWidget(fConditionsContent);
    layout->addWidget(pnlConditionsList);
}

// The index counts the combo box entries, which hold user scenarios only, not the manager's full
// list. An index out of range leaves the form as it is, which right after construction is the new
// scenario.
void TfrmScenariyEditor::Initialize(int AScenariyIndex)
{
    if (AScenariyIndex < 0 || AScenariyIndex >= cmbScenariyList->count())
        return;
    cmbScenariyList->setCurrentIndex(AScenariyIndex);
    cmbScenariyListChange();
}

// Both values are read once, by the FormShow call that follows the first show, so they have to be
// set before that. An empty name means that no settings editor opens by itself.
void TfrmScenariyEditor::SetParams(const QString &AParamAdaptorName, TTLXItemType AParamItemType)
{
    fParamAdaptorName = AParamAdaptorName;
    fParamItemType = AParamItemType;
}

// Can be called again after a language change, because the texts are read from the active language
// each time. Labels are found by object name, and a name without a widget is skipped without a
// message, so a mistyped key shows up only as an empty label.
void TfrmScenariyEditor::Translate()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    setWindowTitle(lang->ScenariyEditor_ScenariyEditor);
    // The table stores pointers to members, not texts, so it can be static and still serve
    // whichever language object is active.
    struct TText
    {
        const char *Name;
        QString TCustomLang::*Field;
    };
    static const TText texts[] = {
        {"lblScenariyCaption", &TCustomLang::ScenariyEditor_ScenariyCaption},
        {"lblScenariyNameCaption", &TCustomLang::ScenariyEditor_ScenariyNameCaption},
        {"lblScenariyCommandsCaption", &TCustomLang::ScenariyEditor_ScenariyCommandsCaption},
        {"lblMaxLenghtNameScenariy", &TCustomLang::Scenariyeditor_MaxLenghtNameScenariy},
        {"edtCommandRedCaption", &TCustomLang::ScenariyEditor_CommandRedCaption},
        {"edtCommandBlueCaption", &TCustomLang::ScenariyEditor_CommandBlueCaption},
        {"edtCommandYellowCaption", &TCustomLang::ScenariyEditor_CommandYellowCaption},
        {"edtCommandGreenCaption", &TCustomLang::ScenariyEditor_CommandGreenCaption},
        {"lblScenariyTImeCaption", &TCustomLang::ScenariyEditor_ScenariyTimeCaption},
        {"edtScenariyTimeCaption", &TCustomLang::ScenariyEditor_ScenariyTimerCaption},
        {"lblScenariyComplectCaption", &TCustomLang::ScenariyEditor_ScenariyComplectCaption},
        {"lblScenariyUsedGeneralComplectSettingCaption", &TCustomLang::ScenariyEditor_ScenariyUsedGeneralComplectSetting},
        {"lblScenariyUsedCommandsComplectSetting", &TCustomLang::ScenariyEditor_ScenariyUsedCommandsComplectSetting},
        {"lblScenariyUsedIndividualComplectSetting", &TCustomLang::ScenariyEditor_ScenariyUsedIndividualComplectSetting},
        {"lblScenariyDrugOgonCaption", &TCustomLang::ScenariyEditor_ScenariyDrugOgonCaption},
        {"lblScenariyKTsCaption", &TCustomLang::ScenariyEditor_ScenariyKTsCaption},
        {"lblScenariyQVCaption", &TCustomLang::ScenariyEditor_ScenariyQVCaption},
        {"lblScenariyYTCaption", &TCustomLang::ScenariyEditor_ScenariyYTCaption},
        {"lblScenariyVampirCaption", &TCustomLang::ScenariyEditor_VampirCaption},
        {"lblScenariyZombiCaption", &TCustomLang::ScenariyEditor_ZombiCaption},
        {"lblApplyRegimCommand_Zombi", &TCustomLang::ScenariyEditor_ApplyRegimCommand},
        {"lblApplyRegimCommand_Vampir", &TCustomLang::ScenariyEditor_ApplyRegimCommand},
        {"lblScenariyStatisticScoreCaption", &TCustomLang::KoficientOchkov},
        {"lblOchkiOnDamageSet", &TCustomLang::OchkiOnDamageSet},
        {"lblOchkiOnDamageGet", &TCustomLang::OchkiOnDamageGet},
        {"lblOchkiOnShot", &TCustomLang::OchkiOnShot},
        {"lblOchkiOnDead", &TCustomLang::OchkiOnDead},
        {"lblOchkiPopadaniyOnKT", &TCustomLang::OchkiPopadaniyOnKT},
        {"lblOchkiPopadaniyOnDravik", &TCustomLang::OchkiPopadaniyOnDravik},
        {"lblOchkiPopadaniyOnBase", &TCustomLang::OchkiPopadaniyOnBase},
        {"lblOchkiOnFrag", &TCustomLang::OchkiOnFrag},
        {"lblOchkiOnShotPlayerMyTeam", &TCustomLang::OchkiOnShotPlayerHisTeam},
        {"lblDeleaveryFlagPoint", &TCustomLang::OchkiDeleaveryFlagPoint},
        {"lblCaptureFlagPoint", &TCustomLang::OchkiCaptureFlagPoint},
        {"lblLoseFlagPoint", &TCustomLang::OchkiLoseFlagPoint},
    };
    for (const TText &t : texts)
        if (auto *label = findChild<QLabel *>(QString::fromLatin1(t.Name)))
            label->setText(lang->*t.Field);
    cbxScenariyDrugOgon->setText(lang->ScenariyEditor_ScenariyDrugOgon);
    cbxScenariyVampir->setText(lang->ScenariyEditor_VampirRegimRazrehon);
    cbxScenariyZombi->setText(lang->ScenariyEditor_ZombiRegimRazrehon);
    pgcScenariyWizard->setTabText(sepGeneral, lang->ScenariyEditor_ScenariyGeneral);
    pgcScenariyWizard->setTabText(sepType, lang->ScenariyEditor_ScenariyType);
    pgcScenariyWizard->setTabText(sepDevices, lang->ScenariyEditor_ScenariyDevices);
    pgcScenariyWizard->setTabText(sepStatistika, lang->ScenariyEditor_Statistic);
    pgcScenariyWizard->setTabText(sepConditions, lang->ScenariyEditor_Uslovija);
    // A hidden tab keeps its index, so the sep constants and the page numbers from the checks stay
    // valid. The boxes on it still exist, and ShowValues and FormValues carry their values through
    // as usual.
    pgcScenariyWizard->setTabVisible(sepType, GetAppSettingManager()->AppType() != AptNoTulex);
}

// ---- The list -----------------------------------------------------------------------

TScenariy *TfrmScenariyEditor::GetSelectedScenariy() const
{
    // The pointer does not own the scenario: fListScenariys does, until the next
    // DoUpdateScenariyList. Null means that no entry is selected and the form belongs to a new
    // scenario; FormValues and the save handler rely on this.
    const int index = cmbScenariyList->currentIndex();
    return index >= 0 && index < fListScenariys.size() ? fListScenariys.at(index).get() : nullptr;
}

TScenariy *TfrmScenariyEditor::EditedScenariy() const
{
    // The settings editors change the object returned here directly: the selected scenario, or the
    // working copy when none is selected. The save handler later copies that working copy into the
    // scenario it adds.
    TScenariy *selected = GetSelectedScenariy();
    return selected ? selected : fNewScenariy.get();
}

void TfrmScenariyEditor::DoUpdateScenariyList(const TScenariyNameList &AList)
{
    {
        const QSignalBlocker blocker(cmbScenariyList);
        cmbScenariyList->clear();
        // This releases the window's references to the old entries. The scenario whose conditions
        // are on screen stays alive because fFramesScenariy holds it separately.
        fListScenariys.clear();
        // Entries that are not user scenarios are skipped in both lists at once, so the indices
        // stay parallel. If the first of three entries is skipped, the second gets index 0 and the
        // third index 1.
        for (const TScenariyListItem &item : AList) {
            if (!item.Scenariy || item.Scenariy->ScenariyType() != stUserScenariy)
                continue;
            cmbScenariyList->addItem(item.Name);
            fListScenariys.append(item.Scenariy);
        }
        // A QComboBox selects the first item added to an empty list by itself, which would make
        // the form look like an edit of that scenario. The selection is cleared here, and a caller
        // that wants one sets it afterwards, as saving does.
        cmbScenariyList->setCurrentIndex(-1);
    }
    TScenariy *selected = GetSelectedScenariy();
    if (selected)
        LoadScenariyToForm(fListScenariys.at(cmbScenariyList->currentIndex()));
}

// Compares by address, not by name. If the scenario is absent, index stays -1 and the selection is
// cleared. The form is not reloaded, since after a save it already shows what was written.
void TfrmScenariyEditor::SelectScenariyInList(const TScenariy *AScenariy)
{
    const QSignalBlocker blocker(cmbScenariyList);
    int index = -1;
    for (int i = 0; i < fListScenariys.size(); ++i)
        if (fListScenariys.at(i).get() == AScenariy)
            index = i;
    cmbScenariyList->setCurrentIndex(index);
}

void TfrmScenariyEditor::cmbScenariyListChange()
{
    const int index = cmbScenariyList->currentIndex();
    if (index >= 0 && index < fListScenariys.size())
        LoadScenariyToForm(fListScenariys.at(index));
}

// ---- Showing ------------------------------------------------------------------------

void TfrmScenariyEditor::ShowValues(const TScenariyEditorValues &AValues)
{
    // Fills the widgets of the first three pages. The score weights and the condition frames are
    // not handled here; the callers add them with LoadStatistikaEffectParams and
    // CreateConditionsFrames.
    edtScenariyName->setText(AValues.Name);
    for (int i = 0; i < 4; ++i) {
        cbxTeams[i]->setChecked(AValues.Teams[i]);
        edtCommandNames[i]->setText(AValues.TeamNames[i]);
    }
    edtScenariyTime->SetValue(AValues.Time);
    // An unset setting, or one outside 0 to 2, selects the first button, so the array is never
    // indexed out of range: 1 checks the second button and 5 the first.
    const int setting = AValues.ComplectSetting ? int(*AValues.ComplectSetting) : 0;
    rbxComplectSetting[setting >= 0 && setting < 3 ? setting : 0]->setChecked(true);

    cbxScenariyDrugOgon->setChecked(AValues.DrugOgon);
    cbxScenariyVampir->setChecked(AValues.Vampir);
    cbxScenariyZombi->setChecked(AValues.Zombi);
    for (int i = 0; i < 4; ++i) {
        cbxVampirTeams[i]->setChecked(AValues.VampirTeams[i]);
        cbxZombiTeams[i]->setChecked(AValues.ZombiTeams[i]);
    }

    cbxKtsActive->setChecked(AValues.KTKelmoActive);
    cbxQVActive->setChecked(AValues.QVActive);
    cbxDravikActive->setChecked(AValues.DravikActive);
    // Has to stand between the two groups of assignments: it reads the three activity boxes set
    // just above, and the number boxes below must have their enabled state before they get their
    // checks.
    UpdateDevicesEnabled();
    // A number box of an inactive row is disabled and keeps no check.
    for (int n = 0; n < KTKelmoDeviceCount; ++n)
        cbxKTKelmo[n]->SetChecked(AValues.KTKelmo[n]);
    for (int n = 0; n < QVDeviceCount; ++n)
        cbxQV[n]->SetChecked(AValues.QV[n]);
    for (int n = 0; n < DravikDeviceCount; ++n)
        cbxDravik[n]->SetChecked(AValues.Dravik[n]);
}

// Reloads the scenario from its storage first and only then reads it into the form, so every
// widget shows the same state. A null pointer leaves the form untouched.
void TfrmScenariyEditor::LoadScenariyToForm(const std::shared_ptr<TScenariy> &AScenariy)
{
    if (!AScenariy)
        return;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // What was changed in memory and not saved is dropped.
        AScenariy->LoadScenariy(true);
    }
    ShowValues(ScenariyToValues(*AScenariy));
    HideWarnings();
    // Comes after HideWarnings, which still goes through the previous frames; here those are
    // deleted and replaced by frames for this scenario.
    CreateConditionsFrames(AScenariy);
    LoadStatistikaEffectParams(*AScenariy);
    UpdateDevicesEnabled();
    // ShowValues has set the mode boxes with setChecked, which sends no clicked signal, so the
    // rules between the modes have to be applied here.
    UpdateModesEnabled();
}

void TfrmScenariyEditor::NewScenariy()
{
    // The frames go first, because they may still point at conditions of the working copy that the
    // next line replaces.
    FreeConditionsFrames();
    fNewScenariy = std::make_shared<TScenariy>();
    fNewScenariy->SetScenariyType(stUserScenariy);
    {
        const QSignalBlocker blocker(cmbScenariyList);
        // With no entry selected, FormValues reports IsNew and saving takes the branch that adds a
        // scenario instead of overwriting the one shown before.
        cmbScenariyList->setCurrentIndex(-1);
    }
    TScenariyEditorValues empty = ScenariyToValues(*fNewScenariy);
    empty.IsNew = true;
    ShowValues(empty);
    pgcScenariyWizard->setCurrentWidget(tbsScenariyGeneral);
    HideWarnings();
    CreateConditionsFrames(fNewScenariy);
    LoadStatistikaEffectParams(*fNewScenariy);
    UpdateDevicesEnabled();
    UpdateModesEnabled();
}

// The row number picks the field through the pointer-to-member table, so speWeights, kWeightNames
// and ScoreWeightFields must agree in order and length.
void TfrmScenariyEditor::LoadStatistikaEffectParams(const TScenariy &AScenariy)
{
    const TScenariyStatistikaEffectParams &weights = AScenariy.ScenariyStatistikaEffectParams();
    for (int i = 0; i < ScoreWeightCount; ++i)
        speWeights[i]->SetValue(weights.*ScoreWeightFields[i]);
}

// Clears the marks of the previous check: the five warning pictures and the mark on each condition
// frame. It runs at the start of every check, so a mark that has been dealt with does not linger
// beside a new one.
void TfrmScenariyEditor::HideWarnings()
{
    for (QLabel *image : {imgScenariyNameWarning, imgScenariyCommandsWarning, imgScenariyKTKelmoWarning,
                          imgScenariyQVWarning, imgScenariyDravikWarning})
        image->hide();
    for (TFormConditionEndGameCustom *frame : fConditionsFrameList)
        frame->ValidateVisible(false);
}

// ---- Condition frames ---------------------------------------------------------------

void TfrmScenariyEditor::FreeConditionsFrames()
{
    // The frames are deleted before fFramesScenariy is released, so the conditions they were given
    // outlive them. Clearing the list afterwards leaves no dangling pointers, and a second call
    // does nothing.
    for (TFormConditionEndGameCustom *frame : fConditionsFrameList)
        delete frame;
    fConditionsFrameList.clear();
    fFramesScenariy.reset();
}

void TfrmScenariyEditor::CreateConditionsFrames(const std::shared_ptr<TScenariy> &AScenariy)
{
    FreeConditionsFrames();
    // The shared pointer keeps the scenario alive as long as the frames work with its conditions,
    // even if the list is refilled meanwhile.
    fFramesScenariy = AScenariy;
    TConditionEndGameList &conditions = AScenariy->ConditionEndGameList();
    for (int i = 0; i < conditions.ConditionsCount(); ++i) {
        TConditionEndGameCustom *condition = conditions.GetConditionsByIndex(i);
        TFormConditionEndGameCustom *frame = CreateConditionFrame(condition->ConditionEndGameType());
        // Qt hides a widget when its parent changes, so show() has to follow setParent.
        frame->setParent(fConditionsContent);
        frame->show();
        frame->Initialize(condition);
        // The frames are kept in the order of the scenario's conditions. FormValues collects them
        // in this order, so ConditionIndex of a check result leads back to the right frame.
        fConditionsFrameList.push_back(frame);
    }
    LayoutConditionsFrames();
}

void TfrmScenariyEditor::LayoutConditionsFrames()
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A scroll area that has not been laid out yet is about 100 pixels wide, so the width is then
    // derived from the window, less the two 8-pixel margins and the scroll bar. With a 16-pixel
    // bar that is 690 - 16 - 16 = 658.
    const int width = pnlConditionsList->width() > scrollBar + 100 ? pnlConditionsList->width() - scrollBar
                                                                    : this->width() - 16 - scrollBar;
    // Stacks the frames without gaps, and top ends as the height of the content. Frames of 60 and
    // 80 pixels stand at 0 and 60 and give a content height of 140; without frames the height is
    // 0.
    int top = 0;
    for (TFormConditionEndGameCustom *frame : fConditionsFrameList) {
        frame->setFixedWidth(width);
        frame->move(0, top);
        top += frame->height();
    }
    fConditionsContent->resize(width, top);
}

// ---- Enabling rules -----------------------------------------------------------------

void TfrmScenariyEditor::UpdateDevicesEnabled()
{
    // Each number box follows the activity box of its own group. The method derives everything
    // from the current checks, so it can be called at any time and repeatedly.
    for (TAdaptorCheckBoxControl *box : cbxKTKelmo)
        box->setEnabled(cbxKtsActive->isChecked());
    for (TAdaptorCheckBoxControl *box : cbxQV)
        box->setEnabled(cbxQVActive->isChecked());
    for (TAdaptorCheckBoxControl *box : cbxDravik)
        box->setEnabled(cbxDravikActive->isChecked());
}

void TfrmScenariyEditor::UpdateModesEnabled()
{
    auto zombiGroup = [this](bool AEnabled) {
        SetXPCheckBoxEnabled(cbxScenariyZombi, AEnabled);
        for (QCheckBox *box : cbxZombiTeams)
            SetCheckBoxEnabled(box, AEnabled);
    };
    auto vampirGroup = [this](bool AEnabled) {
        SetXPCheckBoxEnabled(cbxScenariyVampir, AEnabled);
        for (QCheckBox *box : cbxVampirTeams)
            SetCheckBoxEnabled(box, AEnabled);
    };
    // Everything is enabled first and then restricted from the current checks, so unchecking a
    // mode releases what it had blocked. Zombi excludes both other modes, while DrugOgon and
    // Vampir each exclude only Zombi and can be on together.
    SetXPCheckBoxEnabled(cbxScenariyDrugOgon, true);
    zombiGroup(true);
    vampirGroup(true);
    if (cbxScenariyDrugOgon->isChecked())
        zombiGroup(false);
    if (cbxScenariyZombi->isChecked()) {
        SetXPCheckBoxEnabled(cbxScenariyDrugOgon, false);
        vampirGroup(false);
    }
    if (cbxScenariyVampir->isChecked())
        zombiGroup(false);
}

// ---- Checks and saving --------------------------------------------------------------

TScenariyEditorValues TfrmScenariyEditor::FormValues() const
{
    // Takes a snapshot of the widgets without changing them. Disabled boxes are read as well, and
    // the texts are passed on as typed.
    TScenariyEditorValues v;
    v.IsNew = GetSelectedScenariy() == nullptr;
    v.Name = edtScenariyName->text();
    for (int i = 0; i < 4; ++i) {
        v.Teams[i] = cbxTeams[i]->isChecked();
        v.TeamNames[i] = edtCommandNames[i]->text();
        v.VampirTeams[i] = cbxVampirTeams[i]->isChecked();
        v.ZombiTeams[i] = cbxZombiTeams[i]->isChecked();
    }
    v.Time = edtScenariyTime->Value();
    // Stays unset when no button is checked, so the check can tell a missing choice from the first
    // one, whose value is 0.
    v.ComplectSetting.reset();
    for (int i = 0; i < 3; ++i)
        if (rbxComplectSetting[i]->isChecked())
            v.ComplectSetting = TTypeComplectSetting(i);
    v.DrugOgon = cbxScenariyDrugOgon->isChecked();
    v.Vampir = cbxScenariyVampir->isChecked();
    v.Zombi = cbxScenariyZombi->isChecked();
    v.KTKelmoActive = cbxKtsActive->isChecked();
    v.QVActive = cbxQVActive->isChecked();
    v.DravikActive = cbxDravikActive->isChecked();
    for (int n = 0; n < KTKelmoDeviceCount; ++n)
        v.KTKelmo[n] = cbxKTKelmo[n]->Checked();
    for (int n = 0; n < QVDeviceCount; ++n)
        v.QV[n] = cbxQV[n]->Checked();
    for (int n = 0; n < DravikDeviceCount; ++n)
        v.Dravik[n] = cbxDravik[n]->Checked();
    for (int i = 0; i < ScoreWeightCount; ++i)
        v.Weights[i] = speWeights[i]->Value();
    for (TFormConditionEndGameCustom *frame : fConditionsFrameList)
        v.Conditions.append(frame->FrameValues());
    return v;
}

// Shows the result of the checks: the warning picture, the page, the condition frame and the
// focus, then the message. Returns true only if the values passed; the caller must not save
// otherwise.
bool TfrmScenariyEditor::ValidateScenariy()
{
    HideWarnings();
    // The tlx:: qualifier is needed because the member function of the same name hides the free
    // one that does the checking.
    const TScenariyValidation result = tlx::ValidateScenariy(FormValues());
    if (result.Passed())
        return true;
    if (!result.Warning.isEmpty())
        if (auto *image = findChild<QLabel *>(result.Warning))
            image->show();
    // The page is switched first, since the frame to scroll to and the control to focus are meant
    // to be seen on it.
    pgcScenariyWizard->setCurrentIndex(result.Page);
    // An index outside the frame list, such as -1, means that no condition frame is marked.
    if (result.ConditionIndex >= 0 && result.ConditionIndex < int(fConditionsFrameList.size())) {
        TFormConditionEndGameCustom *frame = fConditionsFrameList.at(result.ConditionIndex);
        frame->ValidateVisible(true);
        // The frame's y is its offset within the scrolled content, so as a scroll value it brings
        // the frame to the top. The scroll bar limits the value to its range, so the last frames
        // may stand lower.
        pnlConditionsList->verticalScrollBar()->setValue(frame->y());
    }
    if (!result.Focus.isEmpty())
        if (auto *control = findChild<QWidget *>(result.Focus))
            control->setFocus();
    // The message comes last, so the marked place is already set up behind the dialog when the
    // operator reads it.
    ShowMessageDialog(result.Message, mtWarning, mbOK);
    return false;
}

void TfrmScenariyEditor::btnScenariySaveClick()
{
    if (!ValidateScenariy())
        return;
    // Read once, before the manager is touched, so the values written are those on the form at the
    // click, even if the list is refilled on the way.
    const TScenariyEditorValues values = FormValues();
    // Stays null for a new scenario. For a selected one it becomes a second owner next to the
    // list, which keeps the object alive when UpdateScenariyList clears the window's list before
    // SelectScenariyInList uses it.
    std::shared_ptr<TScenariy> target;
    if (TScenariy *selected = GetSelectedScenariy()) {
        for (const auto &s : std::as_const(fListScenariys))
            if (s.get() == selected)
                target = s;
    }
    bool created = false;
    QString error;
    bool saved = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        if (!target) {
            // The new scenario takes the working copy with what the kit and
            // device editors changed in it; the form's values, the
            // conditions included, are then written into the new one.
            target = fManager->AddScenariy(TScenariyManager::PrepareScenaroyFileName(edtScenariyName->text()));
            target->Assign(*fNewScenariy);
            // Remembers that this save added the scenario. If writing fails, only such an entry is
            // taken out of the manager again; a scenario that existed before stays there.
            created = true;
        }
        ValuesToScenariy(values, *target);
        saved = target->SaveScenariy(&error);
        if (!saved && created)
            fManager->RemoveScenariy(target.get());
    }
    // The error is shown outside the block above, so the wait cursor has been restored before the
    // dialog waits for the operator. The form and the selection stay as they were, and the save
    // can be tried again.
    if (!saved) {
        ShowMessageDialog(GetManagerLanguage()->ActiveLang()->ScenariyEditor_MsgScenariySaveError + u'\n' + error,
                          mtError, mbOK);
        return;
    }
    fManager->UpdateScenariyList();
    // Refilling the list leaves nothing selected, so the saved scenario is selected afterwards.
    // Without this the next save would treat the form as a new scenario.
    SelectScenariyInList(target.get());
}

void TfrmScenariyEditor::btnScenariyDeleteClick()
{
    if (ShowMessageDialog(GetManagerLanguage()->ActiveLang()->ScenariyEditor_MsgViHotiteUdalitScenariy, mtConfirmation,
                          mbYes | mbNo)
        != mrYes)
        return;
    // With nothing selected there is no scenario to delete, and a confirmed click just resets the
    // form. The condition frames still belong to the deleted scenario at this point;
    // fFramesScenariy holds it until NewScenariy removes them.
    if (TScenariy *selected = GetSelectedScenariy())
        fManager->DeleteScenariy(selected);
    NewScenariy();
}

void TfrmScenariyEditor::btnScenariyNewClick() { NewScenariy(); }

void TfrmScenariyEditor::btnCloseClick() { close(); }

// ---- Settings editors ---------------------------------------------------------------

void TfrmScenariyEditor::ShowSettingsEditor(const TShowSettingsEditor &AEditor, const QString &AParam)
{
    // Turns the parameter into a number, with -1 for anything that is not one: " 7 " gives 7,
    // while an empty text or "abc" gives -1.
    bool ok = false;
    int id = AParam.trimmed().toInt(&ok);
    if (!ok)
        id = -1;
    // An editor that has not been installed is skipped. The editor receives the scenario by
    // reference and works on the object in memory; storing it is left to the save button.
    if (AEditor)
        AEditor(this, *EditedScenariy(), id);
}

void TfrmScenariyEditor::btnScenariyComplectSettingClick()
{
    // The parameter follows the checked choice, not its index: the first button gives 0, the
    // second -1 and the third 1. The choice on the form counts here, even if it has not been
    // saved.
    QString param = QStringLiteral("0");
    if (rbxComplectSetting[1]->isChecked())
        param = QStringLiteral("-1");
    else if (rbxComplectSetting[2]->isChecked())
        param = QStringLiteral("1");
    ShowSettingsEditor(ScenariySettingsEditors().Complect, param);
}

// The device buttons pass an empty parameter, which reaches the editor as -1; a device number is
// passed only when the window was opened for one through SetParams.
void TfrmScenariyEditor::btnKTsSettingClick() { ShowSettingsEditor(ScenariySettingsEditors().KTKelmo, QString()); }
void TfrmScenariyEditor::btnQVSettingClick() { ShowSettingsEditor(ScenariySettingsEditors().QV, QString()); }
void TfrmScenariyEditor::btnYTSettingClick() { ShowSettingsEditor(ScenariySettingsEditors().Dravik, QString()); }

void TfrmScenariyEditor::FormShow()
{
    if (fParamAdaptorName.isEmpty())
        return;
    // The devices page is shown for every item type, even for ItCommand, which has no editor to
    // open.
    pgcScenariyWizard->setCurrentWidget(tbsScenariyDevices);
    const TScenariySettingsEditors &editors = ScenariySettingsEditors();
    // The adaptor name goes to the editor as its parameter and has to be a number to arrive as
    // one; any other text becomes -1 in ShowSettingsEditor.
    switch (fParamItemType) {
    case ItPlayer: ShowSettingsEditor(editors.Complect, fParamAdaptorName); break;
    case ItQV: ShowSettingsEditor(editors.QV, fParamAdaptorName); break;
    case ItDravik: ShowSettingsEditor(editors.Dravik, fParamAdaptorName); break;
    case ItKTK: ShowSettingsEditor(editors.KTKelmo, fParamAdaptorName); break;
    case ItCommand: break;
    }
}

void TfrmScenariyEditor::showEvent(QShowEvent *AEvent)
{
    TForm::showEvent(AEvent);
    // Runs on every show, because the widths measured while the window was being built may not
    // have been the final ones.
    LayoutConditionsFrames();
    // A window can get several show events, for example after being minimized, but the editor
    // requested through SetParams should open just once.
    if (fShown)
        return;
    fShown = true;
    // Another modal window must not open inside this one's show.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

} // namespace tlx
