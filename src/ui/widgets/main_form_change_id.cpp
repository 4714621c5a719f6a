/*
 * Builds the change-ID tab from a table of widget names and hands its clicks to the device
 * service. The constructor makes one block of widgets for each of four device kinds, and later
 * clicks and refreshes find the widgets by the kind's index in fBlocks. Some lists and the
 * translated texts are not filled by the constructor: FillComplectIDLists and TranslateLang have
 * to be called for them. A timer polls the game state for the boot buttons, and the two change
 * commands open a dialog only for certain results.
 */
#include "ui/widgets/main_form_change_id.h"

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/form_utils.h"
#include "ui/widgets/frm_sound_edit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tlx {

namespace {

// One row per device block. The label names serve as lookup keys too: TranslateLang finds its
// labels by the same strings, so a name changed here must be changed there.
struct TBlockNames
{
    const char *Panel, *Heading, *FromLabel, *ToLabel, *From, *To, *Change, *BootTarget, *Boot;
    int Max;          // items of the device lists ("1".."Max"); 0: filled later
    bool AcceptsTyping;
};

// In kind order: kit, control point, multi-function device, game station.
constexpr TBlockNames Names[4] = {
    {"Panel22", "Label136", "Label137", "Label138", "cmxComplectIDFrom", "cmxComplectIDTo", "ButtonChangeID_Kit", "cbxIDSetBootModeKit",
     "btn_In_Boot_Kit", 0, false},
    {"ChangeID_KTs", "lblChangeID_KTs", "From_Block_ChanegID_KTs", "To__Block_ChanegID_KTs", "cmbChangeID_KTKelmoOld", "cmbChangeID_KTKelmoNew",
     "ButtonChangeID_KTKelmo", "cbxIDSetBootModeKTKelmo", "btn_In_Boot_KTKelmo", 4, false},
    {"Panel24", "Label157", "Label158", "Label159", "cmbChangeID_DravikOld", "cmbChangeID_DravikNew", "ButtonChangeID_Dravik",
     "cbxIDSetBootModeDravik", "btn_In_Boot_Dravik", 8, false},
    {"ChangeID_QV", "TextChange", "Text_from", "Text_to", "cmbChangeID_QVOld", "cmbChangeID_QVNew", "ButtonChangeID_QV",
     "cbxIDSetBootModeQV", "btn_In_Boot_QV", 8, true},
};

QComboBox *Combo(QWidget *AParent, const char *AName, bool AEditable)
{
    auto *c = new QComboBox(AParent);
    c->setObjectName(QString::fromLatin1(AName));
    // Editable so the text, not the index, is what counts; a combo that
    // takes a value only from its list is not editable.
    c->setEditable(AEditable);
    return c;
}

} // namespace

