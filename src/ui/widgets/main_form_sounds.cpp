/*
 * Builds the player controls as one grid of named widgets and routes each change or click to a
 * free handler function. The handlers receive the profile and sound managers, fetched anew on each
 * call, so the page keeps no copy of either. Loading goes through the same route: setting a
 * control from the profile can fire the handler that a user's change would. Object names given
 * during construction are the keys by which the captions are filled in later, so the two sets of
 * names must stay in step.
 */
#include "ui/widgets/main_form_sounds.h"

#include "foundation/translate_language.h"
#include "foundation/settings_manager.h"
#include "foundation/sound_tree_control.h"
#include "foundation/widgets/form_utils.h"
#include "foundation/widgets/sprite_btn.h"
#include "ui/main_form_sounds.h"
#include "ui/widgets/adaptor_check_box_control.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace tlx {

namespace {

QLabel *Label(QWidget *AParent, const char *AName)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    return l;
}

// The range is in percent, like the profile values loaded into these sliders; QSlider clamps
// anything outside 0 to 100. Setting it here, before any handler is connected, keeps the setup
// from reaching the profile.
QSlider *Volume(QWidget *AParent, const char *AName)
{
    auto *s = new QSlider(Qt::Horizontal, AParent);
    s->setObjectName(QString::fromLatin1(AName));
    s->setRange(0, 100);
    s->setMinimumWidth(200);
    return s;
}

TAdaptorCheckBoxControl *Check(QWidget *AParent, const char *AName)
{
    auto *c = new TAdaptorCheckBoxControl(AParent);
    c->setObjectName(QString::fromLatin1(AName));
    return c;
}

} // namespace

