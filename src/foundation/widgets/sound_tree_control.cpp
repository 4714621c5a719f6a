/*
 * Plays sound files through Qt Multimedia and shows the operator's sound slots as a tree with a
 * small tool panel on the focused row. InstallSoundPlatform gives the manager a factory for the
 * output, and the output makes the players. A player counts its openings and stops in a serial
 * number, so an end queued for an earlier file is recognised and dropped. The list box builds its
 * tree, panel and columns in virtual hooks, and UpdateSoundTree then fills the rows with pointers
 * to the manager's sounds. The button actions look up the focused slot and leave playing and file
 * changes to the manager.
 */
#include "foundation/widgets/sound_tree_control.h"

#include "foundation/translate_language.h"
#include "foundation/widgets/dialogs.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <map>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper stands outside tlx. The
// button pictures are looked up under ":/" and need the resource registered first.
static void InitSoundTreeControlResources() { Q_INIT_RESOURCE(sound_tree_control); }

namespace tlx {

namespace {
const QColor kStripeColor(0x40, 0x3F, 0x41);
const QColor kPanelColor(0x33, 0x31, 0x32);
const QColor kSelectionColor(0x8C, 0x8C, 0x8C);
const QColor kGroupTextColor(Qt::yellow);
const QColor kMissingFileColor(Qt::red);
// Starting widths in pixels; CalcResizeColumns replaces them with measured ones.
constexpr int kNameColumnWidth = 200;
constexpr int kToolsColumnWidth = 100;
// Pixels added to a measured text width: kColumnPadding for headers and group rows,
// kSlotRowPadding for slot rows.
constexpr int kColumnPadding = 15;
constexpr int kSlotRowPadding = 55;
} // namespace

// --- TQtSoundPlayer --------------------------------------------------------

TQtSoundPlayer::TQtSoundPlayer()
    : fAudioOutput(std::make_unique<QAudioOutput>()), fPlayer(std::make_unique<QMediaPlayer>())
{
    fPlayer->setAudioOutput(fAudioOutput.get());
    // Both signals end in PostEnd, which lets only the first of them through for one file.
    connect(fPlayer.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus AStatus) {
        if (AStatus == QMediaPlayer::EndOfMedia)
            PostEnd(QString());
    });
    connect(fPlayer.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error AError, const QString &AText) {
                if (AError == QMediaPlayer::NoError)
                    return;
                // The failure is final: nothing in this class clears the flag, and from here on
                // Play, Pause, Resume and Stop leave the media player alone. It is set before
                // PostEnd, so Failed() is already true when the handler runs.
                fFailed = true;
                PostEnd(AText.isEmpty() ? QStringLiteral("media error %1").arg(int(AError)) : AText);
            });
}

TQtSoundPlayer::~TQtSoundPlayer()
{
    // The player goes before the output it plays into.
    fPlayer.reset();
    fAudioOutput.reset();
}

void TQtSoundPlayer::PostEnd(const QString &AError)
{
    // One end per opened file, delivered after the player's own signal has
    // returned: the handler may play, stop or free this player.
    if (fEndPosted == fSerial)
        return;
    // Both counters start at 0, so an error that comes before the first Play marks the player as
    // failed but posts no end.
    fEndPosted = fSerial;
    const quint64 serial = fSerial;
    // The serial is compared again at delivery. If Play made it 1, the end is queued with 1; a
    // Stop before delivery makes it 2, and 1 no longer matches, so OnEnd is not called. With this
    // object as the context, Qt also drops the queued call when the player is destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, serial, AError] {
            if (serial == fSerial && OnEnd)
                OnEnd(AError);
        },
        Qt::QueuedConnection);
}

bool TQtSoundPlayer::Play(const QString &AFileName)
{
    if (fFailed)
        return false;
    // The serial rises before the source is set, so that an error raised while opening belongs to
    // the new file and not to the previous one.
    ++fSerial;
    fPlayer->setSource(QUrl::fromLocalFile(AFileName));
    fPlayer->play();
    // An error signalled during setSource or play has set fFailed by now and gives False; its end
    // is queued as well. An error that comes later is reported through OnEnd alone.
    return !fFailed;
}

void TQtSoundPlayer::Pause()
{
    // Acts only on a playing stream, so pausing a stopped or ended one changes nothing. Resume
    // likewise acts only on a paused one and cannot restart a finished sound.
    if (!fFailed && fPlayer->playbackState() == QMediaPlayer::PlayingState)
        fPlayer->pause();
}

void TQtSoundPlayer::Resume()
{
    if (!fFailed && fPlayer->playbackState() == QMediaPlayer::PausedState)
        fPlayer->play();
}

