#pragma once
// The tables of the tagger sound editor: the taggers that were online when
// the editor opened (connection state, whether their sound listing has
// arrived) and the sound slots of the selected taggers with their state or
// upload progress. The engine behind them is ui/frm_sound_edit.h. Make the
// tables with TCustomControlTable::Create<T>(owner). GUI thread only.

#include "foundation/widgets/custom_control_table.h"
#include "ui/frm_sound_edit.h"

#include <QDialog>
#include <QString>

class QToolButton;

namespace tlx {

// A progress bar painted into a cell: green outline and fill, the percent
// in yellow in the middle.
void DrawProgressBar(QPainter *ACanvas, const QRect &ARect, qint64 APosition, qint64 ATotal);

// One row per tagger; a tagger whose listing has not arrived cannot be
// selected.
class TTagerListBox : public TCustomControlTable
{
    Q_OBJECT
public:
    explicit TTagerListBox(QWidget *AOwner = nullptr);
    ~TTagerListBox() override;

    void TranslateLang();
    PVirtualNode AddTager(TTagerSoundProcessor *AProcessor);
    TTagerSoundProcessor *Processor(PVirtualNode ANode) const;

    TVirtualTreeColumn *ColTagerID() const { TreeList(); return fColTagerID; }
    TVirtualTreeColumn *ColTagerState() const { TreeList(); return fColTagerState; }
    TVirtualTreeColumn *ColProgressState() const { TreeList(); return fColProgressState; }

    // "Список загружен" or "Нет списка", as painted in the sounds column.
    static QString ListStateText(const TTagerSoundProcessor *AProcessor);

protected:
    void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) override;
    void TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                int Column, const QRect &CellRect) override;
    void CreateTreeList() override;
    void CreateColumns() override;
    int GetNodeDataSize() override { return int(sizeof(TTagerSoundProcessor *)); }

private:
    // Takes out of the selection every row whose listing has not arrived.
    void DropUnloadedFromSelection();

    TVirtualTreeColumn *fColTagerID = nullptr;
    TVirtualTreeColumn *fColTagerState = nullptr;
    TVirtualTreeColumn *fColProgressState = nullptr;
};

struct TTagerSoundListItemData
{
    TTagerSoundCustom *fTagerSoundCustom = nullptr;
    bool fIsGroup = false;
    QString fGroupSoundName;
    QString fGroupSoundDescription;
    QString fGroupTranslateSoundName;
    QString fGroupSoundOriginalFileName;
    qint64 fGroupSoundFileSize = 0;
    bool fDiffGroupSoundDescription = false;
    bool fDiffGroupSoundOriginalFileName = false;
    TSoundProgressTypeSet fGroupSoundProgressType;
    bool fBusy = false;
    // The row's buttons, made once when the row is first filled
    // (PrepareNodeControls) and freed with the row. The panels belong to
    // the table; only the focused row's are shown.
    QWidget *fFileNamePanel = nullptr;
    QToolButton *fBrowserSoundFileName = nullptr;
    QToolButton *fPlaySoundFileName = nullptr;
    QToolButton *fStopSoundFileName = nullptr;
    QWidget *fToolsPanel = nullptr;
    QToolButton *fPlaySoundInTagerButton = nullptr;
    QToolButton *fDeleteSoundInTagerButton = nullptr;
    QToolButton *fSendSoundToTagerButton = nullptr;
    QToolButton *fCancelSoundToTagerButton = nullptr;
};
using PTagerSoundListItemData = TTagerSoundListItemData *;

// The text and colour of the progress column for a state set; empty text
// for the single row of a writing sound (it gets the bar) and for no state.
QString SoundProgressText(TSoundProgressTypeSet AState, bool AIsGroup, QColor *AColor = nullptr);

class TTagerSoundListBox : public TCustomControlTable
{
    Q_OBJECT
public:
    explicit TTagerSoundListBox(QWidget *AOwner = nullptr);
    ~TTagerSoundListBox() override;

    void TranslateLang();
    void CalcResizeColumns() override;
    PVirtualNode AddSoundRow(const TTagerSoundListItemData &AData);
    PTagerSoundListItemData RowData(PVirtualNode ANode) const;
    // A single row of a sound the tagger does not hold.
    static bool RowIsMissing(const TTagerSoundListItemData &AData);
    // The row's two panels and seven buttons (hidden until placed).
    void PrepareNodeControls(TTagerSoundListItemData &AData);
    // The buttons enabled from the row's busy and file-difference flags.
    static void StateNodeControls(TTagerSoundListItemData &AData);
    // The panels over the focused row's file-name and tools cells, while
    // that row is wholly in view; every other row's are hidden.
    void PlaceRowControls();

