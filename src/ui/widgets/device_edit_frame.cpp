/*
 * Builds and runs a dialog for a scenario's device settings from a TDeviceEditorForm description,
 * leaving LoadDevice, ApplyDevice and Devices to supply what belongs to one kind of device.
 * BuildForm comes first and creates the named controls; Initialize then fills the device list,
 * selects a device and attaches the change handlers. Selecting a row runs LoadDevice and
 * ShowValues, while Apply runs ShownValues and ApplyDevice. fLoading marks changes made by the
 * code itself, fSettingsEnabled gates the Apply button, and a timer refreshes the device states in
 * the list.
 */
#include "ui/widgets/device_edit_frame.h"

#include "foundation/translate_language.h"
#include "foundation/widgets/custom_control_table.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/widgets/frm_tager_panels.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/adaptor_controls.h"
#include "ui/widgets/frm_dravik_edit.h"
#include "ui/widgets/frm_ktkelmo_edit.h"
#include "ui/widgets/frm_qv_edit.h"
#include "ui/widgets/scenariy_editor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace tlx {

namespace {

const QColor kDark(51, 49, 50);
const QColor kText(211, 211, 211);

QFont PixelFont(int APixels, bool ABold)
{
    QFont font(QStringLiteral("Gotham Pro"));
    font.setPixelSize(APixels);
    font.setBold(ABold);
    return font;
}

// AField is a pointer to a member of the language object, so a description can name a text without
// fixing its language. A null field gives an empty string.
QString Text(TLangText AField)
{
    return AField ? GetManagerLanguage()->ActiveLang()->*AField : QString();
}

// A label of the form by name; none for an empty name (which would match
// any label).
QLabel *FindLabel(const QWidget *AForm, const QString &AName)
{
    return AName.isEmpty() ? nullptr : AForm->findChild<QLabel *>(AName);
}

QLabel *NewLabel(QWidget *AParent, const QString &AName)
{
    auto *label = new QLabel(AParent);
    label->setObjectName(AName);
    label->setWordWrap(true);
    return label;
}

// A track bar that shows its position as a hint while it is dragged.
QSlider *NewTrackBar(QWidget *AParent, const QString &AName)
{
    auto *bar = new QSlider(Qt::Horizontal, AParent);
    bar->setObjectName(AName);
    bar->setRange(0, 100);
    // sliderMoved comes only from dragging, so setting the value from code shows no hint. The bar
    // is also the context object, which ends the connection with it.
    QObject::connect(bar, &QSlider::sliderMoved, bar, [bar](int AValue) {
        QToolTip::showText(bar->mapToGlobal(QPoint(bar->width() / 2, 0)), QString::number(AValue), bar);
    });
    return bar;
}

// Checks the button of AIndex in a row, or none for -1.
void CheckButton(const QList<QRadioButton *> &AButtons, int AIndex)
{
    for (int i = 0; i < AButtons.size(); ++i) {
        QRadioButton *b = AButtons[i];
        // Qt keeps the checked button of an auto-exclusive row checked, so exclusivity is off
        // while each button is set. With three buttons and index 2, the first two are cleared and
        // the third is set; with -1 all three end unchecked.
        b->setAutoExclusive(false);
        b->setChecked(i == AIndex);
        b->setAutoExclusive(true);
    }
}

} // namespace

TfrmDeviceEditCustom::TfrmDeviceEditCustom(QWidget *AOwner)
    : TForm(AOwner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kDark);
    pal.setColor(QPalette::WindowText, kText);
    pal.setColor(QPalette::Text, kText);
    pal.setColor(QPalette::ButtonText, kText);
    pal.setColor(QPalette::Base, QColor(72, 72, 72));
    pal.setColor(QPalette::Button, QColor(72, 72, 72));
    // A greyed area reads as greyed in the dark look too.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, QColor(110, 110, 110));
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(58, 58, 58));
    setPalette(pal);
    setFont(PixelFont(12, true));
}