void TQtSoundPlayer::Stop()
{
    // After an error stopping blocks the GUI thread for a second; the
    // manager replaces such a player instead.
    if (fFailed)
        return;
    // Makes an end that is already queued out of date, so a stopped sound does not report its end
    // afterwards.
    ++fSerial;
    fPlayer->stop();
}

// False while paused, not only when stopped or ended.
bool TQtSoundPlayer::IsPlaying() const { return fPlayer->playbackState() == QMediaPlayer::PlayingState; }

void TQtSoundPlayer::SetVolume(float AVolume) { fAudioOutput->setVolume(AVolume); }

float TQtSoundPlayer::Volume() const { return fAudioOutput->volume(); }

// In milliseconds, as is Duration().
qint64 TQtSoundPlayer::Position() const { return fPlayer->position(); }

qint64 TQtSoundPlayer::Duration() const { return fPlayer->duration(); }

// --- TQtSoundOutput --------------------------------------------------------

TQtSoundOutput::TQtSoundOutput(TAudioOutputList AOutputs) : fOutputs(std::move(AOutputs))
{
    // Qt Multimedia reads this variable when it loads its backend, so it is set before the first
    // multimedia object is made, here the QMediaDevices below. The setting holds for the whole
    // process.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // With a list from the caller no device object is made, and changes are reported only when the
    // caller runs AudioOutputsChanged itself.
    if (!fOutputs) {
        fDevices = std::make_unique<QMediaDevices>();
        fOutputs = [] {
            QStringList names;
            for (const QAudioDevice &device : QMediaDevices::audioOutputs())
                names.append(device.description());
            return names;
        };
        // This class is no QObject, so the device object serves as the context: the connection
        // ends with fDevices, which this output owns, and the captured pointer is not used after
        // that.
        QObject::connect(fDevices.get(), &QMediaDevices::audioOutputsChanged, fDevices.get(),
                         [this] { AudioOutputsChanged(); });
    }
}

TQtSoundOutput::~TQtSoundOutput() = default;

bool TQtSoundOutput::IsAvailable()
{
    // The list is asked anew at each call, so the answer follows devices plugged in or removed.
    // Without an output no probe player is made.
    if (fOutputs().isEmpty())
        return false;
    QMediaPlayer probe;
    return probe.isAvailable();
}

void TQtSoundOutput::AudioOutputsChanged()
{
    if (OnAvailabilityChanged)
        OnAvailabilityChanged();
}

std::unique_ptr<ISoundPlayer> TQtSoundOutput::CreatePlayer() { return std::make_unique<TQtSoundPlayer>(); }

void InstallSoundPlatform(TAudioOutputList AOutputs)
{
    TSoundPlatform platform;
    // The list is captured by value, so each output made later has its own copy, long after this
    // call has returned.
    platform.CreateOutput = [AOutputs] { return std::make_unique<TQtSoundOutput>(AOutputs); };
    platform.Confirm = [](const QString &AQuestion) {
        // Closing the dialog in any way other than Yes counts as a refusal.
        return ShowMessageDialog(AQuestion, mtConfirmation, mbYes | mbNo) == mrYes;
    };
    platform.Beep = [] { QApplication::beep(); };
    SetSoundPlatform(std::move(platform));
}

// --- TTLXSoundListBox ------------------------------------------------------

TTLXSoundListBox::TTLXSoundListBox(QWidget *AOwner, TTLXManagerSounds *AManagerSounds)
    : TCustomControlTable(AOwner), fManagerSounds(AManagerSounds)
{
    InitSoundTreeControlResources();
}

TTLXSoundListBox::~TTLXSoundListBox()
{
    // The rows hold nothing of their own; the tree goes with the base.
}

TTLXManagerSounds *TTLXSoundListBox::Manager() const
{
    // Looked up at each use when no manager was given, so the global one is not asked for in the
    // constructor.
    return fManagerSounds ? fManagerSounds : GetManagerSounds();
}