TMainFormSoundsPage::TMainFormSoundsPage(QWidget *AParent)
    : QWidget(AParent)
{
    setObjectName(QStringLiteral("pnlSoundPlayer"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(Label(this, "lblSoundHeader"), row++, 0, 1, 3);

    grid->addWidget(Label(this, "lblPlayFonMousic"), row, 0);
    auto *buttons = new QHBoxLayout;
    // Adds one button to the row and ties it to a member function of the page. The picture is
    // requested at the same 40 by 40 size as the fixed button.
    const auto button = [this, buttons](const char *AName, const char *APicture, void (TMainFormSoundsPage::*AClick)()) {
        auto *b = new TSpriteButton(this);
        b->setObjectName(QString::fromLatin1(AName));
        b->SetPictureNormal(ResourcePicture(QString::fromLatin1(APicture), QSize(40, 40)));
        b->setFixedSize(40, 40);
        b->setCursor(Qt::PointingHandCursor);
        // The member pointer is captured by value because this closure is called long after the
        // constructor and its parameters are gone.
        b->OnClick = [this, AClick](QObject *) { (this->*AClick)(); };
        buttons->addWidget(b);
        return b;
    };
    btnSoundPrev = button("btnSoundPrev", "sound_prev", &TMainFormSoundsPage::BtnSoundPrevClick);
    btnSoundPlay = button("btnSoundPlay", "sound_play", &TMainFormSoundsPage::BtnSoundPlayClick);
    btnSoundStop = button("btnSoundStop", "sound_stop", &TMainFormSoundsPage::BtnSoundStopClick);
    btnSoundNext = button("btnSoundNext", "sound_next", &TMainFormSoundsPage::BtnSoundNextClick);
    buttons->addStretch(1);
    grid->addLayout(buttons, row++, 1, 1, 2);

    grid->addWidget(Label(this, "lblTrackForPlay"), row, 0);
    lblTrack = Label(this, "lblTrack");
    lblTrack->setText(QStringLiteral("-"));
    grid->addWidget(lblTrack, row++, 1, 1, 2);

    // Takes row by reference, so each call moves the shared counter on. The header, buttons and
    // track use rows 0 to 2, which puts the three sliders on rows 3, 4 and 5.
    const auto volume = [this, grid, &row](const char *ALabel, const char *AName) {
        grid->addWidget(Label(this, ALabel), row, 0);
        QSlider *s = Volume(this, AName);
        grid->addWidget(s, row++, 1, 1, 2);
        return s;
    };
    VolumeFonSound = volume("lblVolumFon", "VolumeFonSound");
    VolumeFonSoundInGame = volume("lblVolumFonInGame", "VolumeFonSoundInGame");
    VolumeEventInGame = volume("lblVolumEventInGame", "VolumeEventInGame");
    // GamePlay() is asked on each change, so IsGamePlay can be assigned after construction; until
    // then it counts as false.
    connect(VolumeFonSound, &QSlider::valueChanged, this, [this](int APosition) {
        VolumeFonSoundChange(*GetProfileSettingManager(), *GetManagerSounds(), APosition, GamePlay());
    });
    connect(VolumeFonSoundInGame, &QSlider::valueChanged, this, [this](int APosition) {
        VolumeFonSoundInGameChange(*GetProfileSettingManager(), *GetManagerSounds(), APosition, GamePlay());
    });
    connect(VolumeEventInGame, &QSlider::valueChanged, this, [](int APosition) {
        tlx::VolumeEventInGameChange(*GetProfileSettingManager(), *GetManagerSounds(), APosition);
    });

    // Box in column 0 and its label beside it, the reverse of the slider rows. The three options
    // take rows 6 to 8.
    const auto option = [this, grid, &row](const char *ALabel, const char *AName) {
        TAdaptorCheckBoxControl *c = Check(this, AName);
        grid->addWidget(c, row, 0);
        grid->addWidget(Label(this, ALabel), row++, 1, 1, 2);
        return c;
    };
    cbMixFon = option("lblMixFon", "cbMixFon");
    cbMixFonInGame = option("lblMixFonInGame", "cbMixFonInGame");
    cbxEnabledFonMusic = option("lblPlayMusicOnStartProgram", "cbxEnabledFonMusic");
    // The captions are the labels beside the boxes.
    for (TAdaptorCheckBoxControl *c : {cbMixFon, cbMixFonInGame, cbxEnabledFonMusic})
        c->SetCaption(QString());
    cbMixFon->OnChanged = [this](QObject *) {
        CbMixFonChanged(*GetProfileSettingManager(), *GetManagerSounds(), cbMixFon->Checked());
    };
    cbMixFonInGame->OnChanged = [this](QObject *) {
        CbMixFonInGameChanged(*GetProfileSettingManager(), *GetManagerSounds(), cbMixFonInGame->Checked());
    };
    cbxEnabledFonMusic->OnChanged = [this](QObject *) {
        CbxEnabledFonMusicChanged(*GetProfileSettingManager(), cbxEnabledFonMusic->Checked());
    };
    grid->setColumnStretch(2, 1);
    // By now row is 9, the first unused one. Giving it the stretch sends spare height below the
    // controls instead of between them.
    grid->setRowStretch(row, 1);
}

TMainFormSoundsPage::~TMainFormSoundsPage() = default;

void TMainFormSoundsPage::LoadProfileSettings()
{
    TProfileSettingManager *profile = GetProfileSettingManager();
    // Read all first: each control's handler writes its own setting back.
    const int fon = profile->SoundVolumeFonInPercent();
    const int fonGame = profile->SoundVolumeFonGameInPercent();
    const int event = profile->SoundVolumeEventGameInPercent();
    const bool mix = profile->MixFonSound();
    const bool mixGame = profile->MixFonInGameSound();
    const bool autoPlay = profile->SoundAutoPlay();
    // QSlider emits valueChanged only when the value differs. On a new page a stored 70 moves the
    // slider from 0 and runs its handler, while a stored 0 runs nothing.
    VolumeFonSound->setValue(fon);
    VolumeFonSoundInGame->setValue(fonGame);
    VolumeEventInGame->setValue(event);
    cbMixFon->SetChecked(mix);
    cbMixFonInGame->SetChecked(mixGame);
    cbxEnabledFonMusic->SetChecked(autoPlay);
}

// The labels are created without text, so they stay blank until this runs. It can be repeated
// after a language change; lblTrack is left out because it shows the track, not a caption.
void TMainFormSoundsPage::TranslateLang()
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    const auto set = [this](const char *AName, const QString &AText) { SetChildText(this, AName, AText); };
    set("lblPlayFonMousic", lang->Sound_TextPlayFonMousic);
    set("lblPlayMusicOnStartProgram", lang->Sound_TextPlayMousicOnStart);
    set("lblSoundHeader", lang->Sound_TextSoundHeader);
    set("lblVolumFon", lang->Sound_TextVolumFon);
    set("lblVolumFonInGame", lang->Sound_TextVolumFonInGame);
    set("lblVolumEventInGame", lang->Sound_TextVolumEventInGame);
    set("lblTrackForPlay", lang->Sound_TextTrackForPlay);
    set("lblMixFon", lang->Sound_TextMixFon);
    set("lblMixFonInGame", lang->Sound_TextMixFonInGame);
    // The boxes have no caption of their own: a screen reader hears the
    // label beside each.
    cbMixFon->setAccessibleName(lang->Sound_TextMixFon);
    cbMixFonInGame->setAccessibleName(lang->Sound_TextMixFonInGame);
    cbxEnabledFonMusic->setAccessibleName(lang->Sound_TextPlayMousicOnStart);
}

// Covers the background volume and the four buttons; the two in-game sliders and the check boxes
// stay usable. The casts give the braced list a single element type, which the loop needs.
void TMainFormSoundsPage::SetMusicControlsEnabled(bool AValue)
{
    for (QWidget *w : {static_cast<QWidget *>(VolumeFonSound), static_cast<QWidget *>(btnSoundPrev),
                       static_cast<QWidget *>(btnSoundPlay), static_cast<QWidget *>(btnSoundStop),
                       static_cast<QWidget *>(btnSoundNext)})
        w->setEnabled(AValue);
}

// The tlx:: prefix is required in these four methods: without it the name would resolve to the
// member itself, which takes no arguments.
void TMainFormSoundsPage::BtnSoundPlayClick() { tlx::BtnSoundPlayClick(*GetManagerSounds(), GamePlay()); }

void TMainFormSoundsPage::BtnSoundStopClick() { tlx::BtnSoundStopClick(*GetManagerSounds()); }

void TMainFormSoundsPage::BtnSoundNextClick() { tlx::BtnSoundNextClick(*GetManagerSounds()); }

void TMainFormSoundsPage::BtnSoundPrevClick() { tlx::BtnSoundPrevClick(*GetManagerSounds()); }

} // namespace tlx
