/*
 * Builds and runs the modal dialog that edits the parameter sets of a scenario. Each parameter is
 * shown as one line object, which owns a panel with a caption and a control and copies its value
 * between that control and the bound parameter through Load and Save. Picking a row on the left
 * rebinds the existing lines to that row's set instead of building new ones. Control changes
 * travel through OnChange to the form, which greys dependent lines and enables the apply button.
 * Nothing reaches the scenario until that button calls Save on the lines. A timer refreshes the
 * online state of the rows meanwhile.
 */
#include "ui/widgets/frm_complect_edit.h"

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/scenariy_manager.h"
#include "game/tagger_commands.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/adaptor_controls.h"
#include "ui/widgets/float_spin_edit.h"
#include "ui/widgets/scenariy_editor.h"

#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tlx {

namespace {

const QColor PanelColor(51, 49, 50);
const QColor TextColor(211, 211, 211);
const QColor DisabledTextColor(128, 128, 128);
const char *const FontName = "Gotham Pro";

// Team rows of the set list: ID and text colour.
struct TGroupRow
{
    // Group IDs are zero or negative, so they cannot collide with the player IDs, which start at
    // 1. The same number later picks the parameter set, and tests for an ID above 0 are what keep
    // groups out of the online refresh and the volume command.
    int ID;
    // Pointer to a language member rather than a text, so the name is read from the active
    // language each time the list is filled.
    QString TCustomLang::*Name;
    QColor Color;
};
const TGroupRow GroupRows[] = {
    {0, &TCustomLang::DezeziEdit_AllItemsAdaptorName, QColor(255, 255, 255)},
    {-1, &TCustomLang::DezeziEdit_RedCommandItemAdaptorName, QColor(244, 66, 54)},
    {-2, &TCustomLang::DezeziEdit_BlueCommandItemAdaptorName, QColor(103, 152, 184)},
    {-4, &TCustomLang::DezeziEdit_YellowCommandItemAdaptorName, QColor(230, 198, 38)},
    {-3, &TCustomLang::DezeziEdit_GreenCommandItemAdaptorName, QColor(37, 203, 127)},
};

// The palette colour alone is not enough: a plain child widget paints its own background only with
// auto-fill switched on.
void Paint(QWidget *AWidget, const QColor &ABackground)
{
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, ABackground);
    AWidget->setPalette(palette);
    AWidget->setAutoFillBackground(true);
}

// The Disabled colour group gets its own grey, so a later setEnabled call on the label changes its
// colour without any further painting code.
void SetTextColors(QWidget *AWidget, const QColor &AColor)
{
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, AColor);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, AColor);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, DisabledTextColor);
    AWidget->setPalette(palette);
}

QFrame *NewPanel(QWidget *AParent, const char *AName, bool AColored = true)
{
    auto *panel = new QFrame(AParent);
    panel->setObjectName(QString::fromLatin1(AName));
    panel->setFrameShape(QFrame::NoFrame);
    if (AColored)
        Paint(panel, PanelColor);
    return panel;
}

QFont CaptionFont()
{
    QFont font(QString::fromLatin1(FontName));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// Rounds to the nearest whole number with halves going away from zero: 2.4 gives 2, 2.5 gives 3
// and -2.5 gives -3. A plain cast would cut 2.9 down to 2.
int ToInt(double AValue) { return int(std::lround(AValue)); }

TCustomLang &Lang() { return *GetManagerLanguage()->ActiveLang(); }

QString ComboStyle()
{
    return QStringLiteral(
        "QComboBox { background-color: rgb(51,49,50); color: silver; border: 1px solid rgb(51,49,50);"
        " padding-left: 4px; }"
        "QComboBox:focus { color: red; border: 1px solid rgb(51,49,50); }"
        "QComboBox:disabled { color: gray; }"
        "QComboBox QAbstractItemView { background-color: rgb(51,49,50); color: silver;"
        " selection-background-color: rgb(140,140,140); }");
}

QString SpinStyle()
{
    return QStringLiteral("QAbstractSpinBox { background-color: rgb(51,49,50); color: rgb(211,211,211); }"
                          "QAbstractSpinBox:disabled { color: gray; }");
}

QString TrackStyle()
{
    // The handle is 15 px high on a 4 px groove. The margin of -6 px lets it reach 6 px past the
    // groove on both sides, which gives 4 + 6 + 6 = 16 px of room; without it the handle would be
    // squeezed into the groove.
    return QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgb(128,128,128); border-radius: 2px; }"
        "QSlider::sub-page:horizontal { height: 4px; background: rgb(244,66,54); border-radius: 2px; }"
        "QSlider::sub-page:horizontal:disabled { background: rgb(244,66,54); }"
        "QSlider::handle:horizontal { width: 15px; height: 15px; margin: -6px 0; border-radius: 7px;"
        " background: rgb(211,211,211); }"
        "QSlider::handle:horizontal:disabled { background: rgb(128,128,128); }");
}

// Fills a list whose item data equals the item position, so position and code are the same number.
// The popup is as long as the list, so it needs no scrolling, with 1 as the lower limit for an
// empty list.
TComboBox *NewCombo(QWidget *AParent, int AWidth, const QStringList &AItems)
{
    auto *combo = new TComboBox(AParent);
    combo->setFixedWidth(AWidth);
    combo->setFont([] {
        QFont font(QString::fromLatin1(FontName));
        font.setBold(true);
        return font;
    }());
    combo->setStyleSheet(ComboStyle());
    combo->setEditable(false);
    combo->clear();
    for (int i = 0; i < AItems.size(); ++i)
        combo->addItem(AItems[i], i);
    combo->setCurrentIndex(0);
    combo->setMaxVisibleItems(std::max(1, int(AItems.size())));
    return combo;
}

} // namespace

// ---- TCustomComplectParam -------------------------------------------------------