// Makes one square button as high as a tree row. APicture serves both as the object name and as
// the resource path. fToolsPanel must exist already, since it becomes the parent.
QToolButton *TTLXSoundListBox::MakeButton(const QString &APicture, int ALeft)
{
    const int size = TreeList()->DefaultNodeHeight();
    auto *button = new QToolButton(fToolsPanel);
    button->setObjectName(APicture);
    button->setAutoRaise(true);
    button->setIcon(QIcon(QStringLiteral(":/") + APicture));
    button->setIconSize(QSize(size - 4, size - 4));
    button->setGeometry(ALeft, 0, size, size);
    // A click must not take the keyboard focus away from the tree, whose focused row is what the
    // button acts on.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TTLXSoundListBox::CreateTreeList()
{
    // The base goes first: the lines below work on the tree it makes.
    TCustomControlTable::CreateTreeList();
    TTLXVirtualStringTree *tree = TreeList();
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The same colour with and without focus, so the selected slot looks alike while the operator
    // works elsewhere.
    tree->Colors().FocusedSelectionColor = kSelectionColor;
    tree->Colors().FocusedSelectionBorderColor = kSelectionColor;
    tree->Colors().UnfocusedSelectionColor = kSelectionColor;
    tree->Colors().UnfocusedSelectionBorderColor = kSelectionColor;
    tree->setRootIsDecorated(true);

    const int h = tree->DefaultNodeHeight();
    // Matches the button places below: the last one starts at 3 * h + 9 and is h wide. With h = 20
    // the buttons stand at 2, 23, 46 and 69, and the last ends at 89, the panel's width. Change
    // the offsets and this sum together.
    fToolsPanelWidth = 4 * h + 9;
    // A child of the viewport, so that PlaceToolsPanel can use row rectangles as they are for its
    // position.
    fToolsPanel = new QWidget(tree->viewport());
    fToolsPanel->setObjectName(QStringLiteral("SoundToolsPanel"));
    fToolsPanel->setAutoFillBackground(true);
    QPalette pal = fToolsPanel->palette();
    pal.setColor(QPalette::Window, kPanelColor);
    fToolsPanel->setPalette(pal);
    fToolsPanel->resize(fToolsPanelWidth, h);
    fToolsPanel->hide();
    fBtnPlay = MakeButton(QStringLiteral("image_PlaySound"), 2);
    fBtnStop = MakeButton(QStringLiteral("image_StopSound"), h + 3);
    fBtnBrowse = MakeButton(QStringLiteral("image_BrowserFolder"), 2 * h + 6);
    fBtnDelete = MakeButton(QStringLiteral("image_DeleteSound"), 3 * h + 9);
    connect(fBtnPlay, &QToolButton::clicked, this, [this] { PlayActiveSound(); });
    connect(fBtnStop, &QToolButton::clicked, this, [this] { StopActiveSound(); });
    connect(fBtnBrowse, &QToolButton::clicked, this, [this] { BrowseActiveSound(); });
    connect(fBtnDelete, &QToolButton::clicked, this, [this] { DeleteActiveSound(); });

    // The panel is no part of any row and does not move with it, so it is placed again when the
    // scroll bars are updated and when the current row changes.
    tree->OnUpdateScrollBars = [this](QObject *) { PlaceToolsPanel(); };
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { PlaceToolsPanel(); });
    connect(tree, &QAbstractItemView::doubleClicked, this, [this] { BrowseActiveSound(); });
}

void TTLXSoundListBox::CreateColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    TTLXHeader *header = tree->Header();
    header->ClearColumns();
    QFont font = tree->font();
    font.setPointSize(12);
    tree->setFont(font);
    QFont headerFont = header->font();
    headerFont.setPointSize(12);
    header->setFont(headerFont);
    header->SetHeight(tree->DefaultNodeHeight());

    // The captions stay empty until TranslateLang fills them.
    fColSoundName = AddColumn(Qt::AlignLeft, QString());
    fColSoundName->SetResizable(false);
    fColSoundName->SetWidth(kNameColumnWidth);
    fColFileName = AddColumn(Qt::AlignHCenter, QString());
    fColFileName->SetResizable(false);
    fColTools = AddColumn(Qt::AlignHCenter, QString());
    fColTools->SetResizable(false);
    fColTools->SetWidth(kToolsColumnWidth);
    // The file name column takes the width the others leave, which is why CalcResizeColumns does
    // not set it.
    header->SetAutoSizeIndex(fColFileName->Index());
    header->SetAutoResize(true);
}

// Puts the active language's texts on the headers and buttons; it has to run again after a change
// of language. The buttons carry pictures only, so the hint is also their accessible name.
void TTLXSoundListBox::TranslateLang()
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    ColSoundName()->SetText(lang->Tabel_Sound_Header_EventName);
    ColFileName()->SetText(lang->Tabel_Sound_Header_EventSound);
    fBtnPlay->setToolTip(lang->Hint_PlaySound);
    fBtnPlay->setAccessibleName(lang->Hint_PlaySound);
    fBtnStop->setToolTip(lang->Hint_StopSound);
    fBtnStop->setAccessibleName(lang->Hint_StopSound);
    fBtnBrowse->setToolTip(lang->Hint_AddSound);
    fBtnBrowse->setAccessibleName(lang->Hint_AddSound);
    fBtnDelete->setToolTip(lang->Hint_DeleteSound);
    fBtnDelete->setAccessibleName(lang->Hint_DeleteSound);
    SetTreeStyleSettings();
}

