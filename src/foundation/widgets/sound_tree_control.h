#pragma once
// The sound manager's two faces on the operator's machine: the player of
// one channel over Qt Multimedia (a QMediaPlayer with its QAudioOutput, on
// the GStreamer backend), and the sound list in which the operator assigns
// a file to each slot, listens to it and removes it.
//
// InstallSoundPlatform() hands the manager (foundation/sound_tree_control.h)
// this output, the Yes/No dialog and the beep; call it before the manager's
// first use. GUI thread only.

#include "foundation/sound_tree_control.h"
#include "foundation/widgets/custom_control_table.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QAudioOutput;
class QMediaDevices;
class QMediaPlayer;
class QToolButton;

namespace tlx {

// One channel's stream. The end of a sound, or an error while playing, is
// posted to the GUI thread and dropped when another file was opened or the
// player stopped in between.
class TQtSoundPlayer : public QObject, public ISoundPlayer
{
    Q_OBJECT
public:
    TQtSoundPlayer();
    ~TQtSoundPlayer() override;

    bool Play(const QString &AFileName) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    bool IsPlaying() const override;
    bool Failed() const override { return fFailed; }
    void SetVolume(float AVolume) override;
    float Volume() const override;
    qint64 Position() const override;
    qint64 Duration() const override;

private:
    void PostEnd(const QString &AError);

    std::unique_ptr<QAudioOutput> fAudioOutput;
    std::unique_ptr<QMediaPlayer> fPlayer;
    quint64 fSerial = 0;      // one per opened file
    quint64 fEndPosted = 0;   // the serial whose end was posted
    bool fFailed = false;
};

// The descriptions of the machine's audio outputs. Empty: ask
// QMediaDevices and follow its audioOutputsChanged; tests name their own.
using TAudioOutputList = std::function<QStringList()>;

// Sound is available when the backend loads and at least one audio output
// exists: with none the players would play into nothing.
class TQtSoundOutput : public ISoundOutput
{
public:
    // Picks the GStreamer backend unless QT_MEDIA_BACKEND names one: the
    // FFmpeg one of Qt 6.4 crashes on machines without an audio device.
    explicit TQtSoundOutput(TAudioOutputList AOutputs = {});
    ~TQtSoundOutput() override;
    bool IsAvailable() override;
    std::unique_ptr<ISoundPlayer> CreatePlayer() override;
    // The outputs may have changed: reports it to the manager. Called on
    // QMediaDevices::audioOutputsChanged, and by tests after they changed
    // their list.
    void AudioOutputsChanged();

private:
    TAudioOutputList fOutputs;
    std::unique_ptr<QMediaDevices> fDevices;
};

void InstallSoundPlatform(TAudioOutputList AOutputs = {});

// The node record of the sound list.
struct TSoundNodeRecord
{
    int FRowNumber = 0;
    TTLXSoundCategory FSoundCategory = scFonSound;
    bool FIsGroup = false;
    TTLXSound *FSound = nullptr; // none on group rows
};

// The table of slots, grouped. Make it with
// TCustomControlTable::Create<TTLXSoundListBox>(owner[, manager]); without a
// manager it uses GetManagerSounds(). One tool panel (play, stop, browse,
// delete) shows at the right end of the focused slot row while that row is
// wholly in view.
class TTLXSoundListBox : public TCustomControlTable
{
    Q_OBJECT
public:
    explicit TTLXSoundListBox(QWidget *AOwner = nullptr, TTLXManagerSounds *AManagerSounds = nullptr);
    ~TTLXSoundListBox() override;

    void TranslateLang();
    void UpdateSoundTree();
    void CalcResizeColumns() override;
    bool GetActiveSound(TTLXSound *&ASound) const;

    TVirtualTreeColumn *ColSoundName() const { TreeList(); return fColSoundName; }
    TVirtualTreeColumn *ColFileName() const { TreeList(); return fColFileName; }
    TVirtualTreeColumn *ColTools() const { TreeList(); return fColTools; }
    QWidget *ToolsPanel() const { return fToolsPanel; }
    QToolButton *PlayButton() const { return fBtnPlay; }
    QToolButton *StopButton() const { return fBtnStop; }
    QToolButton *BrowseButton() const { return fBtnBrowse; }
    QToolButton *DeleteButton() const { return fBtnDelete; }
    int ToolsPanelWidth() const { return fToolsPanelWidth; }

    // The file dialog of the browse button; tests answer it themselves.
    using TChooseSoundFile = std::function<QString()>;
    void SetChooseSoundFile(TChooseSoundFile AChoose) { FChooseSoundFile = std::move(AChoose); }

    // The button actions, on the focused slot.
    void PlayActiveSound();
    void StopActiveSound();
    void BrowseActiveSound();
    void DeleteActiveSound();

protected:
    void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) override;
    void TreeListBeforeCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                 int Column, TVTCellPaintMode CellPaintMode, const QRect &CellRect,
                                 QRect &ContentRect) override;
    void TreeListDrawText(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node, int Column,
                          const QString &Text, const QRect &CellRect, bool &DefaultDraw) override;
    void TreeListFreeNode(TTLXVirtualStringTree *Sender, PVirtualNode Node) override;
    void CreateTreeList() override;
    void CreateColumns() override;
    int GetNodeDataSize() override { return int(sizeof(TSoundNodeRecord)); }

private:
    TTLXManagerSounds *Manager() const;
    void PlaceToolsPanel();
    QToolButton *MakeButton(const QString &APicture, int ALeft);

    TTLXManagerSounds *fManagerSounds;
    TVirtualTreeColumn *fColSoundName = nullptr;
    TVirtualTreeColumn *fColFileName = nullptr;
    TVirtualTreeColumn *fColTools = nullptr;
    int fToolsPanelWidth = 0;
    QWidget *fToolsPanel = nullptr;
    QToolButton *fBtnPlay = nullptr;
    QToolButton *fBtnStop = nullptr;
    QToolButton *fBtnBrowse = nullptr;
    QToolButton *fBtnDelete = nullptr;
    TChooseSoundFile FChooseSoundFile;
};

} // namespace tlx