// The tick handler uses the list box without a test, so the timer stops before the list goes. The
// null test covers a form on which BuildForm never ran.
TfrmDeviceEditCustom::~TfrmDeviceEditCustom()
{
    if (fTimWaitConnect)
        fTimWaitConnect->stop();
    // The list before the form's own parts, as its rows own their texts.
    delete fTLXAdaptorListBox;
    fTLXAdaptorListBox = nullptr;
}

// Must run once, before Initialize, since the later code finds its controls by the names given
// here. The description is kept in fForm and read again when the form is translated, loaded and
// applied.
void TfrmDeviceEditCustom::BuildForm(const TDeviceEditorForm &AForm)
{
    fForm = AForm;
    setObjectName(fForm.FormName);
    setFixedSize(fForm.Size);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    auto *top = new QHBoxLayout;
    outer->addLayout(top, 1);

    fListPanel = new QWidget(this);
    fListPanel->setObjectName(fForm.ListPanel);
    fListPanel->setFixedWidth(222);
    auto *listLayout = new QVBoxLayout(fListPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(NewLabel(fListPanel, fForm.ListCaption));
    top->addWidget(fListPanel);

    fSettingsArea = new QWidget(this);
    fSettingsArea->setObjectName(fForm.SettingsArea);
    top->addWidget(fSettingsArea, 1);
    auto *settings = new QVBoxLayout(fSettingsArea);
    settings->setContentsMargins(8, 0, 0, 0);
    fSettingsCaption = NewLabel(fSettingsArea, fForm.SettingsCaption);
    fSettingsCaption->setFont(PixelFont(14, true));
    settings->addWidget(fSettingsCaption);

    auto *head = new QGridLayout;
    head->setColumnStretch(1, 1);
    head->setColumnMinimumWidth(0, 200);
    head->addWidget(NewLabel(fSettingsArea, fForm.ModeLabel), 0, 0);
    fModeList = new TComboBox(fSettingsArea);
    fModeList->setObjectName(fForm.ModeControl);
    head->addWidget(fModeList, 0, 1);
    head->addWidget(NewLabel(fSettingsArea, fForm.IRLabel), 1, 0);
    fIRStrength = NewTrackBar(fSettingsArea, fForm.IRStrength.Name);
    head->addWidget(fIRStrength, 1, 1);
    // The volume row is optional: with no label name fVolume is not created, and ShownValues and
    // ShowValues skip it.
    if (!fForm.VolumeLabel.isEmpty()) {
        head->addWidget(NewLabel(fSettingsArea, fForm.VolumeLabel), 2, 0);
        fVolume = NewTrackBar(fSettingsArea, fForm.Volume.Name);
        head->addWidget(fVolume, 2, 1);
    }
    settings->addLayout(head);

    fPageControl = new QStackedWidget(fSettingsArea);
    fPageControl->setObjectName(fForm.PageControl);
    // Added first, so the stack shows this empty page until ShowModePage picks another.
    fEmptyPage = new QWidget(fPageControl);
    fEmptyPage->setObjectName(QStringLiteral("tbsClaen"));
    fPageControl->addWidget(fEmptyPage);
    for (const TDeviceEditorForm::TPage &page : fForm.Pages)
        fPageControl->addWidget(BuildPage(page));
    settings->addWidget(fPageControl, 1);

    btnOK = new TSpriteButton(fSettingsArea);
    btnOK->setObjectName(fForm.ApplyButton);
    btnOK->SetPictureNormal(ResourcePicture(QStringLiteral("button_apply"), QSize(40, 40)));
    btnOK->SetPictureDisabled(ResourcePicture(QStringLiteral("button_apply_disabled"), QSize(40, 40)));
    btnOK->setFixedSize(40, 40);
    btnOK->setCursor(Qt::PointingHandCursor);
    btnOK->OnClick = [this](QObject *) { btnOKClick(); };
    settings->addWidget(btnOK, 0, Qt::AlignRight);

    auto *down = new QWidget(this);
    down->setObjectName(fForm.DownPanel);
    auto *downLayout = new QHBoxLayout(down);
    downLayout->setContentsMargins(0, 0, 0, 0);
    downLayout->addStretch(1);
    btnClose = new TSpriteButton(down);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    const QPixmap close = ResourcePicture(QStringLiteral("button_close"), QSize(40, 40));
    btnClose->SetPictureNormal(close);
    btnClose->SetPictureDisabled(close);
    btnClose->setFixedSize(40, 40);
    btnClose->setCursor(Qt::PointingHandCursor);
    btnClose->OnClick = [this](QObject *) { btnCloseClick(); };
    downLayout->addWidget(btnClose);
    outer->addWidget(down);

    // activated is sent for the user's own choice and not for setCurrentIndex or clear, so filling
    // or loading the list from code does not start ModeActivated.
    connect(fModeList, &QComboBox::activated, this, [this] { ModeActivated(); });

    fTimWaitConnect = new QTimer(this);
    fTimWaitConnect->setObjectName(QStringLiteral("Tim_wait_connect"));
    fTimWaitConnect->setInterval(1000);
    connect(fTimWaitConnect, &QTimer::timeout, this, [this] { Tim_wait_connectTimer(); });
}

QWidget *TfrmDeviceEditCustom::BuildPage(const TDeviceEditorForm::TPage &APage)
{
    auto *page = new QWidget(fPageControl);
    page->setObjectName(APage.Name);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 8, 0, 0);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    // BuildControl raises the counter before it uses it, so the first control gets row 0. After
    // three rows it stands at 2, and row 3 takes the spare height and keeps the controls at the
    // top.
    int row = -1;
    for (const TSettingsControl &control : APage.Controls)
        BuildControl(page, control, grid, row);
    grid->setRowStretch(row + 1, 1);
    return page;
}