TMainFormChangeIdPage::TMainFormChangeIdPage(QWidget *AParent)
    : QWidget(AParent)
{
    setObjectName(QStringLiteral("tbsSettings_ChanegID"));
    auto *root = new QVBoxLayout(this);
    // k is at once the row of Names, the slot in fBlocks and the value cast to TServiceDeviceKind.
    // The enum, the table and the array must therefore keep the same order, counted from 0 to 3.
    for (int k = 0; k < 4; ++k) {
        const TBlockNames &n = Names[k];
        auto *panel = new QWidget(this);
        panel->setObjectName(QString::fromLatin1(n.Panel));
        auto *grid = new QGridLayout(panel);
        auto *heading = new QLabel(panel);
        heading->setObjectName(QString::fromLatin1(n.Heading));
        grid->addWidget(heading, 0, 0, 1, 4);
        for (int c = 0; c < 2; ++c) {
            auto *label = new QLabel(panel);
            label->setObjectName(QString::fromLatin1(c == 0 ? n.FromLabel : n.ToLabel));
            grid->addWidget(label, 1, c);
        }
        TBlock &b = fBlocks[size_t(k)];
        b.From = Combo(panel, n.From, n.AcceptsTyping);
        // A control point's new ID may be typed although the list ends at 4, but its old ID has to
        // be picked from the list. The last table row lets both be typed.
        b.To = Combo(panel, n.To, n.AcceptsTyping || k == sdkKTKelmo);
        // Max 4 gives "1" to "4". With Max 0 the body does not run, so the kit combos stay empty
        // until FillComplectIDLists.
        for (int i = 1; i <= n.Max; ++i) {
            b.From->addItem(QString::number(i));
            b.To->addItem(QString::number(i));
        }
        b.Change = new QPushButton(QStringLiteral("OK"), panel);
        b.Change->setObjectName(QString::fromLatin1(n.Change));
        b.BootTarget = Combo(panel, n.BootTarget, false);
        b.Boot = new QPushButton(panel);
        b.Boot->setObjectName(QString::fromLatin1(n.Boot));
        grid->addWidget(b.From, 2, 0);
        grid->addWidget(b.To, 2, 1);
        grid->addWidget(b.Change, 2, 2);
        grid->addWidget(b.BootTarget, 3, 0);
        grid->addWidget(b.Boot, 3, 1);
        root->addWidget(panel);
        const auto kind = TServiceDeviceKind(k);
        // The kind is captured by value because the click comes long after the loop variable is
        // gone.
        connect(b.Change, &QPushButton::clicked, this, [this, kind] { ChangeIdClick(kind); });
        connect(b.Boot, &QPushButton::clicked, this, [this, kind] { BootClick(kind); });
    }
    pnlChangeTypeTager = new QWidget(this);
    pnlChangeTypeTager->setObjectName(QStringLiteral("pnlChangeTypeTager"));
    auto *row = new QGridLayout(pnlChangeTypeTager);
    int column = 0;
    for (const char *name : {"lblChangeTypeTagerCaption", "lblChangeTagerID", "lblChangeTagerType"}) {
        auto *label = new QLabel(pnlChangeTypeTager);
        label->setObjectName(QString::fromLatin1(name));
        // The first label spans all three columns of row 0. The next two land in row 1, columns 0
        // and 1, right above the combos they describe in row 2.
        if (column == 0)
            row->addWidget(label, 0, 0, 1, 3);
        else
            row->addWidget(label, 1, column - 1);
        ++column;
    }
    cbxIDtagerForChangType = Combo(pnlChangeTypeTager, "cbxIDtagerForChangType", false);
    cbxTagerType = Combo(pnlChangeTypeTager, "cbxTagerType", false);
    btnChangeType = new QPushButton(QStringLiteral("OK"), pnlChangeTypeTager);
    btnChangeType->setObjectName(QStringLiteral("btnChangeType"));
    row->addWidget(cbxIDtagerForChangType, 2, 0);
    row->addWidget(cbxTagerType, 2, 1);
    row->addWidget(btnChangeType, 2, 2);
    connect(btnChangeType, &QPushButton::clicked, this, [this] { btnChangeTypeClick(); });
    root->addWidget(pnlChangeTypeTager);

    // The tagger sound editor's entry stays hidden.
    btnSettingSoundInTager = new QPushButton(this);
    btnSettingSoundInTager->setObjectName(QStringLiteral("btnSettingSoundInTager"));
    btnSettingSoundInTager->hide();
    lblSettingSoundInTager = new QLabel(this);
    lblSettingSoundInTager->setObjectName(QStringLiteral("lblSettingSoundInTager"));
    lblSettingSoundInTager->hide();
    connect(btnSettingSoundInTager, &QPushButton::clicked, this, [this] { btnSettingSoundInTagerClick(); });
    root->addStretch(1);

    // What an action's update does on idle: the boot buttons follow the
    // game state.
    fActionUpdate = new QTimer(this);
    // The buttons can lag behind the game state by about 200 ms. IsGamePlay is read at each tick,
    // so it may be assigned after the page is built.
    fActionUpdate->setInterval(200);
    connect(fActionUpdate, &QTimer::timeout, this, [this] { ActSetBootModeUpdate(); });
    fActionUpdate->start();
}

TMainFormChangeIdPage::~TMainFormChangeIdPage() = default;

// Items are appended without clearing first, so this is meant to run once for a page: a second
// call would list each number twice.
void TMainFormChangeIdPage::FillComplectIDLists()
{
    QComboBox *to = fBlocks[sdkKit].To;
    QComboBox *from = fBlocks[sdkKit].From;
    for (int i = 1; i <= 127; ++i) {
        const QString n = QString::number(i);
        to->addItem(n);
        from->addItem(n);
        cbxIDtagerForChangType->addItem(n);
    }
}