TCustomComplectParam::TCustomComplectParam(QWidget *AOwner, TComplectParamComponentList *AComplectParamComponentList,
                                           TComplectValueParam *AComplectValueParam,
                                           TComplectParamComponent AComplectParamComponent, const QString &ACaption)
    : fOwner(AOwner)
    , fComplectParamComponentList(AComplectParamComponentList)
    , fComplectValueParam(AComplectValueParam)
    , fComplectParamComponent(AComplectParamComponent)
    , fCaption(ACaption)
{
    // The panel is a child of the owner widget but is also deleted by this object's destructor. It
    // starts with no place in the owner's layout; the form inserts it when it appends the line.
    fPanelLine = new QFrame(AOwner);
    fPanelLine->setFrameShape(QFrame::NoFrame);
    fPanelLine->setFixedHeight(30);
    Paint(fPanelLine, PanelColor);
    auto *row = new QHBoxLayout(fPanelLine);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    fPanelCaption = new QFrame(fPanelLine);
    fPanelCaption->setFrameShape(QFrame::NoFrame);
    row->addWidget(fPanelCaption, 1);
    fPanelComponent = new QFrame(fPanelLine);
    fPanelComponent->setFrameShape(QFrame::NoFrame);
    fPanelComponent->setFixedWidth(200);
    row->addWidget(fPanelComponent);

    auto *captionRow = new QHBoxLayout(fPanelCaption);
    captionRow->setContentsMargins(6, 5, 3, 3);
    fCaptionLabel = new QLabel(ACaption, fPanelCaption);
    fCaptionLabel->setFont(LineFont());
    SetTextColors(fCaptionLabel, TextColor);
    captionRow->addWidget(fCaptionLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    captionRow->addStretch(1);

    auto *componentRow = new QHBoxLayout(fPanelComponent);
    componentRow->setContentsMargins(3, 0, 3, 0);
    componentRow->setSpacing(0);
    componentRow->addStretch(1);

    // Hidden until the editor shows it.
    fPanelLine->hide();
}

// Deleting the panel takes the caption and the edit control with it. The signal connections made
// by the derived lines use the control as their context, so their lambdas, which hold a pointer to
// this line, end here too.
TCustomComplectParam::~TCustomComplectParam() { delete fPanelLine.data(); }

QFont TCustomComplectParam::LineFont()
{
    QFont font(QString::fromLatin1(FontName));
    font.setPointSize(9);
    font.setBold(true);
    return font;
}

// The row already holds a stretch, so a control added after it is pushed to the right edge. The
// cast relies on the constructor having installed a QHBoxLayout on the component panel.
void TCustomComplectParam::PlaceControl(QWidget *AControl, int ARightMargin)
{
    auto *row = static_cast<QHBoxLayout *>(fPanelComponent->layout());
    row->setContentsMargins(3, 0, ARightMargin, 0);
    row->addWidget(AControl, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void TCustomComplectParam::SetVisible(bool AValue)
{
    fVisible = AValue;
    if (fPanelLine)
        fPanelLine->setVisible(AValue);
}

// In Qt a child that was disabled explicitly stays disabled when its parent is enabled again. That
// is why each level is switched by itself here, and why the derived lines call this method and
// then switch their own control as well.
void TCustomComplectParam::SetEnabled(bool AValue)
{
    fEnabled = AValue;
    if (!fPanelLine)
        return;
    fPanelLine->setEnabled(AValue);
    fPanelCaption->setEnabled(AValue);
    fPanelComponent->setEnabled(AValue);
    fCaptionLabel->setEnabled(AValue);
}

// The base takes no value. A line type without its own SetValue therefore ignores a value sent by
// a role preset instead of failing.
void TCustomComplectParam::SetValue(const QVariant &) {}

// The single way from a control to the form. The handler is optional, so a line can exist before
// the form has attached to it.
void TCustomComplectParam::DoControlChange()
{
    if (OnChange)
        OnChange(this);
}

// ---- The damage list ----------------------------------------------------------------

TComboBoxUronComplectParam::TComboBoxUronComplectParam(QWidget *AOwner, TComplectParamComponentList *AList,
                                                       TComplectValueParam *AParam, const QString &ACaption)
    : TCustomComplectParam(AOwner, AList, AParam, cpcComboboxUron, ACaption)
{
    fComboBoxUron = NewCombo(fPanelComponent, 100, DamageNames());
    PlaceControl(fComboBoxUron, 10);
    // QComboBox sends activated only for a pick by the user, so Load and SetValue can move the
    // index without reporting a change.
    QObject::connect(fComboBoxUron, &QComboBox::activated, fComboBoxUron, [this] { DoControlChange(); });
}

void TComboBoxUronComplectParam::SetEnabled(bool AValue)
{
    TCustomComplectParam::SetEnabled(AValue);
    fComboBoxUron->setEnabled(AValue);
}

// Takes a damage code, which is the position in the list, unlike Load and Save, which go by text.
// A code outside the list leaves the current choice alone: with 10 entries, 9 picks the last one
// and 10 is ignored.
void TComboBoxUronComplectParam::SetValue(const QVariant &AValue)
{
    const int code = AValue.toInt();
    if (code >= 0 && code < fComboBoxUron->count())
        fComboBoxUron->setCurrentIndex(code);
}

// Looks the parameter's text up among the entries and needs an exact match. A text that is not in
// the list shows the first entry, and applying the set would then store that entry.
void TComboBoxUronComplectParam::Load()
{
    const int index = fComboBoxUron->findText(fComplectValueParam->AsEditString(), Qt::MatchExactly);
    fComboBoxUron->setCurrentIndex(index >= 0 ? index : 0);
}

void TComboBoxUronComplectParam::Save() { fComplectValueParam->ToEditString(fComboBoxUron->currentText()); }

// ---- Lists of positions ---------------------------------------------------------------

TComboBoxPositionComplectParam::TComboBoxPositionComplectParam(QWidget *AOwner, TComplectParamComponentList *AList,
                                                               TComplectValueParam *AParam,
                                                               TComplectParamComponent AKind, const QString &ACaption,
                                                               const QStringList &AItems)
    : TCustomComplectParam(AOwner, AList, AParam, AKind, ACaption)
{
    fComboBox = NewCombo(fPanelComponent, 150, AItems);
    PlaceControl(fComboBox, 10);
}

void TComboBoxPositionComplectParam::SetEnabled(bool AValue)
{
    TCustomComplectParam::SetEnabled(AValue);
    fComboBox->setEnabled(AValue);
}

// The stored text is the position itself, so "2" selects the third entry. Text that is not a
// number, a negative number or a position past the end falls back to entry 0.
void TComboBoxPositionComplectParam::Load()
{
    bool ok = false;
    const int n = fComplectValueParam->AsEditString().toInt(&ok);
    fComboBox->setCurrentIndex(ok && n >= 0 && n < fComboBox->count() ? n : 0);
}

// Writes the position and not the visible text, so the stored value does not depend on the
// language. Changing the order of the entries would change the meaning of values already stored.
void TComboBoxPositionComplectParam::Save()
{
    fComplectValueParam->ToEditString(QString::number(fComboBox->currentIndex()));
}

TComboBoxTypeDamageComplectParam::TComboBoxTypeDamageComplectParam(QWidget *AOwner,
                                                                   TComplectParamComponentList *AList,
                                                                   TComplectValueParam *AParam,
                                                                   const QString &ACaption)
    : TComboBoxPositionComplectParam(AOwner, AList, AParam, cpcComboBoxTypeDamage, ACaption, TypeDamageNames())
{
    QObject::connect(fComboBox, &QComboBox::activated, fComboBox, [this] { DoControlChange(); });
}

void TComboBoxTypeDamageComplectParam::SetValue(const QVariant &AValue)
{
    const int n = AValue.toInt();
    if (n >= 0 && n < fComboBox->count())
        fComboBox->setCurrentIndex(n);
}

TComboBoxRoleOfPlayerComplectParam::TComboBoxRoleOfPlayerComplectParam(QWidget *AOwner,
                                                                       TComplectParamComponentList *AList,
                                                                       TComplectValueParam *AParam,
                                                                       const QString &ACaption)
    : TComboBoxPositionComplectParam(AOwner, AList, AParam, cpcComboBoxRoleOfPlayer, ACaption, [] {
        // Names are added in order from role 0, so the list position is the role number.
        // RoleOfPlayerSelect and the stored value both depend on that.
        QStringList roles;
        for (int role = 0; role < RoleOfPlayerCount; ++role)
            roles << RoleOfPlayerName(role);
        return roles;
    }())
{
    // Only the operator's pick: loading a set shows its role and never
    // applies a preset.
    QObject::connect(fComboBox, &QComboBox::activated, fComboBox, [this] { RoleOfPlayerSelect(); });
}

// Spreads the preset of the chosen role over the other lines. It finds them through the shared
// list and changes only their controls, so the parameters keep their old values until the set is
// applied. The change is reported first, so the apply button wakes up even when the preset touches
// no line that is shown.
void TComboBoxRoleOfPlayerComplectParam::RoleOfPlayerSelect()
{
    DoControlChange();
    const int role = fComboBox->currentIndex();
    if (role < 0 || !fComplectParamComponentList)
        return;
    const auto locked = RoleLockedParams();
    for (const auto &[type, value] : RolePreset(role)) {
        TCustomComplectParam *line = fComplectParamComponentList->FindLine(type);
        // A preset may name a parameter that has no line in the current layout; it is skipped.
        if (!line)
            continue;
        // The value goes in before the lock. Setting it can fire the line's change handler, which
        // may itself enable or disable lines, so the role's lock has to be the last word for this
        // line.
        line->SetValue(value);
        if (std::find(locked.begin(), locked.end(), type) != locked.end())
            line->SetEnabled(RoleLockedLinesEnabled(role));
    }
}

TComboBoxTsopModeComplectParam::TComboBoxTsopModeComplectParam(QWidget *AOwner, TComplectParamComponentList *AList,
                                                               TComplectValueParam *AParam, const QString &ACaption)
    : TComboBoxPositionComplectParam(AOwner, AList, AParam, cpcComboBoxYesNo, ACaption, TsopModeNames())
{
    QObject::connect(fComboBox, &QComboBox::activated, fComboBox, [this] { DoControlChange(); });
}

// ---- Spin edits -------------------------------------------------------------------------

TSpinEditIntegerComplectParam::TSpinEditIntegerComplectParam(QWidget *AOwner, TComplectParamComponentList *AList,
                                                             TComplectValueParam *AParam, const QString &ACaption)
    : TCustomComplectParam(AOwner, AList, AParam, cpcSpinEdit_Integer, ACaption)
{
    fSpinEditInteger = new TSpinEdit(fPanelComponent);
    fSpinEditInteger->setFixedSize(100, 25);
    fSpinEditInteger->setFont(LineFont());
    fSpinEditInteger->setStyleSheet(SpinStyle());
    fSpinEditInteger->SetMaxLength(3);
    PlaceControl(fSpinEditInteger, 10);
    // Unlike activated on a combo box, textChanged also fires when code changes the text. Loading
    // a set can therefore report changes, and the form has to disable its apply button after
    // loading and not before.
    QObject::connect(fSpinEditInteger, &QSpinBox::textChanged, fSpinEditInteger, [this] { DoControlChange(); });
}

void TSpinEditIntegerComplectParam::SetEnabled(bool AValue)
{
    TCustomComplectParam::SetEnabled(AValue);
    fSpinEditInteger->setEnabled(AValue);
}

void TSpinEditIntegerComplectParam::SetValue(const QVariant &AValue) { fSpinEditInteger->SetValue(AValue.toInt()); }

// The limits go in before the value, so the new value is judged against this parameter's own range
// and not against that of the set shown before. All three are rounded, so an edit value of 2.6 is
// shown as 3.
void TSpinEditIntegerComplectParam::Load()
{
    fSpinEditInteger->SetMinValue(ToInt(fComplectValueParam->EditMinValue()));
    fSpinEditInteger->SetMaxValue(ToInt(fComplectValueParam->EditMaxValue()));
    fSpinEditInteger->SetValue(ToInt(fComplectValueParam->EditValue()));
}

void TSpinEditIntegerComplectParam::Save()
{
    fComplectValueParam->ToEditString(QString::number(fSpinEditInteger->Value()));
}

TSpinEditFloatComplectParam::TSpinEditFloatComplectParam(QWidget *AOwner, TComplectParamComponentList *AList,
                                                         TComplectValueParam *AParam, const QString &ACaption)
    : TCustomComplectParam(AOwner, AList, AParam, cpcSpinEdit_Float, ACaption)
{
    fSpinEditFloat = new TFloatSpinEdit(fPanelComponent);
    fSpinEditFloat->setFixedSize(100, 25);
    fSpinEditFloat->setFont(LineFont());
    fSpinEditFloat->setStyleSheet(SpinStyle());
    fSpinEditFloat->SetDecimalEnabled(true);
    fSpinEditFloat->SetNegativeEnabled(false);
    // One click on the arrows moves the value by a tenth. Negative input is switched off, whatever
    // limits Load sets afterwards.
    fSpinEditFloat->SetIncrement(0.1);
    PlaceControl(fSpinEditFloat, 10);
    fSpinEditFloat->OnChange = [this](QObject *) { DoControlChange(); };
}

void TSpinEditFloatComplectParam::SetEnabled(bool AValue)
{
    TCustomComplectParam::SetEnabled(AValue);
    fSpinEditFloat->setEnabled(AValue);
}

void TSpinEditFloatComplectParam::SetValue(const QVariant &AValue) { fSpinEditFloat->SetValue(AValue.toDouble()); }

// Same order as in the integer line, limits first and value last, but without rounding.
void TSpinEditFloatComplectParam::Load()
{
    fSpinEditFloat->SetMinValue(fComplectValueParam->EditMinValue());
    fSpinEditFloat->SetMaxValue(fComplectValueParam->EditMaxValue());
    fSpinEditFloat->SetValue(fComplectValueParam->EditValue());
}

void TSpinEditFloatComplectParam::Save()
{
    fComplectValueParam->ToEditString(FloatToEditText(fSpinEditFloat->Value()));
}

// ---- Check box ------------------------------------------------------------------------

TCheckBoxComplectParam::TCheckBoxComplectParam(QWidget *AOwner, TComplectParamComponentList *AList,
                                               TComplectValueParam *AParam, const QString &ACaption)
    : TCustomComplectParam(AOwner, AList, AParam, cpcChecBox, ACaption)
{
    fCheckBox = new QCheckBox(fPanelComponent);
    fCheckBox->setFixedWidth(20);
    PlaceControl(fCheckBox, 5);
    // The toggled signal also fires when code changes the state, so ticking the box from Load or a
    // role preset runs the form's rules for dependent lines just as a click does.
    QObject::connect(fCheckBox, &QCheckBox::toggled, fCheckBox, [this] { DoControlChange(); });
}

void TCheckBoxComplectParam::SetEnabled(bool AValue)
{
    TCustomComplectParam::SetEnabled(AValue);
    fCheckBox->setEnabled(AValue);
}

void TCheckBoxComplectParam::SetValue(const QVariant &AValue) { fCheckBox->setChecked(AValue.toBool()); }

// The value is rounded before the test, so 0.4 counts as off and 0.5 as on. Zero and negative
// values leave the box clear; Save only ever writes 1 or 0.
void TCheckBoxComplectParam::Load() { fCheckBox->setChecked(ToInt(fComplectValueParam->EditValue()) > 0); }

void TCheckBoxComplectParam::Save()
{
    fComplectValueParam->ToEditString(fCheckBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- Track bar --------------------------------------------------------------------------

TTrackBar::TTrackBar(QWidget *AParent)
    : QSlider(Qt::Horizontal, AParent)
{
    setStyleSheet(TrackStyle());
    setCursor(Qt::SizeHorCursor);
    setTickPosition(QSlider::NoTicks);
    // The value as a hint while the thumb is dragged.
    connect(this, &QSlider::sliderMoved, this,
            [this](int AValue) { QToolTip::showText(QCursor::pos(), QString::number(AValue), this); });
}

// The base handler runs first so that value() is the position after the release. The callback
// comes once per release and not for each step of a drag, and setValue from code does not pass
// through here.
void TTrackBar::mouseReleaseEvent(QMouseEvent *AEvent)
{
    QSlider::mouseReleaseEvent(AEvent);
    if (OnMouseUp)
        OnMouseUp(value());
}

TTrackBarComplectParam::TTrackBarComplectParam(QWidget *AOwner, TComplectParamComponentList *AList,
                                               TComplectValueParam *AParam, const QString &ACaption)
    : TCustomComplectParam(AOwner, AList, AParam, cpcTrackBar, ACaption)
{
    fTrackBar = new TTrackBar(fPanelComponent);
    fTrackBar->setFixedWidth(150);
    // The range must be set before the first Load, because QSlider clamps a value to its current
    // range and a new slider only covers 0 to 99.
    fTrackBar->setRange(ToInt(AParam->EditMinValue()), ToInt(AParam->EditMaxValue()));
    PlaceControl(fTrackBar, 10);
    // The position callback comes before the general change report. For the sound volume this
    // sends the new level to the device at release, while the parameter itself is written only
    // when the set is applied.
    fTrackBar->OnMouseUp = [this](int APosition) {
        if (OnTrackBarPositionChnaged)
            OnTrackBarPositionChnaged(this, APosition);
        DoControlChange();
    };
}

void TTrackBarComplectParam::SetEnabled(bool AValue)
{
    TCustomComplectParam::SetEnabled(AValue);
    fTrackBar->setEnabled(AValue);
}

void TTrackBarComplectParam::SetValue(const QVariant &AValue) { fTrackBar->setValue(AValue.toInt()); }

// Moving the slider from code does not call OnMouseUp, so showing another set neither sends a
// volume nor marks the set as changed.
void TTrackBarComplectParam::Load() { fTrackBar->setValue(ToInt(fComplectValueParam->EditValue())); }

void TTrackBarComplectParam::Save() { fComplectValueParam->ToEditString(QString::number(fTrackBar->value())); }

// ---- Separator and header ------------------------------------------------------------

TSeparatorComplectParam::TSeparatorComplectParam(QWidget *AOwner, int ANumber)
    : TCustomComplectParam(AOwner, nullptr, nullptr, cpcSeparator, QString())
    , fNumber(ANumber)
{
    // The two standard panels are hidden, and a hidden widget takes no room in a layout, so the
    // rule can use the whole width. The panel is 2 px high and the rule 1 px at its top, which
    // leaves 1 px of space below.
    fPanelCaption->hide();
    fPanelComponent->hide();
    fPanelLine->setFixedHeight(2);
    auto *shape = new QFrame(fPanelLine);
    shape->setFixedHeight(1);
    Paint(shape, QColor(128, 128, 128));
    auto *row = static_cast<QHBoxLayout *>(fPanelLine->layout());
    row->addWidget(shape, 1, Qt::AlignTop);
}

THeaderComplectParam::THeaderComplectParam(QWidget *AOwner, int ANumber, const QString &TextHeader, int MarginLeft)
    : TCustomComplectParam(AOwner, nullptr, nullptr, cpcHeader, QString())
    , fNumber(ANumber)
{
    fPanelCaption->hide();
    fPanelComponent->hide();
    fPanelLine->setFixedHeight(20);
    fLabel = new QLabel(TextHeader, fPanelLine);
    fLabel->setFont(LineFont());
    SetTextColors(fLabel, TextColor);
    auto *row = static_cast<QHBoxLayout *>(fPanelLine->layout());
    row->setContentsMargins(MarginLeft, 3, 3, 3);
    // The label goes to position 0, ahead of the two hidden panels, and the stretch added after it
    // holds it to the left. MarginLeft then sets the indent of the header.
    row->insertWidget(0, fLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
}

// ---- TComplectParamComponentList ---------------------------------------------------------

bool TComplectParamComponentList::GetFindComplectParam(TComplectParamType AParamType, int &AIndex) const
{
    // Separators and headers sit in the same list without a parameter, so both the kind and the
    // pointer are checked before the type is read. The first match wins, and AIndex is left
    // untouched when nothing is found.
    for (int i = 0; i < Count(); ++i) {
        const TCustomComplectParam *line = FItems[size_t(i)];
        if (IsComplectParamLine(line->ComplectParamComponent()) && line->ComplectValueParam()
            && line->ComplectValueParam()->ParamType() == AParamType) {
            AIndex = i;
            return true;
        }
    }
    return false;
}

// Gives null when no line shows the parameter, which is normal because the layout depends on the
// application type. Callers must test the result.
TCustomComplectParam *TComplectParamComponentList::FindLine(TComplectParamType AParamType) const
{
    int index = -1;
    return GetFindComplectParam(AParamType, index) ? FItems[size_t(index)] : nullptr;
}

// ---- TformComplectEdit -------------------------------------------------------------------

TformComplectEdit::TformComplectEdit(QWidget *AOwner)
    : TForm(AOwner)
    , fComplectParamComponentList(std::make_unique<TComplectParamComponentList>())
    , fOnlineList(&KitOnlineList())
{
    setObjectName(QStringLiteral("formComplectEdit"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The size is fixed, so the inner sizes can be worked out: the close row takes 59 of the 691
    // px and leaves 632 for the two halves. The list takes 270 of the 844 px and the settings get
    // the other 574.
    setFixedSize(844, 691);
    Paint(this, PanelColor);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = NewPanel(this, "Panel1");
    layout->addWidget(Panel1, 1);
    auto *halves = new QHBoxLayout(Panel1);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);

    Panel2 = NewPanel(Panel1, "Panel2");
    Panel2->setFixedWidth(270);
    halves->addWidget(Panel2);
    auto *left = new QVBoxLayout(Panel2);
    left->setContentsMargins(5, 5, 0, 5);
    left->setSpacing(5);
    lbComplectNumberCaption = new QLabel(Panel2);
    lbComplectNumberCaption->setObjectName(QStringLiteral("lbComplectNumberCaption"));
    lbComplectNumberCaption->setFont(CaptionFont());
    SetTextColors(lbComplectNumberCaption, Qt::white);
    left->addWidget(lbComplectNumberCaption);

    Panel3 = NewPanel(Panel1, "Panel3");
    halves->addWidget(Panel3, 1);
    auto *right = new QVBoxLayout(Panel3);
    right->setContentsMargins(5, 5, 5, 5);
    pnlSettings = NewPanel(Panel3, "pnlSettings");
    right->addWidget(pnlSettings);
    auto *settings = new QVBoxLayout(pnlSettings);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(5);
    lblSettingCaption = new QLabel(pnlSettings);
    lblSettingCaption->setObjectName(QStringLiteral("lblSettingCaption"));
    lblSettingCaption->setFont(CaptionFont());
    SetTextColors(lblSettingCaption, Qt::white);
    settings->addWidget(lblSettingCaption);

    Panel5 = NewPanel(pnlSettings, "Panel5");
    settings->addWidget(Panel5, 1);
    auto *area = new QVBoxLayout(Panel5);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    ScrollBox1 = new QScrollArea(Panel5);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setWidgetResizable(true);
    Paint(ScrollBox1, PanelColor);
    // Created without a parent because setWidget hands it over to the scroll area, which then owns
    // it.
    fScrollContent = new QWidget;
    fScrollContent->setObjectName(QStringLiteral("ScrollBox1Content"));
    Paint(fScrollContent, PanelColor);
    fScrollLayout = new QVBoxLayout(fScrollContent);
    fScrollLayout->setContentsMargins(0, 0, 0, 0);
    fScrollLayout->setSpacing(0);
    // This stretch must stay the last item of the layout. It keeps the lines at the top, and
    // AppendLine counts on it when it works out where to insert.
    fScrollLayout->addStretch(1);
    ScrollBox1->setWidget(fScrollContent);
    area->addWidget(ScrollBox1, 1);

    BottomPanel = NewPanel(Panel5, "BottomPanel");
    BottomPanel->setFixedHeight(81);
    area->addWidget(BottomPanel);
    auto *bottom = new QHBoxLayout(BottomPanel);
    // The vertical margins of 17 and 3 px leave 81 - 20 = 61 px, exactly the height of the apply
    // button.
    bottom->setContentsMargins(0, 17, 0, 3);
    bottom->addStretch(1);
    btnOk = new TSpriteButton(BottomPanel);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->SetPictureNormal(ResourcePicture(QStringLiteral("button_apply"), QSize(60, 61)));
    btnOk->SetPictureDisabled(ResourcePicture(QStringLiteral("button_apply_disabled"), QSize(60, 61)));
    btnOk->setFixedSize(60, 61);
    btnOk->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(btnOk, 0, Qt::AlignTop);

    Panel7 = NewPanel(this, "Panel7");
    Panel7->setFixedHeight(59);
    layout->addWidget(Panel7);
    auto *closeRow = new QHBoxLayout(Panel7);
    closeRow->setContentsMargins(0, 0, 5, 0);
    closeRow->addStretch(1);
    btnClose = new TSpriteButton(Panel7);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->SetPictureNormal(ResourcePicture(QStringLiteral("button_close"), QSize(60, 59)));
    btnClose->setFixedSize(60, 59);
    btnClose->setCursor(Qt::PointingHandCursor);
    closeRow->addWidget(btnClose);

    // Only set up here; FillAdaptorList starts it once the list exists.
    Tim_wait_connect = new QTimer(this);
    Tim_wait_connect->setObjectName(QStringLiteral("Tim_wait_connect"));
    Tim_wait_connect->setInterval(1000);
    connect(Tim_wait_connect, &QTimer::timeout, this, [this] { Tim_wait_connectTimer(); });

    btnOk->OnClick = [this](QObject *) { btnOkClick(); };
    btnClose->OnClick = [this](QObject *) { btnCloseClick(); };
}

TformComplectEdit::~TformComplectEdit()
{
    // The timer's handler walks the list box, so it is stopped before anything is taken apart.
    Tim_wait_connect->stop();
    // The lines' panels sit in the scroll box: free the lines (and with them
    // their panels) before the widgets go.
    fComplectParamComponentList->Clear();
    fLines.clear();
    // The list box is a child widget and goes only after this destructor's body, when the form's
    // own members are already gone. Clearing the handler keeps a late selection change from
    // calling into them.
    if (fTLXAdaptorListBox)
        fTLXAdaptorListBox->OnChange = nullptr;
}

// Prepares the form and must run before it is shown. The order matters: the list box is created
// first because both filling and translating use it, and the parameter lines are built before a
// row is selected. The scenario is only pointed to, so it has to outlive the form.
void TformComplectEdit::Initialize(TScenariy *AScenariy, int ASelectComplect_ID)
{
    fScenariy = AScenariy;
    CreateAdaptorListBox();
    FillAdaptorList();
    TranslateLang();
    // Set 0 is loaded just to build the lines, so the settings area is filled even when no row
    // gets selected. It is then greyed until a row with a set is chosen.
    if (fScenariy && fScenariy->ComplectParams().ComplectCount() > 0)
        LoadComplectParams(fScenariy->ComplectParams().GetComplectParams(0));
    SetSettingsEnabled(false);

    fTLXAdaptorListBox->BeginUpdate();
    PVirtualNode node = nullptr;
    if (fTLXAdaptorListBox->GetAdaptor(ASelectComplect_ID, node)) {
        // The flag mutes the list's OnChange while code makes the selection, so the set is loaded
        // once by the explicit call below and not a second time by the event. An unknown ID skips
        // the block and leaves the settings disabled.
        fSelecting = true;
        fTLXAdaptorListBox->SelectAdaptor(node);
        fSelecting = false;
        CentreFocusedRow();
        AdaptorListChange();
    }
    fTLXAdaptorListBox->EndUpdate();
}

void TformComplectEdit::CentreFocusedRow()
{
    TTLXVirtualStringTree *tree = fTLXAdaptorListBox ? fTLXAdaptorListBox->TreeList() : nullptr;
    if (tree && tree->FocusedNode())
        tree->scrollTo(tree->IndexOf(tree->FocusedNode()), QAbstractItemView::PositionAtCenter);
}

void TformComplectEdit::showEvent(QShowEvent *AEvent)
{
    TForm::showEvent(AEvent);
    // The list has its height only now.
    CentreFocusedRow();
}

// Creates the list box once; a further call returns at the guard, so the layout never gets a
// second one.
void TformComplectEdit::CreateAdaptorListBox()
{
    if (fTLXAdaptorListBox)
        return;
    fTLXAdaptorListBox = TCustomControlTable::Create<TTLXAdaptorListBox>(Panel2);
    fTLXAdaptorListBox->setObjectName(QStringLiteral("TLXAdaptorListBox"));
    Panel2->layout()->addWidget(fTLXAdaptorListBox);
    fTLXAdaptorListBox->OnChange = [this](QObject *) {
        if (!fSelecting)
            AdaptorListChange();
    };
    fTLXAdaptorListBox->OnDrawText = [this](TTLXVirtualStringTree *, QPainter *ACanvas, PVirtualNode ANode, int,
                                            const QString &, const QRect &, bool &) {
        // The group rows in their teams' colours.
        const TAdaptorNodeData *data = fTLXAdaptorListBox->AdaptorData(ANode);
        if (!data)
            return;
        // Player rows have positive IDs and match no entry, so they keep the pen they came with.
        for (const TGroupRow &row : GroupRows)
            if (row.ID == data->AdaptorID)
                ACanvas->setPen(row.Color);
    };
}

// Rebuilds the list with the group rows first, in table order, and then one row for each player ID
// from 1 to MaxPlayerId. Players start as offline, and the real state arrives with the first timer
// tick, about a second later. The timer is stopped meanwhile so that it does not run during the
// rebuild.
void TformComplectEdit::FillAdaptorList()
{
    Tim_wait_connect->stop();
    fTLXAdaptorListBox->BeginUpdate();
    try {
        fTLXAdaptorListBox->TreeList()->Clear();
        const TCustomLang &lang = Lang();
        for (const TGroupRow &row : GroupRows)
            fTLXAdaptorListBox->AddAdaptor({row.ID, lang.*(row.Name), aslNone, 0});
        for (int id = 1; id <= MaxPlayerId; ++id)
            fTLXAdaptorListBox->AddAdaptor(
                {id, lang.DezeziEdit_ItemAdaptorName + QLatin1Char(' ') + QString::number(id), aslOffline, 0});
    } catch (...) {
        // Both the update lock and the stopped timer are undone before the exception goes on.
        // Otherwise the list would stay frozen and the online state would no longer refresh.
        fTLXAdaptorListBox->EndUpdate();
        Tim_wait_connect->start();
        throw;
    }
    fTLXAdaptorListBox->EndUpdate();
    Tim_wait_connect->start();
}

// Sets the fixed texts, the column titles and the state names. Row names are not touched here,
// since FillAdaptorList takes them from the language. The list box must already exist.
void TformComplectEdit::TranslateLang()
{
    const TCustomLang &lang = Lang();
    setWindowTitle(lang.DezeziEdit_Caption);
    btnOk->setToolTip(lang.DezeziEdit_Hint_Ok);
    lbComplectNumberCaption->setText(lang.DezeziEdit_DezeziNumberCaption);
    lblSettingCaption->setText(lang.DezeziEdit_SettingCaption);
    fTLXAdaptorListBox->ColAdaptorName()->SetText(lang.DezeziEdit_ColumnAdaptorName);
    fTLXAdaptorListBox->ColAdaptorState()->SetText(lang.DezeziEdit_ColumnAdaptorState);
    fTLXAdaptorListBox->AdaptorStateName[aslNone] = QString();
    fTLXAdaptorListBox->AdaptorStateName[aslOffline] = lang.DezeziEdit_StateAdaptorOffline;
    fTLXAdaptorListBox->AdaptorStateName[aslOnline] = lang.DezeziEdit_StateAdaptorOnline;
    fTLXAdaptorListBox->SetTreeStyleSettings();
}

void TformComplectEdit::SetSettingsEnabled(bool AEnabled)
{
    // The tlx:: prefix is required: inside this method the plain name means the member itself,
    // which hides the free function with the longer parameter list.
    tlx::SetSettingsEnabled(pnlSettings, AEnabled, {lblSettingCaption});
}

void TformComplectEdit::AdaptorListChange() { ShowComplectSettings(); }

// Reacts to a new row. With no set behind the selection the old values stay visible but greyed;
// otherwise the lines are moved over to the selected set, and edits that were not applied are
// dropped.
void TformComplectEdit::ShowComplectSettings()
{
    TComplectParams *set = GetSelectedComplectParams();
    if (!set) {
        SetSettingsEnabled(false);
        return;
    }
    // The area is enabled before loading. LoadComplectParams sets the role locks and disables the
    // apply button, and a general enable after it could undo both.
    SetSettingsEnabled(true);
    LoadComplectParams(*set);
}

// Returns a pointer into the scenario and not a copy, so what the lines save goes straight into
// it. The result is null without a list, a scenario or data for the focused row.
TComplectParams *TformComplectEdit::GetSelectedComplectParams() const
{
    if (!fTLXAdaptorListBox || !fScenariy)
        return nullptr;
    const TAdaptorNodeData *data = fTLXAdaptorListBox->AdaptorData(fTLXAdaptorListBox->TreeList()->FocusedNode());
    return data ? &fScenariy->ComplectParams().GetComplectParams(data->AdaptorID) : nullptr;
}

// Shows one set: it builds or rebinds the lines for the application type, then applies the role
// locks, then clears the changed state. The locks come after the lines because FindLine can only
// find lines that already exist.
void TformComplectEdit::LoadComplectParams(TComplectParams &AComplectParams)
{
    if (GetAppSettingManager()->AppType() == AptNoTulex)
        AddComplectParamsNoTulex(AComplectParams);
    else
        AddComplectParamsTulex(AComplectParams);

    // The hostage's locks follow the shown set's own role, not the last
    // role picked on another set.
    const int role = ToInt(AComplectParams.RoleOfPlayer_ComplectParams->OrigValue());
    for (TComplectParamType type : RoleLockedParams())
        if (TCustomComplectParam *line = fComplectParamComponentList->FindLine(type))
            line->SetEnabled(RoleLockedLinesEnabled(role));

    // Has to be the last step. Loading the controls can fire change reports, each of which enables
    // this button, so disabling it earlier would leave a freshly shown set looking edited.
    btnOk->setEnabled(false);
}

void TformComplectEdit::AddComplectParamsTulex(TComplectParams &AComplectParams)
{
    AddComplectParams(AComplectParams, AptTulex);
}

void TformComplectEdit::AddComplectParamsNoTulex(TComplectParams &AComplectParams)
{
    AddComplectParams(AComplectParams, AptNoTulex);
}

// Runs for every set that is shown, not just the first. All three kinds of line check for an
// existing one first, so repeated runs leave the number of lines as it is.
void TformComplectEdit::AddComplectParams(TComplectParams &AComplectParams, TAppType AAppType)
{
    for (const TComplectEditLine &line : ComplectEditLines(AAppType)) {
        switch (line.Kind) {
        case TComplectEditLine::Param: AddComplectParam(AComplectParams.GetParam(line.ParamType), true); break;
        case TComplectEditLine::Separator: AddSeparator(line.Number); break;
        case TComplectEditLine::Header:
            AddHeader(line.Number, ComplectEditHeaderText(line), line.MarginLeft);
            break;
        }
    }
}

void TformComplectEdit::AddComplectParam(TComplectValueParam *AValueParam, bool AVisible)
{
    if (TCustomComplectParam *line = fComplectParamComponentList->FindLine(AValueParam->ParamType())) {
        // The line is moved to the parameter of the newly shown set before it loads. From here on
        // Save writes to this set and the one shown before is out of reach.
        line->SetComplectValueParam(AValueParam);
        line->Load();
        line->SetVisible(AVisible);
        return;
    }

    // The start value is only a placeholder. If the lookup finds no control for this parameter, no
    // line is made at all.
    TComplectParamComponent kind = cpcSeparator;
    if (!ComplectParamComponentOf(AValueParam->ParamType(), AValueParam->TypeVal(), kind))
        return;
    const QString caption = ComplectParamCaption(AValueParam->ParamType());
    TComplectParamComponentList *list = fComplectParamComponentList.get();
    std::unique_ptr<TCustomComplectParam> line;
    switch (kind) {
    case cpcComboboxUron:
        line = std::make_unique<TComboBoxUronComplectParam>(fScrollContent, list, AValueParam, caption);
        break;
    case cpcComboBoxTypeDamage:
        line = std::make_unique<TComboBoxTypeDamageComplectParam>(fScrollContent, list, AValueParam, caption);
        break;
    case cpcComboBoxRoleOfPlayer:
        line = std::make_unique<TComboBoxRoleOfPlayerComplectParam>(fScrollContent, list, AValueParam, caption);
        break;
    case cpcComboBoxYesNo:
        line = std::make_unique<TComboBoxTsopModeComplectParam>(fScrollContent, list, AValueParam, caption);
        break;
    case cpcSpinEdit_Integer:
        line = std::make_unique<TSpinEditIntegerComplectParam>(fScrollContent, list, AValueParam, caption);
        break;
    case cpcSpinEdit_Float:
        line = std::make_unique<TSpinEditFloatComplectParam>(fScrollContent, list, AValueParam, caption);
        break;
    case cpcChecBox:
        line = std::make_unique<TCheckBoxComplectParam>(fScrollContent, list, AValueParam, caption);
        break;
    case cpcTrackBar: {
        auto track = std::make_unique<TTrackBarComplectParam>(fScrollContent, list, AValueParam, caption);
        // Only the sound volume acts at once on the device. Other track bars have no position
        // callback and just report a change.
        if (AValueParam->ParamType() == cpt_SoundVolume)
            track->OnTrackBarPositionChnaged = [this](TCustomComplectParam *ASender, int APosition) {
                SoundVolumePositionChanged(ASender, APosition);
            };
        line = std::move(track);
        break;
    }
    // These two kinds carry no parameter and are built by AddSeparator and AddHeader. Returning
    // here also keeps the code below from using an empty line pointer.
    case cpcSeparator:
    case cpcHeader: return;
    }
    TCustomComplectParam *added = line.get();
    // fLines owns the line, while the component list and the raw pointer only refer to it. That is
    // why the destructor empties the component list first.
    fLines.push_back(std::move(line));
    AppendLine(added);
    // The handler is attached before the first Load so that loading already runs the rules in
    // ComplectParamChange, such as greying a count whose check box becomes ticked.
    added->OnChange = [this](TCustomComplectParam *ASender) { ComplectParamChange(ASender); };
    added->Load();
    added->SetVisible(AVisible);
}

void TformComplectEdit::AppendLine(TCustomComplectParam *ALine)
{
    // Under the last line: the stack is top-aligned, so display order is
    // list order.
    fScrollLayout->insertWidget(fScrollLayout->count() - 1, ALine->PanelLine());
    fComplectParamComponentList->Add(ALine);
}

// Headers have no parameter type to be found by, so the number identifies them. A header with the
// same number is left as it is, including its text and margin.
void TformComplectEdit::AddHeader(int ANumber, const QString &TextHeader, int MarginLeft)
{
    for (int i = 0; i < fComplectParamComponentList->Count(); ++i) {
        auto *header = dynamic_cast<THeaderComplectParam *>(fComplectParamComponentList->Items(i));
        if (header && header->Number() == ANumber)
            return;
    }
    auto header = std::make_unique<THeaderComplectParam>(fScrollContent, ANumber, TextHeader, MarginLeft);
    TCustomComplectParam *added = header.get();
    fLines.push_back(std::move(header));
    AppendLine(added);
    added->SetVisible(true);
}

// Works like AddHeader with the number as identity. Separators and headers are compared by their
// own class, so both may use the same number.
void TformComplectEdit::AddSeparator(int ANumber)
{
    for (int i = 0; i < fComplectParamComponentList->Count(); ++i) {
        auto *separator = dynamic_cast<TSeparatorComplectParam *>(fComplectParamComponentList->Items(i));
        if (separator && separator->Number() == ANumber)
            return;
    }
    auto separator = std::make_unique<TSeparatorComplectParam>(fScrollContent, ANumber);
    TCustomComplectParam *added = separator.get();
    fLines.push_back(std::move(separator));
    AppendLine(added);
    added->SetVisible(true);
}

// Applies the rule between a clip check box and its count: while the box is ticked, the count
// cannot be edited. Any report, even one without a sender, also enables the apply button.
void TformComplectEdit::ComplectParamChange(TCustomComplectParam *Sender)
{
    const TComplectValueParam *param = Sender ? Sender->ComplectValueParam() : nullptr;
    if (param) {
        for (const TClipPair &pair : ClipPairs()) {
            if (param->ParamType() == pair.CheckBox) {
                auto *box = dynamic_cast<TCheckBoxComplectParam *>(Sender);
                if (TCustomComplectParam *count = fComplectParamComponentList->FindLine(pair.Count); count && box)
                    count->SetEnabled(!box->CheckBox()->isChecked());
                break;
            }
            // The same rule seen from the count's side. Lines are built one after another, so the
            // box may have reported before the count line existed; when the count reports in its
            // turn, it reads the state of the box itself.
            if (param->ParamType() == pair.Count) {
                if (auto *box = dynamic_cast<TCheckBoxComplectParam *>(
                        fComplectParamComponentList->FindLine(pair.CheckBox)))
                    Sender->SetEnabled(!box->CheckBox()->isChecked());
                break;
            }
        }
    }
    btnOk->setEnabled(true);
}

// Sends the volume to one player's device at once, without waiting for the set to be applied.
// Group rows have an ID of 0 or less and are left out, as is a list without a focused row.
void TformComplectEdit::SoundVolumePositionChanged(TCustomComplectParam *, int APosition)
{
    const TAdaptorNodeData *data = fTLXAdaptorListBox->AdaptorData(fTLXAdaptorListBox->TreeList()->FocusedNode());
    if (!data || data->AdaptorID <= 0 || data->AdaptorID > MaxPlayerId)
        return;
    // The clamp comes before the narrowing to 16 bits. A position of 70000 is sent as 65535, where
    // the bare cast would wrap it to 4464, and -1 becomes 0 and not 65535.
    SendVolumeToTagger(std::uint8_t(data->AdaptorID), std::uint16_t(std::clamp(APosition, 0, 0xFFFF)));
}

// Writes all lines into the set shown last, including those that are greyed or were not changed.
// The button then stays off until the next change report.
void TformComplectEdit::btnOkClick()
{
    for (int i = 0; i < fComplectParamComponentList->Count(); ++i)
        fComplectParamComponentList->Items(i)->Save();
    btnOk->setEnabled(false);
}

// Ends the dialog without saving. Sets applied earlier keep their values, and only edits made
// since the last apply are lost.
void TformComplectEdit::btnCloseClick() { reject(); }

// Runs once a second and refreshes the state of the top-level rows. The update lock around the
// loop groups the changes to the list. Group rows are passed over because only IDs above 0 stand
// for players.
void TformComplectEdit::Tim_wait_connectTimer()
{
    if (!fTLXAdaptorListBox || !fOnlineList)
        return;
    TTLXVirtualStringTree *tree = fTLXAdaptorListBox->TreeList();
    fTLXAdaptorListBox->BeginUpdate();
    for (PVirtualNode node = tree->GetFirstChild(nullptr); node; node = tree->GetNextSibling(node)) {
        TAdaptorNodeData *data = fTLXAdaptorListBox->AdaptorData(node);
        if (data && data->AdaptorID > 0)
            RefreshAdaptorState(*data, *fOnlineList);
    }
    fTLXAdaptorListBox->EndUpdate();
}

// ---- Opening it --------------------------------------------------------------------------

void ShowComplectEditor(QWidget *AParent, TScenariy &AScenariy, int ASelectComplect_ID)
{
    // The form lives on the stack and ShowModal returns only when the dialog is closed, so the
    // scenario reference stays valid for as long as the form points to it.
    TformComplectEdit form(AParent);
    form.Initialize(&AScenariy, ASelectComplect_ID);
    form.ShowModal();
}

// Registers the dialog as the scenario editor's handler for parameter sets, so that editor can
// open it without calling this form directly. It has to run before the handler is first used.
void InstallComplectEditor()
{
    ScenariySettingsEditors().Complect = [](QWidget *AParent, TScenariy &AScenariy, int ASelectID) {
        ShowComplectEditor(AParent, AScenariy, ASelectID);
    };
}

} // namespace tlx
