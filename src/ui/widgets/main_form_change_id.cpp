#include "ui/widgets/main_form_change_id.h"

#include "foundation/widgets/dialogs.h"
#include "ui/widgets/frm_sound_edit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tlx {

namespace {

struct TBlockNames
{
    const char *Panel, *Heading, *From, *To, *Change, *BootTarget, *Boot;
    int Max;          // items of the device lists ("1".."Max"); 0: filled later
    bool AcceptsTyping;
};

// In kind order: kit, control point, multi-function device, game station.
constexpr TBlockNames Names[4] = {
    {"Panel22", "Label136", "cmxComplectIDFrom", "cmxComplectIDTo", "ButtonChangeID_Kit", "cbxIDSetBootModeKit",
     "btn_In_Boot_Kit", 0, false},
    {"ChangeID_KTs", "lblChangeID_KTs", "cmbChangeID_KTKelmoOld", "cmbChangeID_KTKelmoNew",
     "ButtonChangeID_KTKelmo", "cbxIDSetBootModeKTKelmo", "btn_In_Boot_KTKelmo", 4, false},
    {"Panel24", "Label157", "cmbChangeID_DravikOld", "cmbChangeID_DravikNew", "ButtonChangeID_Dravik",
     "cbxIDSetBootModeDravik", "btn_In_Boot_Dravik", 8, false},
    {"ChangeID_QV", "TextChange", "cmbChangeID_QVOld", "cmbChangeID_QVNew", "ButtonChangeID_QV",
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
    for (int k = 0; k < 4; ++k) {
        const TBlockNames &n = Names[k];
        auto *panel = new QWidget(this);
        panel->setObjectName(QString::fromLatin1(n.Panel));
        auto *grid = new QGridLayout(panel);
        auto *heading = new QLabel(panel);
        heading->setObjectName(QString::fromLatin1(n.Heading));
        grid->addWidget(heading, 0, 0, 1, 4);
        TBlock &b = fBlocks[size_t(k)];
        b.From = Combo(panel, n.From, n.AcceptsTyping);
        b.To = Combo(panel, n.To, n.AcceptsTyping || k == sdkKTKelmo);
        for (int i = 1; i <= n.Max; ++i) {
            b.From->addItem(QString::number(i));
            b.To->addItem(QString::number(i));
        }
        b.Change = new QPushButton(QStringLiteral("OK"), panel);
        b.Change->setObjectName(QString::fromLatin1(n.Change));
        b.BootTarget = Combo(panel, n.BootTarget, false);
        b.Boot = new QPushButton(panel);
        b.Boot->setObjectName(QString::fromLatin1(n.Boot));
        grid->addWidget(b.From, 1, 0);
        grid->addWidget(b.To, 1, 1);
        grid->addWidget(b.Change, 1, 2);
        grid->addWidget(b.BootTarget, 2, 0);
        grid->addWidget(b.Boot, 2, 1);
        root->addWidget(panel);
        const auto kind = TServiceDeviceKind(k);
        connect(b.Change, &QPushButton::clicked, this, [this, kind] { ChangeIdClick(kind); });
        connect(b.Boot, &QPushButton::clicked, this, [this, kind] { BootClick(kind); });
    }
    pnlChangeTypeTager = new QWidget(this);
    pnlChangeTypeTager->setObjectName(QStringLiteral("pnlChangeTypeTager"));
    auto *row = new QGridLayout(pnlChangeTypeTager);
    cbxIDtagerForChangType = Combo(pnlChangeTypeTager, "cbxIDtagerForChangType", false);
    cbxTagerType = Combo(pnlChangeTypeTager, "cbxTagerType", false);
    btnChangeType = new QPushButton(QStringLiteral("OK"), pnlChangeTypeTager);
    btnChangeType->setObjectName(QStringLiteral("btnChangeType"));
    row->addWidget(cbxIDtagerForChangType, 0, 0);
    row->addWidget(cbxTagerType, 0, 1);
    row->addWidget(btnChangeType, 0, 2);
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
    fActionUpdate->setInterval(200);
    connect(fActionUpdate, &QTimer::timeout, this, [this] { ActSetBootModeUpdate(); });
    fActionUpdate->start();
}

TMainFormChangeIdPage::~TMainFormChangeIdPage() = default;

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
    for (int k = 0; k < 4; ++k) {
        QComboBox *c = fBlocks[size_t(k)].BootTarget;
        c->clear();
        c->addItems(BootModeItems(TServiceDeviceKind(k)));
        c->setCurrentIndex(0);
    }
    cbxTagerType->clear();
    cbxTagerType->addItems(TagerWeaponTypeItems());
    cbxTagerType->setCurrentIndex(-1);
}

void TMainFormChangeIdPage::ActSetBootModeUpdate()
{
    const bool enabled = !(IsGamePlay && IsGamePlay());
    for (const TBlock &b : fBlocks)
        b.Boot->setEnabled(enabled);
}

void TMainFormChangeIdPage::ChangeIdClick(TServiceDeviceKind AKind)
{
    const TBlock &b = fBlocks[size_t(AKind)];
    QString error;
    const TServiceResult r = ChangeDeviceId(AKind, b.From->currentText(), b.To->currentText(),
                                            Managers ? Managers() : TServiceManagers{}, error);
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
    const TServiceResult r =
        ChangeTagerWeaponType(cbxIDtagerForChangType->currentText(), cbxTagerType->currentIndex(), error);
    if (r == srNoType || r == srBadId)
        ShowMessageDialog(error, mtError, mbOK);
}

void TMainFormChangeIdPage::btnSettingSoundInTagerClick()
{
    TformSoundEdit::Run(window());
}

} // namespace tlx
