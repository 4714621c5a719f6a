/*
 * Builds the common frame of an end-of-game condition and moves the enabled switch between that
 * frame and the condition bound to it. The constructor lays out the header, the option grid, the
 * warning panel and the bottom line; a descendant's constructor then adds its rows through the
 * NewOption builders and AddOptionRow or AddDescriptionRow. Initialize binds the condition and
 * calls the virtual LoadParams, so it must run on a fully built descendant. SaveParams goes the
 * other way through the virtual FrameValues, and so picks up a descendant's options without being
 * overridden.
 */
#include "ui/widgets/condition_end_game_custom_frame.h"

#include "foundation/translate_language.h"
#include "foundation/widgets/spin_edit.h"
#include "game/condition_end_game.h"
#include "ui/widgets/adaptor_check_box_control.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tlx {

namespace {

QFont PixelFont(const char *AFamily, int APixels, bool ABold = false)
{
    QFont font(QString::fromLatin1(AFamily));
    font.setPixelSize(APixels);
    font.setBold(ABold);
    return font;
}

// Sets the colour under three palette roles, since Qt widgets draw their text with different ones:
// a label with WindowText, an entry field with Text, a button with ButtonText.
void SetTextColor(QWidget *AWidget, const QColor &AColor)
{
    QPalette pal = AWidget->palette();
    pal.setColor(QPalette::WindowText, AColor);
    pal.setColor(QPalette::Text, AColor);
    pal.setColor(QPalette::ButtonText, AColor);
    AWidget->setPalette(pal);
}

} // namespace

TFormConditionEndGameCustom::TFormConditionEndGameCustom(QWidget *AOwner)
    : QWidget(AOwner)
{
    setObjectName(QStringLiteral("FormConditionEndGameCustom"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(51, 49, 50));
    setPalette(pal);
    resize(387, 145);

    auto *frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setFixedHeight(41);
    auto *header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(4, 2, 4, 0);
    header->setSpacing(0);

    Panel1 = new QWidget(pnlHeader);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(18);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    cbxConditionEnabled = new QCheckBox(Panel1);
    cbxConditionEnabled->setObjectName(QStringLiteral("cbxConditionEnabled"));
    lblConditionEnabled = new QLabel(Panel1);
    lblConditionEnabled->setObjectName(QStringLiteral("lblConditionEnabled"));
    lblConditionEnabled->setFont(PixelFont("Gotham Pro", 13, true));
    SetTextColor(lblConditionEnabled, QColor(192, 192, 192));
    // A QLabel has no click signal of its own, so its mouse events pass through eventFilter, which
    // turns a left click into a toggle of the switch.
    lblConditionEnabled->installEventFilter(this);
    row->addWidget(cbxConditionEnabled);
    row->addWidget(lblConditionEnabled, 1);
    header->addWidget(Panel1);

    lblConditionDescriptionText = new QLabel(pnlHeader);
    lblConditionDescriptionText->setObjectName(QStringLiteral("lblConditionDescriptionText"));
    lblConditionDescriptionText->setFont(PixelFont("Gotham Pro Medium", 16));
    lblConditionDescriptionText->setWordWrap(true);
    SetTextColor(lblConditionDescriptionText, QColor(230, 230, 0));
    lblConditionDescriptionText->installEventFilter(this);
    header->addWidget(lblConditionDescriptionText, 1);
    frameLayout->addWidget(pnlHeader);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    pnlWorkspace = new QWidget(this);
    pnlWorkspace->setObjectName(QStringLiteral("pnlWorkspace"));
    fOptions = new QGridLayout(pnlWorkspace);
    fOptions->setContentsMargins(8, 4, 8, 4);
    fOptions->setHorizontalSpacing(8);
    fOptions->setVerticalSpacing(4);
    // Only the third column stretches, so the choice controls and spin edits keep to the left and
    // the label takes the spare width.
    fOptions->setColumnStretch(2, 1);
    body->addWidget(pnlWorkspace, 1);

    pnlValidate = new QWidget(this);
    pnlValidate->setObjectName(QStringLiteral("pnlValidate"));
    pnlValidate->setFixedWidth(42);
    auto *validate = new QVBoxLayout(pnlValidate);
    validate->setContentsMargins(5, 0, 5, 0);
    imgScenariyKTWarning = new QLabel(pnlValidate);
    imgScenariyKTWarning->setObjectName(QStringLiteral("imgScenariyKTWarning"));
    imgScenariyKTWarning->setPixmap(ResourcePicture(QStringLiteral("warning"), QSize(32, 32)));
    imgScenariyKTWarning->setAlignment(Qt::AlignCenter);
    validate->addWidget(imgScenariyKTWarning);
    body->addWidget(pnlValidate);
    frameLayout->addLayout(body, 1);

    shpBottom = new QFrame(this);
    shpBottom->setObjectName(QStringLiteral("shpBottom"));
    shpBottom->setFixedHeight(1);
    shpBottom->setAutoFillBackground(true);
    QPalette line = shpBottom->palette();
    line.setColor(QPalette::Window, QColor(192, 192, 192));
    shpBottom->setPalette(line);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 6, 0);
    bottom->addWidget(shpBottom);
    frameLayout->addLayout(bottom);
}