// Creates the widget for one described control, names it and places it in the grid: labels in
// column 0, fields in column 1. ARow is the last row used and is raised only when the control
// opens a row of its own. A hidden control is still created, so its value can be loaded and read
// by name.
void TfrmDeviceEditCustom::BuildControl(QWidget *AParent, const TSettingsControl &AControl, QGridLayout *ALayout,
                                        int &ARow)
{
    QWidget *field = nullptr;
    switch (AControl.Kind) {
    case TSettingsControlKind::SpinEdit: {
        auto *spin = new TSpinEdit(AParent);
        spin->SetMinValue(AControl.Min);
        spin->SetMaxValue(AControl.Max);
        spin->setRange(AControl.Min, AControl.Max);
        spin->SetMaxLength(AControl.Digits);
        spin->SetValue(AControl.Initial);
        spin->setFixedWidth(64);
        field = spin;
        break;
    }
    case TSettingsControlKind::NumberList:
    case TSettingsControlKind::DamageList:
    case TSettingsControlKind::BoolList: {
        auto *list = new TComboBox(AParent);
        // A BoolList gets two blank entries as places for the texts that TranslateLang sets. The
        // value exchanged for a list is its index, so the entries must keep their order.
        if (AControl.Kind == TSettingsControlKind::DamageList)
            InitDamageMilis(list);
        else if (AControl.Kind == TSettingsControlKind::NumberList)
            list->addItems(AControl.Items);
        else
            list->addItems({QString(), QString()});
        list->setFixedWidth(120);
        field = list;
        break;
    }
    case TSettingsControlKind::ButtonRow: {
        auto *panel = new QWidget(AParent);
        panel->setObjectName(QStringLiteral("pnl") + AControl.LabelName.mid(3));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < AControl.Buttons.size(); ++i) {
            auto *button = new QRadioButton(panel);
            button->setObjectName(AControl.Buttons[i]);
            row->addWidget(button);
            // A button with a label of its own gets its text through that label; TranslateLang
            // makes the same choice.
            if (i < AControl.ButtonLabels.size()) {
                QLabel *text = NewLabel(panel, AControl.ButtonLabels[i]);
                text->setWordWrap(false);
                row->addWidget(text);
            }
        }
        row->addStretch(1);
        field = panel;
        break;
    }
    case TSettingsControlKind::CheckBox: {
        auto *check = new QCheckBox(AParent);
        field = check;
        break;
    }
    case TSettingsControlKind::TrackBar:
        field = NewTrackBar(AParent, AControl.Name);
        break;
    }
    if (AControl.Kind != TSettingsControlKind::ButtonRow)
        field->setObjectName(AControl.Name);

    // Joins the field of the previous row when that cell holds a widget with a layout, as the box
    // around a spin edit does. ARow then stays as it is and no label is made. For any other cell,
    // or as the first control of a page, the control falls through to a row of its own.
    if (AControl.SameRow && ARow >= 0) {
        // The seconds beside the minutes: "mm : ss".
        QLayoutItem *item = ALayout->itemAtPosition(ARow, 1);
        auto *pair = item ? qobject_cast<QWidget *>(item->widget()) : nullptr;
        if (pair && pair->layout()) {
            auto *colon = new QLabel(QStringLiteral(":"), pair);
            pair->layout()->addWidget(colon);
            pair->layout()->addWidget(field);
            field->setParent(pair);
            colon->setVisible(!AControl.Hidden);
            field->setVisible(!AControl.Hidden);
            // The widgets with a layout that can stand here, the box of a spin edit and the panel
            // of a button row, both use a QHBoxLayout, which the cast relies on.
            static_cast<QHBoxLayout *>(pair->layout())->addStretch(1);
            return;
        }
    }
    ++ARow;
    if (!AControl.LabelName.isEmpty()) {
        QLabel *label = NewLabel(AParent, AControl.LabelName);
        ALayout->addWidget(label, ARow, 0);
        label->setVisible(!AControl.Hidden);
    }
    // A spin edit that another may join is set in a box of its own.
    if (AControl.Kind == TSettingsControlKind::SpinEdit) {
        auto *box = new QWidget(AParent);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        field->setParent(box);
        boxLayout->addWidget(field);
        ALayout->addWidget(box, ARow, 1, Qt::AlignLeft);
        box->setVisible(!AControl.Hidden);
        return;
    }
    ALayout->addWidget(field, ARow, 1, Qt::AlignLeft);
    field->setVisible(!AControl.Hidden);
}