// Rebuilds the whole tree from the manager's list. The rows keep plain pointers to the manager's
// sounds, so it must run again before a row is used whose sound has been freed.
void TTLXSoundListBox::UpdateSoundTree()
{
    TTLXVirtualStringTree *tree = TreeList();
    TTLXManagerSounds *manager = Manager();
    BeginUpdate();
    tree->Clear();
    std::map<int, PVirtualNode> groups;
    TTLXSoundList *list = manager->SoundList();
    for (int i = 0; i < list->ItemsCount(); ++i) {
        TTLXSound *sound = list->Items(i);
        // The built-in countdowns are not the operator's to change.
        if (sound->SoundFileType() == sftDefaultFile)
            continue;
        // A reference into the map, so the assignment below stores the new group node. A group row
        // is made when its first slot turns up; a category without slots to show gets none.
        PVirtualNode &group = groups[int(sound->SoundCategory())];
        if (!group) {
            TSoundNodeRecord record;
            record.FSoundCategory = sound->SoundCategory();
            record.FIsGroup = true;
            group = tree->AddChild(nullptr, record);
        }
        TSoundNodeRecord record;
        record.FSoundCategory = sound->SoundCategory();
        record.FSound = sound;
        tree->AddChild(group, record);
    }
    for (const auto &g : groups)
        tree->SetExpanded(g.second, true);
    // Numbered only once the tree is complete: a slot added to an earlier group shifts the rows
    // after it, and numbers given on the way would break the stripes.
    int row = 0;
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node))
        if (auto *record = tree->GetNodeData<TSoundNodeRecord>(node))
            record->FRowNumber = row++;
    EndUpdate();
    SetTreeStyleSettings();
    // The row under the panel may be gone after the rebuild.
    PlaceToolsPanel();
}

bool TTLXSoundListBox::GetActiveSound(TTLXSound *&ASound) const
{
    // Null whenever the answer is False, so a caller never sees a leftover pointer. Group rows
    // count as no slot.
    ASound = nullptr;
    const TTLXVirtualStringTree *tree = TreeList();
    const auto *record = tree->GetNodeData<TSoundNodeRecord>(tree->FocusedNode());
    if (record && !record->FIsGroup)
        ASound = record->FSound;
    return ASound != nullptr;
}

void TTLXSoundListBox::PlaceToolsPanel()
{
    TTLXVirtualStringTree *tree = TreeList();
    // Can be reached through the tree's callbacks, so it tolerates a panel or tree that does not
    // exist.
    if (!fToolsPanel || !tree)
        return;
    TTLXSound *sound = nullptr;
    if (!GetActiveSound(sound)) {
        fToolsPanel->hide();
        return;
    }
    const QRect row = tree->GetDisplayRect(tree->FocusedNode(), 0);
    const QRect visible = tree->viewport()->rect();
    // A row cut off at the top or bottom edge hides the panel altogether, as half a button would
    // be hard to hit.
    if (row.isEmpty() || row.top() < visible.top() || row.bottom() > visible.bottom()) {
        fToolsPanel->hide();
        return;
    }
    // Ends 2 pixels short of the right edge: in a viewport 600 wide, a panel of 89 starts at 509.
    // Only the top of the row's rectangle is used.
    fToolsPanel->setGeometry(visible.width() - fToolsPanelWidth - 2, row.top(), fToolsPanelWidth,
                             tree->DefaultNodeHeight());
    fToolsPanel->show();
    fToolsPanel->raise();
}

void TTLXSoundListBox::PlayActiveSound()
{
    TTLXSound *sound = nullptr;
    // Listening goes through one channel of its own, the same one that the stop, browse and delete
    // actions silence.
    if (GetActiveSound(sound))
        Manager()->PlaySound(sound, scrChannelForTest);
}

void TTLXSoundListBox::StopActiveSound() { Manager()->StopChannel(scrChannelForTest); }