TFormConditionEndGameCustom::~TFormConditionEndGameCustom() = default;

// The condition is stored before LoadParams runs, because the loading reads it. The frames that
// show numbers dereference it there, so they need a non-null condition.
void TFormConditionEndGameCustom::Initialize(TConditionEndGameCustom *AConditionEndGameCustom)
{
    ValidateVisible(false);
    fConditionEndGameCustom = AConditionEndGameCustom;
    lblConditionEnabled->setText(GetManagerLanguage()->ActiveLang()->ConditionEndGame_Enabled);
    LoadParams();
}

void TFormConditionEndGameCustom::LoadParams()
{
    cbxConditionEnabled->setChecked(fConditionEndGameCustom && fConditionEndGameCustom->Enabled());
}

TConditionValues TFormConditionEndGameCustom::FrameValues() const
{
    // Without a bound condition the type keeps its default and only the switch is read.
    // Descendants start from this result and add their options and numbers.
    TConditionValues v;
    if (fConditionEndGameCustom)
        v.Type = fConditionEndGameCustom->ConditionEndGameType();
    v.Enabled = cbxConditionEnabled->isChecked();
    return v;
}

void TFormConditionEndGameCustom::SaveParams()
{
    if (fConditionEndGameCustom)
        ValuesToCondition(FrameValues(), *fConditionEndGameCustom);
}

bool TFormConditionEndGameCustom::ValidateParams() { return false; }

void TFormConditionEndGameCustom::ValidateVisible(bool AShow) { pnlValidate->setVisible(AShow); }

// isHidden reports the panel's own flag, while isVisible would also be false whenever a parent is
// not on screen; the answer therefore holds for a frame on a page not shown.
bool TFormConditionEndGameCustom::ValidateShown() const { return !pnlValidate->isHidden(); }

void TFormConditionEndGameCustom::lblConditionEnabledClick()
{
    cbxConditionEnabled->setChecked(!cbxConditionEnabled->isChecked());
}

// Acts on the release of the left button over either header label and returns true, so the label
// itself does not get that event. Other events go to the base class.
bool TFormConditionEndGameCustom::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if ((AWatched == lblConditionEnabled || AWatched == lblConditionDescriptionText)
        && AEvent->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        lblConditionEnabledClick();
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

QCheckBox *TFormConditionEndGameCustom::NewOptionCheck(const char *AName)
{
    auto *box = new QCheckBox(pnlWorkspace);
    box->setObjectName(QString::fromLatin1(AName));
    return box;
}

TSpinEdit *TFormConditionEndGameCustom::NewOptionSpin(const char *AName)
{
    auto *spin = new TSpinEdit(pnlWorkspace);
    spin->setObjectName(QString::fromLatin1(AName));
    spin->setFixedWidth(70);
    return spin;
}

QLabel *TFormConditionEndGameCustom::NewOptionLabel(const char *AName)
{
    auto *label = new QLabel(pnlWorkspace);
    label->setObjectName(QString::fromLatin1(AName));
    label->setWordWrap(true);
    label->setFont(PixelFont("Gotham Pro", 12));
    SetTextColor(label, QColor(160, 160, 160));
    return label;
}

// Puts the controls into columns 0, 1 and 2 of the next grid row. A null argument leaves its cell
// empty but the columns stay aligned: with no choice control the spin edit still stands in column
// 1.
void TFormConditionEndGameCustom::AddOptionRow(QWidget *AChoice, TSpinEdit *ASpin, QLabel *ALabel)
{
    if (AChoice)
        fOptions->addWidget(AChoice, fRows, 0);
    if (ASpin)
        fOptions->addWidget(ASpin, fRows, 1);
    if (ALabel)
        fOptions->addWidget(ALabel, fRows, 2);
    ++fRows;
}

void TFormConditionEndGameCustom::AddDescriptionRow(QLabel *ALabel)
{
    // One row high and three columns wide, the full width of the option grid.
    fOptions->addWidget(ALabel, fRows, 0, 1, 3);
    ++fRows;
}

// For a stored 1200 and limits 1 to 999, SetValue(1200) runs while the earlier limits still apply;
// with the new limits set first, the number would meet the limit of 999 on its way in.
void ShowSpinValueThenLimits(TSpinEdit *ASpin, int AValue, int AMin, int AMax, int ADigits)
{
    ASpin->SetValue(AValue);
    ASpin->SetMinValue(AMin);
    ASpin->SetMaxValue(AMax);
    ASpin->SetMaxLength(ADigits);
}

} // namespace tlx