// Each entry's index and its user data are the same damage code, which lets the loading and
// reading code work with the index alone. Clearing first keeps a repeated call from doubling the
// entries.
void TfrmDeviceEditCustom::InitDamageMilis(QComboBox *AComboBox)
{
    AComboBox->clear();
    const QStringList items = DamageListItems();
    for (int code = 0; code < items.size(); ++code)
        AComboBox->addItem(items[code], code);
}

// AScenariy is kept as a plain pointer and must outlive its use by the form. The order matters:
// the texts and the rows go into a list box that has to exist, and the settings stay greyed unless
// ASelectID is found in the list.
void TfrmDeviceEditCustom::Initialize(TScenariy *AScenariy, int ASelectID)
{
    fScenariy = AScenariy;
    CreateAdaptorListBox();
    TranslateLang();
    FillAdaptorList();
    // The ranges and damage lists were set when the pages were built.
    SetSettingsEnabled(false);
    SetApplyEnabled(false);
    fTLXAdaptorListBox->BeginUpdate();
    PVirtualNode node = nullptr;
    if (fTLXAdaptorListBox->GetAdaptor(ASelectID, node)) {
        fLoading = true; // one load, below
        fTLXAdaptorListBox->SelectAdaptor(node);
        fLoading = false;
        AdaptorListChange();
    }
    fTLXAdaptorListBox->EndUpdate();
    // Last, so that loading the preselected device marks nothing changed.
    AssignChangeHandlers(fSettingsArea, [this](QObject *Sender) { SettingsChanged(Sender); }, this);
}