void TMainFormChangeIdPage::TranslateLang()
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    const auto set = [this](const char *AName, const QString &AText) { SetChildText(this, AName, AText); };
    set("Label136", GetAppSettingManager()->AppType() == AptNoTulex ? lang->Config_F1sGroupBox6Vn
                                                                      : lang->Config_F1sGroupBox6);
    set("Label137", lang->Config_F1sLabel25);
    set("Label138", lang->Config_F1sLabel26);
    set("Label157", lang->Config_F1sGroupBox8);
    set("Label158", lang->Config_F1sLabel37);
    set("Label159", lang->Config_F1sLabel38);
    set("lblChangeID_KTs", lang->KTsChanegID_Text_Block_ChangeID_KTs);
    set("From_Block_ChanegID_KTs", lang->KTsChanegID_From_Block_ChanegID_KTs);
    set("To__Block_ChanegID_KTs", lang->KTsChanegID_To__Block_ChanegID_KTs);
    set("TextChange", lang->QVChanegID_Text_Block_ChanegID_QV);
    set("Text_from", lang->QVChanegID_From_Block_ChanegID_QV);
    set("Text_to", lang->QVChanegID_To__Block_ChanegID_QV);
    set("lblChangeTypeTagerCaption", lang->Settings_TypeTagerCaption);
    set("lblChangeTagerID", lang->Settings_ChangeTagerID);
    set("lblChangeTagerType", lang->Settings_ChangeTagerType);
    for (const TBlock &b : fBlocks)
        b.Boot->setText(lang->BootMode_SetBootMode);
    // The lists are rebuilt in the active language, which puts each boot target back on its first
    // item and drops the earlier choice.
    for (int k = 0; k < 4; ++k) {
        QComboBox *c = fBlocks[size_t(k)].BootTarget;
        c->clear();
        c->addItems(BootModeItems(TServiceDeviceKind(k)));
        c->setCurrentIndex(0);
    }
    cbxTagerType->clear();
    cbxTagerType->addItems(TagerWeaponTypeItems());
    // Filling an empty combo makes Qt select the first item, so the selection is taken away again.
    // Until the user picks a type, btnChangeTypeClick passes on -1.
    cbxTagerType->setCurrentIndex(-1);
}

void TMainFormChangeIdPage::ActSetBootModeUpdate()
{
    // An unset IsGamePlay counts as no game, which leaves the boot buttons enabled.
    const bool enabled = !(IsGamePlay && IsGamePlay());
    for (const TBlock &b : fBlocks)
        b.Boot->setEnabled(enabled);
}

void TMainFormChangeIdPage::ChangeIdClick(TServiceDeviceKind AKind)
{
    // The IDs are read as text because some of these combos accept typed values that have no list
    // index. Without a Managers callback the service gets a default-constructed set.
    const TBlock &b = fBlocks[size_t(AKind)];
    QString error;
    const TServiceResult r = ChangeDeviceId(AKind, b.From->currentText(), b.To->currentText(),
                                            Managers ? Managers() : TServiceManagers{}, error);
    // Only these two results open a dialog with the service's error text; after any other result
    // the method ends without a message.
    if (r == srSameIds || r == srBadId)
        ShowMessageDialog(error, mtError, mbOK);
}

void TMainFormChangeIdPage::BootClick(TServiceDeviceKind AKind)
{
    const TBlock &b = fBlocks[size_t(AKind)];
    SetDeviceBootMode(AKind, b.BootTarget->currentIndex(), b.BootTarget->currentText());
}

void TMainFormChangeIdPage::btnChangeTypeClick()
{
    QString error;
    // The tagger is passed by its text and the type by its list position, with -1 when none is
    // chosen.
    const TServiceResult r =
        ChangeTagerWeaponType(cbxIDtagerForChangType->currentText(), cbxTagerType->currentIndex(), error);
    if (r == srNoType || r == srBadId)
        ShowMessageDialog(error, mtError, mbOK);
}

void TMainFormChangeIdPage::btnSettingSoundInTagerClick()
{
    // The editor is given the top-level window rather than this tab.
    TformSoundEdit::Run(window());
}

} // namespace tlx