void TTLXSoundListBox::BrowseActiveSound()
{
    // The test sound stops first, even when no slot is focused or the operator then cancels the
    // dialog.
    Manager()->StopChannel(scrChannelForTest);
    TTLXSound *sound = nullptr;
    if (!GetActiveSound(sound))
        return;
    QString file;
    if (FChooseSoundFile) {
        file = FChooseSoundFile();
    } else {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("mp3"));
        dialog.setNameFilters({QStringLiteral("MP3 file (*.mp3)"), QStringLiteral("WAV file (*.wav)")});
        dialog.selectNameFilter(QStringLiteral("MP3 file (*.mp3)"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().first();
    }
    // A cancelled choice leaves the slot as it was.
    if (file.isEmpty())
        return;
    QString error;
    if (!Manager()->AddSoundFile(sound, file, &error))
        ShowMessageDialog(error, mtError, mbOK);
    TreeList()->Invalidate();
    CalcResizeColumns();
}

void TTLXSoundListBox::DeleteActiveSound()
{
    // Silences the test channel before the file is removed, as it may be playing that very file.
    Manager()->StopChannel(scrChannelForTest);
    TTLXSound *sound = nullptr;
    if (!GetActiveSound(sound))
        return;
    Manager()->DeleteSoundFile(sound);
    TreeList()->Invalidate();
}

void TTLXSoundListBox::TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column,
                                       QString &CellText)
{
    const auto *record = Sender->GetNodeData<TSoundNodeRecord>(Node);
    if (!record)
        return;
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    // The fields are null until CreateColumns has run. Slot rows are taken to have a sound, which
    // UpdateSoundTree ensures; a group's file cell and the tools column keep the text they came
    // with.
    if (fColSoundName && Column == fColSoundName->Index())
        CellText = record->FIsGroup ? lang->GetSoundCategoryTranslate(SoundCategoryName(record->FSoundCategory))
                                    : lang->GetSoundNameTranslate(SoundTypeName(record->FSound->SoundType()));
    else if (fColFileName && Column == fColFileName->Index() && !record->FIsGroup)
        CellText = record->FSound->SoundFileName();
}

void TTLXSoundListBox::TreeListBeforeCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas,
                                               PVirtualNode Node, int, TVTCellPaintMode, const QRect &CellRect,
                                               QRect &)
{
    const auto *record = Sender->GetNodeData<TSoundNodeRecord>(Node);
    // Group rows count too: row 0 stays plain, row 1 is striped, row 2 plain again.
    if (record && record->FRowNumber % 2 == 1)
        TargetCanvas->fillRect(CellRect, kStripeColor);
}

void TTLXSoundListBox::TreeListDrawText(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                        int Column, const QString &, const QRect &, bool &)
{
    const auto *record = Sender->GetNodeData<TSoundNodeRecord>(Node);
    if (!record)
        return;
    // Only the font and pen change here; DefaultDraw is left as it came.
    if (record->FIsGroup) {
        QFont font = TargetCanvas->font();
        font.setBold(true);
        TargetCanvas->setFont(font);
        TargetCanvas->setPen(kGroupTextColor);
    } else if (fColFileName && Column == fColFileName->Index() && record->FSound->SoundFileType() == sftNoFile) {
        TargetCanvas->setPen(kMissingFileColor);
    }
}

void TTLXSoundListBox::TreeListFreeNode(TTLXVirtualStringTree *, PVirtualNode Node)
{
    // Drops the row's record only; the sound it points to belongs to the manager.
    if (Node)
        Node->Data.reset();
}

// Gives each column, except the auto-sized one, the width of its widest cell. With a header 80
// wide, a group text of 150 and a slot text of 100, the wants are 95, 165 and 155, and the column
// gets 165.
void TTLXSoundListBox::CalcResizeColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    TTLXHeader *header = tree->Header();
    const QFontMetrics fm(tree->font());
    std::vector<int> widths(size_t(header->ColumnCount()));
    for (int c = 0; c < header->ColumnCount(); ++c)
        widths[size_t(c)] = fm.horizontalAdvance(header->Column(c)->Text()) + kColumnPadding;
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node)) {
        const auto *record = tree->GetNodeData<TSoundNodeRecord>(node);
        const bool group = record && record->FIsGroup;
        for (int c = 0; c < header->ColumnCount(); ++c) {
            int want = 0;
            if (fColTools && c == fColTools->Index())
                want = fToolsPanelWidth + 12;
            else
                want = fm.horizontalAdvance(tree->Text(node, c)) + (group ? kColumnPadding : kSlotRowPadding);
            widths[size_t(c)] = std::max(widths[size_t(c)], want);
        }
    }
    for (int c = 0; c < header->ColumnCount(); ++c)
        if (c != header->AutoSizeIndex())
            header->Column(c)->SetWidth(widths[size_t(c)]);
}

} // namespace tlx