void TfrmDeviceEditCustom::CreateAdaptorListBox()
{
    fTLXAdaptorListBox = TCustomControlTable::Create<TTLXAdaptorListBox>(fListPanel);
    fListPanel->layout()->addWidget(fTLXAdaptorListBox);
    fTLXAdaptorListBox->OnChange = [this](QObject *) {
        if (!fLoading)
            AdaptorListChange();
    };
    // A click makes the row current before it selects it: the load follows
    // the selection as well.
    connect(fTLXAdaptorListBox->TreeList()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!fLoading)
            AdaptorListChange();
    });
}

void TfrmDeviceEditCustom::TranslateLang()
{
    setWindowTitle(Text(fForm.Caption));
    btnOK->setToolTip(Text(fForm.ApplyHint));
    if (fForm.CloseHint)
        btnClose->setToolTip(Text(fForm.CloseHint));
    if (auto *caption = FindLabel(this, fForm.ListCaption))
        caption->setText(Text(fForm.ListCaptionText));
    fSettingsCaption->setText(Text(fForm.SettingsCaptionText));
    if (auto *label = FindLabel(this, fForm.ModeLabel))
        label->setText(Text(fForm.ModeLabelText));
    if (auto *label = FindLabel(this, fForm.IRLabel))
        label->setText(Text(fForm.IRLabelText));
    if (auto *label = FindLabel(this, fForm.VolumeLabel))
        label->setText(Text(fForm.VolumeLabelText));

    // Clearing the list loses its current entry, so the index is saved and restored. When the list
    // was still empty the index is -1 and the first mode is taken.
    const int mode = fModeList->currentIndex();
    fModeList->clear();
    for (const TModeItem &item : fForm.Modes)
        fModeList->addItem(Text(item.Text), item.Code);
    fModeList->setCurrentIndex(mode < 0 ? 0 : mode);

    for (const TDeviceEditorForm::TPage &page : fForm.Pages)
        for (const TSettingsControl &control : page.Controls) {
            if (auto *label = FindLabel(this, control.LabelName); label && control.LabelText)
                label->setText(Text(control.LabelText));
            if (control.Kind == TSettingsControlKind::BoolList)
                if (auto *list = findChild<QComboBox *>(control.Name))
                    for (int i = 0; i < control.ItemTexts.size() && i < list->count(); ++i)
                        list->setItemText(i, Text(control.ItemTexts[i]));
            for (int i = 0; i < control.Buttons.size() && i < control.ButtonTexts.size(); ++i) {
                if (i < control.ButtonLabels.size()) {
                    if (auto *label = FindLabel(this, control.ButtonLabels[i]))
                        label->setText(Text(control.ButtonTexts[i]));
                } else if (auto *button = findChild<QRadioButton *>(control.Buttons[i])) {
                    button->setText(Text(control.ButtonTexts[i]));
                }
            }
        }

    fTLXAdaptorListBox->ColAdaptorName()->SetText(Text(fForm.ColumnName));
    fTLXAdaptorListBox->ColAdaptorState()->SetText(Text(fForm.ColumnState));
    fTLXAdaptorListBox->AdaptorStateName[aslOffline] = Text(fForm.StateOffline);
    fTLXAdaptorListBox->AdaptorStateName[aslOnline] = Text(fForm.StateOnline);
    fTLXAdaptorListBox->SetTreeStyleSettings();
}