    TVirtualTreeColumn *Col(int AIndex) const;

protected:
    void TreeListCompareNodes(TTLXVirtualStringTree *Sender, PVirtualNode Node1, PVirtualNode Node2, int Column,
                              int &Result) override;
    void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) override;
    void TreeListBeforeCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                 int Column, TVTCellPaintMode CellPaintMode, const QRect &CellRect,
                                 QRect &ContentRect) override;
    void TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                int Column, const QRect &CellRect) override;
    // The file-name and tools cells are drawn by TreeListAfterCellPaint.
    void TreeListDrawText(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node, int Column,
                          const QString &Text, const QRect &CellRect, bool &DefaultDraw) override;
    void TreeListFreeNode(TTLXVirtualStringTree *Sender, PVirtualNode Node) override;
    void CreateTreeList() override;
    void CreateColumns() override;
    int GetNodeDataSize() override { return int(sizeof(TTagerSoundListItemData)); }

private:
    TVirtualTreeColumn *fColSoundName = nullptr;
    TVirtualTreeColumn *fColSoundDescription = nullptr;
    TVirtualTreeColumn *fColSoundFileName = nullptr;
    TVirtualTreeColumn *fColSoundFileSize = nullptr;
    TVirtualTreeColumn *fColSoundProgress = nullptr;
    TVirtualTreeColumn *fColSoundTools = nullptr;
};

} // namespace tlx

class QBuffer;
class QLabel;
class QMediaPlayer;
class QAudioOutput;
class QPushButton;
class QTimer;

namespace tlx {

// The modal window in which the operator replaces the sounds of the
// taggers: select taggers and sound slots, choose a file (converted at
// once), preview it, upload, play or delete it on the taggers, cancel
// uploads. Run() opens it with the device server's reply events hooked.
class TformSoundEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TformSoundEdit(QWidget *AParent = nullptr, TTagerSoundTimings ATimings = {});
    ~TformSoundEdit() override;

    // Creates, initialises, hooks, asks the taggers, shows modally, unhooks.
    static void Run(QWidget *AParent = nullptr);

    void Initialize();
    void TranslateLang();
    void GetSoundFileInfoFromTagers() { fCore.GetSoundFileInfoFromTagers(); }
    void UpdateSoundList();

    // The row buttons; each acts on the selected sound rows of the selected
    // taggers. ASoundFile: the file chosen without the dialog (tests).
    void BrowseSoundFileClick(const QString &ASoundFile = {});
    void PlaySoundFileClick();
    void StopSoundFileClick();
    void PlaySoundInTagerClick();
    void DeleteSoundInTagerClick();
    void SendSoundToTagerClick();
    void CancelSoundUploadClick();

    bool HasBusySound() const { return fCore.HasBusySound(); }
    // The converter's limit (10 s; shortened in tests).
    int ConvertTimeoutMs = 10000;

    TSoundEditCore &Core() { return fCore; }
    TTagerListBox *TagerListBox() const { return fTagerListBox; }
    TTagerSoundListBox *TagerSoundListBox() const { return fTagerSoundListBox; }
    const QList<TTagerSoundProcessor *> &SelectionTagerList() const { return fSelectionTagerList; }

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    // Selected sound names (table order) crossed with the selected taggers.
    template <class F> void ForEachSelected(F AAction);
    QStringList SelectedSoundNames() const;
    void TagerSelectionChanged();
    void InvalidateTrees();
    void BeginUpdateTrees();
    void EndUpdateTrees();
    void SetBusyUi(bool ABusy);
    // Makes a row's buttons when it has none yet and binds them to the
    // row button handlers.
    void PrepareRow(TTagerSoundListItemData &AData);

    TSoundEditCore fCore;
    bool fClosedDialog = false;
    TTagerListBox *fTagerListBox = nullptr;
    TTagerSoundListBox *fTagerSoundListBox = nullptr;
    QList<TTagerSoundProcessor *> fSelectionTagerList;
    QLabel *lbSoundNumberCaption = nullptr;
    QLabel *lblSettingCaption = nullptr;
    QPushButton *btnClose = nullptr;
    QTimer *Tim_wait_connect = nullptr;
    QMediaPlayer *fPlayer = nullptr;
    QAudioOutput *fAudioOutput = nullptr;
    QBuffer *fTempWavFileStream = nullptr;
    QByteArray fTempWavData;
};

} // namespace tlx