// Rebuilds the rows from Devices(). The guard undoes the preparations on every way out: it lets
// loads through again, ends the update and starts the timer.
void TfrmDeviceEditCustom::FillAdaptorList()
{
    fTimWaitConnect->stop();
    fTLXAdaptorListBox->BeginUpdate();
    fLoading = true;
    auto restart = qScopeGuard([this] {
        fLoading = false;
        fTLXAdaptorListBox->EndUpdate();
        fTimWaitConnect->start();
    });
    fTLXAdaptorListBox->TreeList()->Clear();
    const QString name = Text(fForm.ItemName);
    const IAdaptorOnlineList &devices = Devices();
    for (int i = 0; i < devices.Count(); ++i) {
        const int id = devices.NumberAt(i);
        TAdaptorNodeData data;
        data.AdaptorID = id;
        data.AdaptorName = name + QLatin1Char(' ') + QString::number(id);
        // Each row starts as offline; the timer tick then passes it to RefreshAdaptorState.
        data.State = aslOffline;
        data.ListIndex = i;
        fTLXAdaptorListBox->AddAdaptor(data);
    }
}

// Returns the number of the device being edited, or -1 when there is none: before the list exists,
// without a current row, or when the current row is not selected. Callers take a negative result
// as no device, so device numbers have to be 0 or more.
int TfrmDeviceEditCustom::FocusedAdaptorID() const
{
    if (!fTLXAdaptorListBox)
        return -1;
    TTLXVirtualStringTree *tree = fTLXAdaptorListBox->TreeList();
    // The view makes a row current when it takes the focus; only a row that
    // is also selected is the operator's.
    PVirtualNode node = tree->FocusedNode();
    if (!node || !tree->Selected(node))
        return -1;
    const TAdaptorNodeData *data = fTLXAdaptorListBox->AdaptorData(node);
    return data ? data->AdaptorID : -1;
}

void TfrmDeviceEditCustom::AdaptorListChange()
{
    ShowAdaptorSettings(false);
}

// Loads the selected device into the controls, or greys the settings if there is none.
// AKeepSelectedMode is passed on to LoadDevice; it is true when the user has just picked a mode,
// which has to survive the reload.
void TfrmDeviceEditCustom::ShowAdaptorSettings(bool AKeepSelectedMode)
{
    const int id = FocusedAdaptorID();
    if (id < 0) {
        SetSettingsEnabled(false);
        SetApplyEnabled(false);
        return;
    }
    SetSettingsEnabled(true);
    // Starting from the values on screen means that whatever LoadDevice does not set is written
    // back unchanged.
    TDeviceEditValues values = ShownValues();
    LoadDevice(id, values, AKeepSelectedMode);
    // Setting the controls can fire the handlers from AssignChangeHandlers; with fLoading set,
    // SettingsChanged ignores them.
    fLoading = true;
    ShowValues(values);
    fLoading = false;
    ShowModePage();
    // SetSettingsEnabled(true) acted on the whole area and the load silenced the check boxes' own
    // handler, so the dependent controls are set here.
    UpdateCheckDependents();
    SetApplyEnabled(false);
}

void TfrmDeviceEditCustom::ShowModePage()
{
    // The list index is also the index in fForm.Modes, because TranslateLang adds the modes in
    // that order. If the mode names no existing page, the current one stays.
    const int index = fModeList->currentIndex();
    if (index < 0 || index >= fForm.Modes.size())
        return;
    if (auto *page = fPageControl->findChild<QWidget *>(fForm.Modes[index].Page, Qt::FindDirectChildrenOnly))
        fPageControl->setCurrentWidget(page);
}

// activated also comes when the user picks the entry already shown, and then too the edits not yet
// applied are replaced by what LoadDevice supplies.
void TfrmDeviceEditCustom::ModeActivated()
{
    // The operator's pick of a mode: its page, every control reloaded from
    // the scenario, and Apply enabled to store the new mode.
    ShowAdaptorSettings(true);
    if (FocusedAdaptorID() >= 0)
        SetApplyEnabled(true);
}

void TfrmDeviceEditCustom::SettingsChanged(QObject *Sender)
{
    // The mode list's own change is its pick (ModeActivated); a change made
    // while loading is no edit.
    if (fLoading || Sender == fModeList)
        return;
    if (qobject_cast<QCheckBox *>(Sender))
        UpdateCheckDependents();
    SetApplyEnabled(true);
}

// Enables the controls listed in EnabledWhileChecked only while the settings area is enabled and
// their check box is checked. If two check boxes list the same control, the later one in the
// description decides.
void TfrmDeviceEditCustom::UpdateCheckDependents()
{
    const bool enabled = fSettingsEnabled;
    for (const TDeviceEditorForm::TPage &page : fForm.Pages)
        for (const TSettingsControl &control : page.Controls) {
            if (control.Kind != TSettingsControlKind::CheckBox || control.EnabledWhileChecked.isEmpty())
                continue;
            auto *check = findChild<QCheckBox *>(control.Name);
            const bool on = enabled && check && check->isChecked();
            for (const QString &name : control.EnabledWhileChecked)
                if (auto *w = findChild<QWidget *>(name))
                    w->setEnabled(on);
        }
}

// Apply needs both the caller's request and an enabled settings area. The flag is read at the time
// of the call, so call this after SetSettingsEnabled.
void TfrmDeviceEditCustom::SetApplyEnabled(bool AEnabled)
{
    btnOK->setEnabled(AEnabled && fSettingsEnabled);
}

void TfrmDeviceEditCustom::SetSettingsEnabled(bool AEnabled)
{
    fSettingsEnabled = AEnabled;
    QList<const QWidget *> asControls;
    if (fForm.CaptionFollowsEnabled)
        asControls.append(fSettingsCaption);
    // The tlx:: prefix is needed: inside the class the plain name finds this method and not the
    // function of the namespace.
    tlx::SetSettingsEnabled(fSettingsArea, AEnabled, asControls);
}

// Collects the state of the described controls under their names, whichever page is on screen, so
// the pages not shown are included too. Lists give their index, check boxes 0 or 1, a button row
// the index of the checked button.
TDeviceEditValues TfrmDeviceEditCustom::ShownValues() const
{
    TDeviceEditValues values;
    values.Set(fForm.ModeControl, fModeList->currentIndex());
    values.Set(fForm.IRStrength.Name, fIRStrength->value());
    if (fVolume)
        values.Set(fForm.Volume.Name, fVolume->value());
    for (const TDeviceEditorForm::TPage &page : fForm.Pages)
        for (const TSettingsControl &control : page.Controls) {
            int value = 0;
            switch (control.Kind) {
            case TSettingsControlKind::SpinEdit:
                if (auto *spin = findChild<TSpinEdit *>(control.Name))
                    value = ClampToControl(control, spin->Value());
                break;
            case TSettingsControlKind::NumberList:
            case TSettingsControlKind::DamageList:
            case TSettingsControlKind::BoolList:
                if (auto *list = findChild<QComboBox *>(control.Name))
                    value = list->currentIndex();
                break;
            case TSettingsControlKind::ButtonRow:
                // -1 stands for no button checked, and CheckButton turns it back into that state;
                // with the second of three checked the value is 1.
                value = -1;
                for (int i = 0; i < control.Buttons.size(); ++i)
                    if (auto *b = findChild<QRadioButton *>(control.Buttons[i]); b && b->isChecked())
                        value = i;
                break;
            case TSettingsControlKind::CheckBox:
                if (auto *check = findChild<QCheckBox *>(control.Name))
                    value = check->isChecked() ? 1 : 0;
                break;
            case TSettingsControlKind::TrackBar:
                if (auto *bar = findChild<QSlider *>(control.Name))
                    value = bar->value();
                break;
            }
            values.Set(control.Name, value);
        }
    return values;
}

// The reverse of ShownValues, with the same names and index meanings. Call it with fLoading set,
// or the changes count as edits and enable Apply.
void TfrmDeviceEditCustom::ShowValues(const TDeviceEditValues &AValues)
{
    fModeList->setCurrentIndex(AValues.Get(fForm.ModeControl));
    fIRStrength->setValue(AValues.Get(fForm.IRStrength.Name));
    if (fVolume)
        fVolume->setValue(AValues.Get(fForm.Volume.Name));
    for (const TDeviceEditorForm::TPage &page : fForm.Pages)
        for (const TSettingsControl &control : page.Controls) {
            const int value = AValues.Get(control.Name, control.Initial);
            switch (control.Kind) {
            case TSettingsControlKind::SpinEdit:
                if (auto *spin = findChild<TSpinEdit *>(control.Name))
                    spin->SetValue(value);
                break;
            case TSettingsControlKind::NumberList:
            case TSettingsControlKind::DamageList:
            case TSettingsControlKind::BoolList:
                if (auto *list = findChild<QComboBox *>(control.Name))
                    list->setCurrentIndex(value);
                break;
            case TSettingsControlKind::ButtonRow: {
                QList<QRadioButton *> buttons;
                for (const QString &name : control.Buttons)
                    if (auto *b = findChild<QRadioButton *>(name))
                        buttons.append(b);
                CheckButton(buttons, value);
                break;
            }
            case TSettingsControlKind::CheckBox:
                if (auto *check = findChild<QCheckBox *>(control.Name))
                    check->setChecked(value != 0);
                break;
            case TSettingsControlKind::TrackBar:
                if (auto *bar = findChild<QSlider *>(control.Name))
                    bar->setValue(value);
                break;
            }
        }
}

// Passes the controls' values to ApplyDevice for the selected device. The selection is checked
// again, because without one there is no device to store to. Apply then stays disabled until the
// next edit.
void TfrmDeviceEditCustom::btnOKClick()
{
    const int id = FocusedAdaptorID();
    if (id < 0) {
        SetSettingsEnabled(false);
        return;
    }
    SetSettingsEnabled(true);
    ApplyDevice(id, ShownValues());
    // Needed after SetSettingsEnabled(true), which takes in the controls that an unchecked box
    // keeps greyed.
    UpdateCheckDependents();
    SetApplyEnabled(false);
}

void TfrmDeviceEditCustom::btnCloseClick()
{
    reject();
}

// Runs about once a second. It passes each row's data to RefreshAdaptorState and repaints just the
// rows for which that returns true.
void TfrmDeviceEditCustom::Tim_wait_connectTimer()
{
    TTLXVirtualStringTree *tree = fTLXAdaptorListBox->TreeList();
    const IAdaptorOnlineList &devices = Devices();
    fTLXAdaptorListBox->BeginUpdate();
    // Only the rows: the settings shown come from the scenario, which a
    // device's coming or going does not change, and edits not applied stay.
    for (PVirtualNode node = tree->GetFirstChild(nullptr); node; node = tree->GetNextSibling(node))
        if (TAdaptorNodeData *data = fTLXAdaptorListBox->AdaptorData(node); data && RefreshAdaptorState(*data, devices))
            tree->InvalidateNode(node);
    fTLXAdaptorListBox->EndUpdate();
}
namespace {

// F is a device editor form and lives on the stack. ShowModal returns when the window is closed,
// so the form's pointer to AScenariy is used only during the call.
template <class F> void ShowDeviceEditor(QWidget *, TScenariy &AScenariy, int ASelectID)
{
    // Made without owner, as every editor window.
    F form;
    form.Initialize(&AScenariy, ASelectID);
    form.ShowModal();
}

} // namespace

// Fills three entries of the shared editor table, each with an instance of the template for its
// form class. It has to run before one of these editors is opened through the table; a second call
// just writes the same pointers.
void RegisterDeviceSettingsEditors()
{
    TScenariySettingsEditors &editors = ScenariySettingsEditors();
    editors.KTKelmo = &ShowDeviceEditor<TfrmKTKelmoEditForm>;
    editors.Dravik = &ShowDeviceEditor<TfrmDravikEditForm>;
    editors.QV = &ShowDeviceEditor<TfrmQVEditForm>;
}

} // namespace tlx
