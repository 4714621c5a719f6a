/*
 * Lets the operator manage the sounds stored in the kits, through a list of online kits on the
 * left and a list of sounds on the right. Selecting kits fills the sound list: one kit shows its
 * own sounds, several show the sounds they have in common as group rows. The buttons on the
 * focused row act on every selected sound of every selected kit, apart from the local preview,
 * which plays one. Uploads and their states belong to the core object; the window repaints or
 * refills its rows from them. Run must prepare and hook the core before the window is shown.
 */
#include "ui/widgets/frm_sound_edit.h"

#include "foundation/utils.h"
#include "game/manager_tagers.h"

#include "foundation/utils.h"
#include "foundation/widgets/dialogs.h"
#include "protocol/manager_proto_server.h"
#include "ui/widgets/adaptor_check_box_control.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tlx {

// Paints a green frame, a bar for the share done and the percentage in yellow on top. The canvas
// state is saved and restored, so the caller's pen and brush survive.
void DrawProgressBar(QPainter *ACanvas, const QRect &ARect, qint64 APosition, qint64 ATotal)
{
    if (!ACanvas)
        return;
    ACanvas->save();
    const QRect r = ARect.adjusted(3, 3, -3, -3);
    // Uses the brush the caller left on the canvas as background, so it must come before the brush
    // is cleared for the frame.
    ACanvas->fillRect(r, ACanvas->brush());
    ACanvas->setPen(QPen(Qt::green, 2));
    ACanvas->setBrush(Qt::NoBrush);
    ACanvas->drawRect(r);
    const int percent = GetPercentInRange(int(APosition), 0, int(ATotal));
    // A cell 150 wide leaves 144 after the margins of 3; at 33 percent that is 47.52, drawn as 48
    // pixels. A result of 0 draws no bar.
    const int filled = int(std::lround(double(percent) * r.width() / 100.0));
    if (filled > 0) {
        ACanvas->setPen(Qt::green);
        ACanvas->setBrush(Qt::green);
        ACanvas->drawRect(QRect(r.left(), r.top(), filled, r.height()));
    }
    ACanvas->setPen(Qt::yellow);
    ACanvas->drawText(r, Qt::AlignCenter, QString::number(percent) + QLatin1Char('%'));
    ACanvas->restore();
}

// ---------------------------------------------------------------- TTagerListBox

TTagerListBox::TTagerListBox(QWidget *AOwner)
    : TCustomControlTable(AOwner)
{
}

TTagerListBox::~TTagerListBox() = default;

// The base call comes first, as the tree must exist before its selection model can be connected.
// This connection is made before the window's own one, so kits without a list are already
// deselected when the window collects the selection.
void TTagerListBox::CreateTreeList()
{
    TCustomControlTable::CreateTreeList();
    TTLXVirtualStringTree *tree = TreeList();
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { DropUnloadedFromSelection(); });
}

void TTagerListBox::CreateColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    tree->BeginUpdate();
    TTLXHeader *header = tree->Header();
    header->ClearColumns();
    QFont font(QStringLiteral("Gotham Pro"));
    font.setPointSize(12);
    tree->setFont(font);
    header->setFont(font);
    header->SetHeight(tree->DefaultNodeHeight());
    fColTagerID = AddColumn(Qt::AlignLeft, QString());
    fColTagerID->SetWidth(60);
    fColTagerState = AddColumn(Qt::AlignHCenter, QString());
    fColTagerState->SetWidth(50);
    fColProgressState = AddColumn(Qt::AlignHCenter, QString());
    for (TVirtualTreeColumn *c : {fColTagerID, fColTagerState, fColProgressState})
        c->SetResizable(false);
    // The two narrow columns keep their 60 and 50 pixels; the sound state column takes the rest.
    header->SetAutoResize(true);
    header->SetAutoSizeIndex(fColProgressState->Index());
    tree->EndUpdate();
}

void TTagerListBox::TranslateLang()
{
    // The result is dropped: the call is for its effect, as the column fields used below are
    // filled only when CreateColumns has run.
    TreeList();
    fColTagerID->SetText(QStringLiteral("ID"));
    fColTagerState->SetText(QStringLiteral("Состояние"));
    fColProgressState->SetText(QStringLiteral("Звуки"));
    SetTreeStyleSettings();
}

// Adds a top-level row holding just the pointer. The processor stays with the window's core and
// must outlive the row.
PVirtualNode TTagerListBox::AddTager(TTagerSoundProcessor *AProcessor)
{
    return TreeList()->AddChild(nullptr, AProcessor);
}

TTagerSoundProcessor *TTagerListBox::Processor(PVirtualNode ANode) const
{
    // The row data is itself a pointer, hence the double indirection. A null node or a row without
    // data gives null, which the callers here test or pass on.
    TTagerSoundProcessor **p = ANode ? TreeList()->GetNodeData<TTagerSoundProcessor *>(ANode) : nullptr;
    return p ? *p : nullptr;
}

// A null processor counts as a kit without a list.
QString TTagerListBox::ListStateText(const TTagerSoundProcessor *AProcessor)
{
    return AProcessor && AProcessor->InitSoundList() ? QStringLiteral("Список загружен")
                                                     : QStringLiteral("Нет списка");
}

// Keeps the rule that only kits whose sound list has arrived can be selected, since the right-hand
// list is built from those lists. It only ever deselects, so if a deselection raises the selection
// signal again, the nested run has fewer rows to handle and ends.
void TTagerListBox::DropUnloadedFromSelection()
{
    TTLXVirtualStringTree *tree = TreeList();
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node)) {
        const TTagerSoundProcessor *p = Processor(node);
        if (tree->Selected(node) && (!p || !p->InitSoundList()))
            tree->SetSelected(node, false);
    }
}

// Texts are worked out afresh on each request and not stored in the row, so a repaint is enough to
// show a new state. A row without a processor leaves CellText unchanged.
void TTagerListBox::TreeListGetText(TTLXVirtualStringTree *, PVirtualNode Node, int Column, QString &CellText)
{
    const TTagerSoundProcessor *p = Processor(Node);
    if (!p)
        return;
    if (Column == fColTagerID->Index()) {
        CellText = QStringLiteral("ID") + QString::number(p->TagerID());
    } else if (Column == fColTagerState->Index()) {
        TManagerTagersClass *kits = GetManagerTagers();
        // The online state is looked up by ID in the kit manager. No manager or no such kit reads
        // as Offline.
        const TTLXTagerComplect *kit = kits ? kits->GetTagerComplect(p->TagerID()) : nullptr;
        CellText = kit && kit->Online() ? QStringLiteral("Online") : QStringLiteral("Offline");
    } else if (Column == fColProgressState->Index()) {
        CellText = ListStateText(p);
    }
}

void TTagerListBox::TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                           int Column, const QRect &CellRect)
{
    TCustomControlTable::TreeListAfterCellPaint(Sender, TargetCanvas, Node, Column, CellRect);
    if (!TargetCanvas || Column != fColProgressState->Index())
        return;
    const TTagerSoundProcessor *p = Processor(Node);
    TargetCanvas->save();
    // Covers what the cell showed and writes the same state text again, green for a loaded list
    // and red otherwise.
    TargetCanvas->fillRect(CellRect, TargetCanvas->brush());
    TargetCanvas->setPen(p && p->InitSoundList() ? QColor(Qt::green) : QColor(Qt::red));
    TargetCanvas->drawText(CellRect, Qt::AlignCenter, ListStateText(p));
    TargetCanvas->restore();
}

// ---------------------------------------------------------------- TTagerSoundListBox

QString SoundProgressText(TSoundProgressTypeSet AState, bool AIsGroup, QColor *AColor)
{
    struct Row
    {
        TSoundProgressType State;
        const char16_t *Text;
        QColor Color;
    };
    static const Row rows[] = {
        {sptErrorWrite, u"Ошибка", Qt::red},        {sptCancelWrite, u"Отмена", Qt::yellow},
        {sptWaitWrite, u"Ожидает загрузки", QColor(0, 255, 0)}, {sptStartWrite, u"Начало загрузки", Qt::white},
        {sptDoneWrite, u"Готово", QColor(0, 128, 0)},
    };
    for (const Row &r : rows)
        if (AState.Contains(r.State)) {
            if (AColor)
                *AColor = r.Color;
            return QString::fromUtf16(r.Text);
        }
    // Only a group gets a text for a running upload. For a single sound the result stays empty,
    // and TreeListAfterCellPaint draws the progress bar instead.
    if (AState.Contains(sptProccessWrite) && AIsGroup) {
        if (AColor)
            *AColor = Qt::white;
        return QStringLiteral("В процессе...");
    }
    return {};
}

TTagerSoundListBox::TTagerSoundListBox(QWidget *AOwner)
    : TCustomControlTable(AOwner)
{
}

TTagerSoundListBox::~TTagerSoundListBox() = default;

void TTagerSoundListBox::CreateColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    tree->BeginUpdate();
    TTLXHeader *header = tree->Header();
    header->ClearColumns();
    QFont font(QStringLiteral("Gotham Pro"));
    font.setPointSize(12);
    tree->setFont(font);
    header->setFont(font);
    header->SetHeight(tree->DefaultNodeHeight());
    fColSoundName = AddColumn(Qt::AlignLeft, QString());
    fColSoundName->SetWidth(100);
    fColSoundDescription = AddColumn(Qt::AlignLeft, QString());
    fColSoundDescription->SetWidth(100);
    // Gets no width of its own, because it is the auto-size column below and takes the room the
    // others leave.
    fColSoundFileName = AddColumn(Qt::AlignLeft, QString());
    fColSoundFileSize = AddColumn(Qt::AlignHCenter, QString());
    fColSoundFileSize->SetWidth(50);
    fColSoundProgress = AddColumn(Qt::AlignHCenter, QString());
    fColSoundProgress->SetWidth(80);
    fColSoundTools = AddColumn(Qt::AlignHCenter, QString());
    fColSoundTools->SetWidth(200);
    for (int c = 0; c < header->ColumnCount(); ++c)
        header->Column(c)->SetResizable(false);
    header->SetAutoResize(true);
    header->SetAutoSizeIndex(fColSoundFileName->Index());
    tree->EndUpdate();
}

// Gives the column for positions 0 to 5 in display order and null for anything else. The cast only
// takes off the const that the local array added.
TVirtualTreeColumn *TTagerSoundListBox::Col(int AIndex) const
{
    TreeList();
    const TVirtualTreeColumn *cols[] = {fColSoundName,     fColSoundDescription, fColSoundFileName,
                                        fColSoundFileSize, fColSoundProgress,    fColSoundTools};
    return AIndex >= 0 && AIndex < 6 ? const_cast<TVirtualTreeColumn *>(cols[AIndex]) : nullptr;
}

void TTagerSoundListBox::TranslateLang()
{
    TreeList();
    fColSoundName->SetText(QStringLiteral("Звук в тагере"));
    fColSoundDescription->SetText(QStringLiteral("Описание звука"));
    fColSoundFileName->SetText(QStringLiteral("Файл звука на диске"));
    fColSoundFileSize->SetText(QStringLiteral("Размер файла"));
    fColSoundProgress->SetText(QStringLiteral("Прогресс"));
    fColSoundTools->SetText(QStringLiteral("Управление"));
    SetTreeStyleSettings();
}

void TTagerSoundListBox::CalcResizeColumns()
{
    TCustomControlTable::CalcResizeColumns();
    // Set after the base call so that these widths win. With rows 30 high the tools column is 4 *
    // 30 + 12 = 132 wide, which holds the 129 wide button panel and a small margin. Keep it in
    // step with the panel width in PrepareNodeControls.
    fColSoundProgress->SetWidth(150);
    fColSoundTools->SetWidth(4 * TreeList()->DefaultNodeHeight() + 12);
}

// The row keeps its own copy of AData, which RowData later hands out for changing in place;
// UpdateSoundList relies on this by adding an empty item and filling it afterwards.
PVirtualNode TTagerSoundListBox::AddSoundRow(const TTagerSoundListItemData &AData)
{
    return TreeList()->AddChild(nullptr, AData);
}

PTagerSoundListItemData TTagerSoundListBox::RowData(PVirtualNode ANode) const
{
    return ANode ? TreeList()->GetNodeData<TTagerSoundListItemData>(ANode) : nullptr;
}

// True for a single sound whose page index is zero or less, which the painting code takes as not
// held by the kit. Group rows and rows without a sound never count as missing.
bool TTagerSoundListBox::RowIsMissing(const TTagerSoundListItemData &AData)
{
    return !AData.fIsGroup && AData.fTagerSoundCustom && AData.fTagerSoundCustom->STMFileInfo().page_ix <= 0;
}

// Besides making the tree, ties the row buttons to it: they are shown on the focused row only and
// have to follow it whenever the focus or the scroll position changes.
void TTagerSoundListBox::CreateTreeList()
{
    TCustomControlTable::CreateTreeList();
    TTLXVirtualStringTree *tree = TreeList();
    // The same grey with and without focus, so the selection looks unchanged while a row button
    // has the keyboard focus.
    tree->Colors().FocusedSelectionColor = QColor(0x8C, 0x8C, 0x8C);
    tree->Colors().FocusedSelectionBorderColor = QColor(0x8C, 0x8C, 0x8C);
    tree->Colors().UnfocusedSelectionColor = QColor(0x8C, 0x8C, 0x8C);
    tree->Colors().UnfocusedSelectionBorderColor = QColor(0x8C, 0x8C, 0x8C);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { PlaceRowControls(); });
    // The button panels are children of this control and not of the viewport, so scrolling does
    // not move them; they must be placed again here.
    tree->OnUpdateScrollBars = [this](QObject *) {
        PlaceRowControls();
        TreeList()->viewport()->update();
        update();
    };
}

// Makes the two button panels of one row, hidden until PlaceRowControls shows them. Call it once
// per row, since a second call would replace the pointers and leave the first panels behind;
// PrepareRow guards this. Clicks are connected there too.
void TTagerSoundListBox::PrepareNodeControls(TTagerSoundListItemData &AData)
{
    const int h = TreeList()->DefaultNodeHeight();
    const auto panel = [this, h](int AWidth) {
        auto *p = new QWidget(this);
        p->setGeometry(0, 0, AWidth, h);
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, QColor(0x33, 0x31, 0x32));
        p->setPalette(pal);
        p->hide();
        return p;
    };
    const auto button = [h](QWidget *APanel, int ALeft, const char *AName, const char *APicture,
                            const char16_t *AHint) {
        auto *b = new QToolButton(APanel);
        b->setObjectName(QString::fromLatin1(AName));
        b->setAutoRaise(true);
        b->setGeometry(ALeft, 0, h, h);
        b->setIcon(QIcon(ResourcePicture(QString::fromLatin1(APicture), QSize(h - 6, h - 6))));
        b->setIconSize(QSize(h - 6, h - 6));
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(QString::fromUtf16(AHint));
        return b;
    };
    // Three square buttons of side h with small gaps: for h = 30 they start at 3, 33 and 66, and
    // the last ends where the 99 wide panel does. TreeListAfterCellPaint reserves the same 3 * h +
    // 9 when it shortens the file name.
    AData.fFileNamePanel = panel(3 * h + 9);
    AData.fBrowserSoundFileName = button(AData.fFileNamePanel, 3, "fBrowserSoundFileName",
                                         "image_BrowserSoundInFolder", u"Выбрать звук");
    AData.fPlaySoundFileName =
        button(AData.fFileNamePanel, h + 3, "fPlaySoundFileName", "image_PlayPreviewSound", u"Проиграть звук");
    AData.fStopSoundFileName = button(AData.fFileNamePanel, 2 * h + 6, "fStopSoundFileName",
                                      "image_StopPreviewSound", u"Остановить звук");
    // Four buttons here: for h = 30 they start at 2, 33, 66 and 99 and fill the panel's 129
    // pixels.
    AData.fToolsPanel = panel(4 * h + 9);
    AData.fPlaySoundInTagerButton = button(AData.fToolsPanel, 2, "fPlaySoundInTagerButton",
                                           "image_PlaySoundInTager", u"Проигарть звук в тагере");
    AData.fDeleteSoundInTagerButton = button(AData.fToolsPanel, h + 3, "fDeleteSoundInTagerButton",
                                             "image_DeleteSoundInTager", u"Удалить звук стагера");
    AData.fSendSoundToTagerButton = button(AData.fToolsPanel, 2 * h + 6, "fSendSoundToTagerButton",
                                           "image_SendSoundToTager", u"Загрузить звук в тагер");
    AData.fCancelSoundToTagerButton = button(AData.fToolsPanel, 3 * h + 9, "fCancelSoundToTagerButton",
                                             "image_CancelSoundToTager", u"Отменить загрузку звука в тагер");
}

// Switches the buttons by the row's flags and does nothing before the row has its buttons. The
// flags must be set first, as they are read once and not followed afterwards.
void TTagerSoundListBox::StateNodeControls(TTagerSoundListItemData &AData)
{
    if (!AData.fFileNamePanel)
        return;
    const bool busy = AData.fBusy;
    // Also set by UpdateSoundList when no file is chosen, so preview and upload need one common
    // file. Choosing a file stays possible, as that is how the sounds get one.
    const bool diff = AData.fDiffGroupSoundOriginalFileName;
    AData.fBrowserSoundFileName->setEnabled(!busy);
    AData.fPlaySoundFileName->setEnabled(!busy && !diff);
    AData.fStopSoundFileName->setEnabled(!busy && !diff);
    AData.fPlaySoundInTagerButton->setEnabled(!busy);
    AData.fDeleteSoundInTagerButton->setEnabled(!busy);
    AData.fSendSoundToTagerButton->setEnabled(!busy && !diff);
    // The opposite of the others: cancelling makes sense only while an upload is pending or
    // running.
    AData.fCancelSoundToTagerButton->setEnabled(busy);
}

// Puts the button panels over the focused row and hides those of all other rows. It walks the
// whole list because the row that had the focus before is not remembered. Rows whose panels are
// not made yet are skipped.
void TTagerSoundListBox::PlaceRowControls()
{
    TTLXVirtualStringTree *tree = TreeList();
    const PVirtualNode focused = tree->FocusedNode();
    const QRect client = tree->viewport()->rect();
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
        const PTagerSoundListItemData d = RowData(n);
        if (!d || !d->fFileNamePanel || !d->fToolsPanel)
            continue;
        QRect file = tree->GetDisplayRect(n, fColSoundFileName->Index());
        QRect tools = tree->GetDisplayRect(n, fColSoundTools->Index());
        // Cells reaching past the right edge are cut there, so the buttons stay in view. A cell
        // wholly beyond the edge becomes empty, and then the row counts as not showable.
        for (QRect *r : {&file, &tools})
            if (r->right() > client.right())
                r->setRight(client.right());
        // A cell's top and bottom are its row's.
        const bool show = n == focused && !file.isEmpty() && file.top() >= client.top()
                          && file.bottom() <= client.bottom();
        if (!show) {
            d->fFileNamePanel->hide();
            d->fToolsPanel->hide();
            continue;
        }
        const QPoint origin = tree->viewport()->mapTo(this, QPoint(0, 0));
        // Right-aligned with 2 pixels free: QRect::right() is the last pixel inside, hence the +
        // 1. A cell ending at 499 with a 99 wide panel gives 499 + 1 - 2 - 99 = 399, so the panel
        // covers 399 to 497. The origin turns viewport coordinates into those of this control.
        d->fFileNamePanel->move(origin.x() + file.right() + 1 - 2 - d->fFileNamePanel->width(),
                                origin.y() + file.top());
        d->fToolsPanel->move(origin.x() + tools.right() + 1 - 2 - d->fToolsPanel->width(), origin.y() + tools.top());
        d->fFileNamePanel->show();
        d->fFileNamePanel->raise();
        d->fToolsPanel->show();
        d->fToolsPanel->raise();
    }
}

void TTagerSoundListBox::TreeListDrawText(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                          int Column, const QString &Text, const QRect &CellRect, bool &DefaultDraw)
{
    TCustomControlTable::TreeListDrawText(Sender, TargetCanvas, Node, Column, Text, CellRect, DefaultDraw);
    // The file name is painted shortened in TreeListAfterCellPaint, and the tools column holds
    // buttons only; default drawing would put the full name or a dash beneath them.
    if (Column == fColSoundFileName->Index() || Column == fColSoundTools->Index())
        DefaultDraw = false;
}

// Releases what the row owns: its texts and its two panels, whose buttons go with them as
// children. The sound object is not the row's and is left alone.
void TTagerSoundListBox::TreeListFreeNode(TTLXVirtualStringTree *Sender, PVirtualNode Node)
{
    TCustomControlTable::TreeListFreeNode(Sender, Node);
    const PTagerSoundListItemData d = RowData(Node);
    if (!d)
        return;
    d->fGroupSoundName.clear();
    d->fGroupSoundDescription.clear();
    d->fGroupTranslateSoundName.clear();
    d->fGroupSoundOriginalFileName.clear();
    // A row may go while one of its own buttons is being handled.
    for (QWidget *panel : {d->fFileNamePanel, d->fToolsPanel})
        if (panel) {
            panel->hide();
            panel->deleteLater();
        }
    // The panel pointers are what the other methods test before they touch any button, so they
    // must not outlive the panels.
    d->fFileNamePanel = d->fToolsPanel = nullptr;
}

// Sorts by the shown sound name, whichever column is asked for, and tells upper from lower case.
void TTagerSoundListBox::TreeListCompareNodes(TTLXVirtualStringTree *Sender, PVirtualNode Node1, PVirtualNode Node2,
                                              int, int &Result)
{
    const int name = fColSoundName->Index();
    Result = Sender->Text(Node1, name).compare(Sender->Text(Node2, name), Qt::CaseSensitive);
}

// Single rows read the sound directly, group rows the values gathered by UpdateSoundList, with an
// asterisk where the kits differ. The progress text is only a placeholder, as that cell is painted
// over.
void TTagerSoundListBox::TreeListGetText(TTLXVirtualStringTree *, PVirtualNode Node, int Column, QString &CellText)
{
    const PTagerSoundListItemData d = RowData(Node);
    if (!d)
        return;
    const TTagerSoundCustom *s = d->fTagerSoundCustom;
    if (!d->fIsGroup && !s)
        return;
    if (Column == fColSoundName->Index())
        CellText = d->fIsGroup ? d->fGroupTranslateSoundName : s->TranslateSoundName();
    else if (Column == fColSoundDescription->Index())
        CellText = d->fIsGroup ? (d->fDiffGroupSoundDescription ? QStringLiteral("*") : d->fGroupSoundDescription)
                               : s->SoundDescription();
    else if (Column == fColSoundFileName->Index())
        CellText = d->fIsGroup
                       ? (d->fDiffGroupSoundOriginalFileName ? QStringLiteral("*") : d->fGroupSoundOriginalFileName)
                       : s->SoundOriginalFileName();
    else if (Column == fColSoundFileSize->Index())
        CellText = d->fIsGroup ? (d->fDiffGroupSoundOriginalFileName ? QStringLiteral("*")
                                                                     : FormatByteSize(d->fGroupSoundFileSize))
                               : FormatByteSize(s->STMFileInfo().file_size);
    else if (Column == fColSoundProgress->Index())
        CellText = QStringLiteral("*");
    // The dash stands for an empty value; TreeListAfterCellPaint compares the file name with it to
    // choose yellow.
    if (CellText.isEmpty())
        CellText = QStringLiteral("-");
}

void TTagerSoundListBox::TreeListBeforeCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas,
                                                 PVirtualNode Node, int Column, TVTCellPaintMode CellPaintMode,
                                                 const QRect &CellRect, QRect &ContentRect)
{
    TCustomControlTable::TreeListBeforeCellPaint(Sender, TargetCanvas, Node, Column, CellPaintMode, CellRect,
                                                 ContentRect);
    const PTagerSoundListItemData d = RowData(Node);
    // Every cell of a missing sound gets a red ground, drawn after the base class so that it
    // covers the base's own.
    if (TargetCanvas && d && RowIsMissing(*d))
        TargetCanvas->fillRect(CellRect, Qt::red);
}

void TTagerSoundListBox::TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas,
                                                PVirtualNode Node, int Column, const QRect &CellRect)
{
    TCustomControlTable::TreeListAfterCellPaint(Sender, TargetCanvas, Node, Column, CellRect);
    const PTagerSoundListItemData d = RowData(Node);
    if (TargetCanvas && d && Column == fColSoundFileName->Index()) {
        // Shortened so that it fits beside the row's file buttons.
        const QString text = Sender->Text(Node, Column);
        // A cell 400 wide with rows 30 high leaves 400 - 99 - 5 = 296 pixels for the name. In a
        // narrow cell the value would turn negative and is held at 0. The middle is cut out, so
        // the start of the path and the file's extension tend to stay readable.
        const int room = CellRect.width() - (3 * Sender->DefaultNodeHeight() + 9) - 5;
        TargetCanvas->save();
        TargetCanvas->setFont(Sender->font());
        TargetCanvas->setPen(text == u"-" ? QColor(Qt::yellow) : Sender->FontColor());
        const QString shown = TargetCanvas->fontMetrics().elidedText(text, Qt::ElideMiddle, qMax(room, 0));
        TargetCanvas->drawText(CellRect.adjusted(2, 5, 0, 0), Qt::AlignLeft | Qt::AlignTop, shown);
        TargetCanvas->restore();
        return;
    }
    if (!TargetCanvas || !d || Column != fColSoundProgress->Index())
        return;
    // A group shows the union of its sounds' states, a single row the state of its sound at this
    // moment.
    const TSoundProgressTypeSet state =
        d->fIsGroup ? d->fGroupSoundProgressType
                    : (d->fTagerSoundCustom ? d->fTagerSoundCustom->SoundProgressType() : TSoundProgressTypeSet{});
    TargetCanvas->save();
    const QColor fill = RowIsMissing(*d) ? QColor(Qt::red) : TreeBackgroundColor();
    TargetCanvas->fillRect(CellRect, fill);
    QColor color;
    const QString text = SoundProgressText(state, d->fIsGroup, &color);
    // A failed first upload (the tagger does not hold the sound yet) would
    // write its red "Ошибка" on the red of a missing row.
    if (color == fill)
        color = Qt::white;
    // The bar is reached only by a single sound being written: for a group SoundProgressText
    // already returned a text, and byte counts of several kits are not added up.
    if (!text.isEmpty()) {
        TargetCanvas->setPen(color);
        TargetCanvas->drawText(CellRect, Qt::AlignCenter, text);
    } else if (state.Contains(sptProccessWrite) && d->fTagerSoundCustom) {
        const TTagerProgressInfo &info = d->fTagerSoundCustom->TagerProgressInfo();
        DrawProgressBar(TargetCanvas, CellRect, info.fProgressPositionByte, info.fProgressTotalByte);
    }
    TargetCanvas->restore();
}

// ---------------------------------------------------------------- TformSoundEdit

namespace {

QLabel *Caption(QWidget *AParent, const char *AName)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    QFont f(QStringLiteral("Gotham Pro"));
    f.setBold(true);
    f.setPixelSize(13);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

} // namespace

// Builds the window with empty lists; kits and captions come with Initialize. The object names are
// fixed strings by which the widgets can be found.
TformSoundEdit::TformSoundEdit(QWidget *AParent, TTagerSoundTimings ATimings)
    : QDialog(AParent)
    , fCore(ATimings)
{
    setObjectName(QStringLiteral("formSoundEdit"));
    setWindowTitle(QStringLiteral("Редактор звуков тагера"));
    setMinimumSize(850, 500);
    resize(1184, 500);
    setStyleSheet(QStringLiteral("QDialog { background: #333132; }"));
    auto *root = new QVBoxLayout(this);
    auto *panels = new QHBoxLayout;
    root->addLayout(panels, 1);

    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel2"));
    left->setFixedWidth(334);
    auto *leftLayout = new QVBoxLayout(left);
    lbSoundNumberCaption = Caption(left, "lbSoundNumberCaption");
    leftLayout->addWidget(lbSoundNumberCaption);
    fTagerListBox = TCustomControlTable::Create<TTagerListBox>(left);
    leftLayout->addWidget(fTagerListBox, 1);
    panels->addWidget(left);

    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("pnlSettings"));
    auto *rightLayout = new QVBoxLayout(right);
    lblSettingCaption = Caption(right, "lblSettingCaption");
    rightLayout->addWidget(lblSettingCaption);
    fTagerSoundListBox = TCustomControlTable::Create<TTagerSoundListBox>(right);
    rightLayout->addWidget(fTagerSoundListBox, 1);
    panels->addWidget(right, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("X"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(60, 60);
    btnClose->setCursor(Qt::PointingHandCursor);
    // Goes through closeEvent, so the button asks the same questions as the window frame's own
    // close.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    bottom->addWidget(btnClose);
    root->addLayout(bottom);

    Tim_wait_connect = new QTimer(this);
    Tim_wait_connect->setInterval(1000);
    // A repaint once a second is enough to keep the online column current, as the list asks for
    // its texts anew. The timer is started by Initialize.
    connect(Tim_wait_connect, &QTimer::timeout, this, [this] { fTagerListBox->TreeList()->Invalidate(); });

    // Connected after the list's own handler, which Qt therefore runs first, so
    // TagerSelectionChanged sees the selection already cut down to kits with a list.
    connect(fTagerListBox->TreeList()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { TagerSelectionChanged(); });
}

TformSoundEdit::~TformSoundEdit()
{
    // Set first, so that a selection change during the teardown finds TagerSelectionChanged and
    // UpdateSoundList returning at once.
    fClosedDialog = true;
    if (fPlayer)
        fPlayer->stop();
    // Run has normally unhooked already, so Unhook must stand being called twice.
    fCore.Unhook();
}

// Shows the editor modally and returns when it is closed. The processors are made first, then the
// core is hooked, and only then are the kits asked for their sounds. The form is owned here, so it
// is freed on each way out, an exception included.
void TformSoundEdit::Run(QWidget *AParent)
{
    auto form = std::make_unique<TformSoundEdit>(AParent);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        form->Initialize();
        form->fCore.Hook();
        form->GetSoundFileInfoFromTagers();
    } catch (...) {
        // Override cursors are stacked, so this path needs its own restore or the wait cursor
        // would stay for the whole program. Unhook may run here without a preceding Hook, when
        // Initialize is what failed.
        QGuiApplication::restoreOverrideCursor();
        form->fCore.Unhook();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    form->exec();
    form->fCore.Unhook();
}

// Fills the kit list from scratch. The repaint timer rests meanwhile and starts once the rows are
// complete.
void TformSoundEdit::Initialize()
{
    Tim_wait_connect->stop();
    fTagerListBox->BeginUpdate();
    fTagerListBox->TreeList()->Clear();
    // The three callbacks let the core repaint both lists or bracket its changes to them. They
    // capture this window, so they must not be called after it is gone.
    fCore.FillTagerList([this](TTagerSoundProcessor *) { InvalidateTrees(); },
                        [this](TTagerSoundProcessor *) { BeginUpdateTrees(); },
                        [this](TTagerSoundProcessor *) { EndUpdateTrees(); });
    // Kit numbers run from 1 to 127, and only kits online at this moment get a row. One that drops
    // out later keeps its row and reads Offline.
    for (int id = 1; id <= 127; ++id)
        if (TTagerSoundProcessor *p = fCore.Processor(id); p && p->Online())
            fTagerListBox->AddTager(p);
    fTagerListBox->EndUpdate();
    Tim_wait_connect->start();
    TranslateLang();
}

void TformSoundEdit::TranslateLang()
{
    lbSoundNumberCaption->setText(QStringLiteral("Тагер"));
    lblSettingCaption->setText(QStringLiteral("Настройка звуков"));
    fTagerListBox->TranslateLang();
    fTagerSoundListBox->TranslateLang();
}

void TformSoundEdit::InvalidateTrees()
{
    fTagerListBox->TreeList()->Invalidate();
    fTagerSoundListBox->TreeList()->Invalidate();
}

void TformSoundEdit::BeginUpdateTrees()
{
    fTagerListBox->BeginUpdate();
    fTagerSoundListBox->BeginUpdate();
}

// Undoes BeginUpdateTrees in reverse order; every call of one needs a call of the other, or the
// lists stay locked against updates.
void TformSoundEdit::EndUpdateTrees()
{
    fTagerSoundListBox->EndUpdate();
    fTagerListBox->EndUpdate();
}

// Brings fSelectionTagerList in line with the selected rows and rebuilds the sound list from it.
void TformSoundEdit::TagerSelectionChanged()
{
    if (fClosedDialog)
        return;
    TTLXVirtualStringTree *tree = fTagerListBox->TreeList();
    QList<TTagerSoundProcessor *> selected;
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        if (tree->Selected(n))
            selected << fTagerListBox->Processor(n);
    // Kept in the order of selection: the first is the base of group rows.
    fSelectionTagerList.removeIf([&](TTagerSoundProcessor *p) { return !selected.contains(p); });
    // New kits go to the end. With kit 5 selected first and kit 3 added, the list is 5, 3 although
    // the rows stand as 3, 5, so kit 5 stays the base. Deselecting kit 5 makes kit 3 the base.
    for (TTagerSoundProcessor *p : selected)
        if (!fSelectionTagerList.contains(p))
            fSelectionTagerList << p;
    UpdateSoundList();
}

// Collects the texts of column 0, the translated names as shown. They serve as keys:
// ForEachSelected looks the sounds up by them, and UpdateSoundList finds the old selection again.
QStringList TformSoundEdit::SelectedSoundNames() const
{
    QStringList names;
    TTLXVirtualStringTree *tree = fTagerSoundListBox->TreeList();
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        if (tree->Selected(n))
            names << tree->Text(n, 0);
    return names;
}

// Runs the action for each pairing of selected kit and selected sound name: 3 kits and 2 names
// give up to 6 calls. A kit lacking a sound is passed over. The names are copied before the loop,
// but the kit list is walked directly, so an action must not change the kit selection.
template <class F> void TformSoundEdit::ForEachSelected(F AAction)
{
    const QStringList names = SelectedSoundNames();
    for (TTagerSoundProcessor *p : fSelectionTagerList)
        for (const QString &name : names) {
            TTagerSoundCustom *s = nullptr;
            if (p->TagerSoundList()->GetSound(name, s))
                AAction(p, s);
        }
}

void TformSoundEdit::UpdateSoundList()
{
    if (fClosedDialog)
        return;
    TTLXVirtualStringTree *tree = fTagerSoundListBox->TreeList();
    // Selection and focus are remembered by name, because after the refill a row may hold a
    // different sound.
    const QStringList selected = SelectedSoundNames();
    PVirtualNode focused = tree->FocusedNode();
    const QString focusedName = focused ? tree->Text(focused, 0) : QString();
    // With no kit selected the rows stay as they are; the actions then find no kit to work on.
    if (fSelectionTagerList.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    fTagerSoundListBox->BeginUpdate();
    const int before = tree->RootNodeCount();
    bool resized = false;
    // Rows are kept and refilled, so their buttons live as long as they do.
    int filled = 0;
    // Hands out the next row to fill, taking existing rows in tree order and adding one when they
    // run out. PrepareRow gives a new row its buttons and leaves those of an old one alone.
    const auto nextRow = [&]() -> TTagerSoundListItemData & {
        PVirtualNode n = nullptr;
        if (filled < tree->RootNodeCount()) {
            n = tree->GetFirstChild(nullptr);
            for (int i = 0; i < filled; ++i)
                n = tree->GetNextSibling(n);
        } else {
            n = fTagerSoundListBox->AddSoundRow({});
            resized = true;
        }
        ++filled;
        TTagerSoundListItemData &d = *fTagerSoundListBox->RowData(n);
        PrepareRow(d);
        return d;
    };
    TTagerSoundList *base = fSelectionTagerList.first()->TagerSoundList();
    for (int i = 0; i < base->Count(); ++i) {
        TTagerSoundCustom *s = base->Items(i);
        if (fSelectionTagerList.size() == 1) {
            TTagerSoundListItemData &row = nextRow();
            row.fTagerSoundCustom = s;
            row.fBusy = s->Busy();
            row.fIsGroup = false;
            // For a single kit there is nothing to differ, so the flag stands for no file chosen
            // and switches preview and upload off.
            row.fDiffGroupSoundOriginalFileName = s->SoundOriginalFileName().isEmpty();
            TTagerSoundListBox::StateNodeControls(row);
            continue;
        }
        QList<TTagerSoundCustom *> gathered{s};
        bool all = true;
        // A sound gets a group row only if every selected kit has it; the search stops at the
        // first that does not. If the base has A, B and C and the second kit A and C, rows appear
        // for A and C.
        for (int t = 1; t < fSelectionTagerList.size() && all; ++t) {
            TTagerSoundCustom *other = nullptr;
            all = fSelectionTagerList[t]->TagerSoundList()->GetSound(s->SoundName(), other);
            if (all)
                gathered << other;
        }
        if (!all)
            continue;
        TTagerSoundListItemData &row = nextRow();
        // The base kit's sound supplies the values shown when all agree.
        row.fTagerSoundCustom = s;
        row.fIsGroup = true;
        row.fGroupSoundName = s->SoundName();
        row.fGroupSoundDescription = s->SoundDescription();
        row.fGroupTranslateSoundName = s->TranslateSoundName();
        row.fGroupSoundOriginalFileName = s->SoundOriginalFileName();
        row.fGroupSoundFileSize = s->STMFileInfo().file_size;
        row.fGroupSoundProgressType = {};
        row.fDiffGroupSoundDescription = false;
        row.fDiffGroupSoundOriginalFileName = false;
        row.fBusy = false;
        // The base's own sound is in the list too, so an empty file name there also sets the flag.
        // Names and descriptions that differ only in case count as equal, and one busy sound makes
        // the whole row busy.
        for (TTagerSoundCustom *g : gathered) {
            row.fGroupSoundProgressType = row.fGroupSoundProgressType + g->SoundProgressType();
            row.fDiffGroupSoundDescription |=
                g->SoundDescription().compare(s->SoundDescription(), Qt::CaseInsensitive) != 0;
            row.fDiffGroupSoundOriginalFileName |=
                g->SoundOriginalFileName().isEmpty()
                || g->SoundOriginalFileName().compare(s->SoundOriginalFileName(), Qt::CaseInsensitive) != 0;
            row.fBusy |= g->Busy();
        }
        TTagerSoundListBox::StateNodeControls(row);
    }
    // Drops the rows not needed any more: with 10 rows before and 8 filled, the last 2 go, and
    // TreeListFreeNode removes their buttons.
    while (tree->RootNodeCount() > filled) {
        tree->DeleteNode(tree->GetLastChild(nullptr));
        resized = true;
    }
    fTagerSoundListBox->EndUpdate();
    if (resized || before != tree->RootNodeCount())
        fTagerSoundListBox->CalcResizeColumns();
    // The tree still marks rows by their old content, so the selection is cleared and set again by
    // name. A name no longer listed is simply lost.
    tree->clearSelection();
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
        const QString name = tree->Text(n, 0);
        if (selected.contains(name))
            tree->SetSelected(n, true);
        if (name == focusedName)
            tree->SetFocusedNode(n);
    }
    // Sorting comes last, as the rows were filled in the base kit's order. It moves the focused
    // row, so the buttons have to be placed again afterwards.
    tree->SortTree(0, Qt::AscendingOrder);
    fTagerSoundListBox->PlaceRowControls();
    tree->Invalidate();
    QGuiApplication::restoreOverrideCursor();
}

// Locks both lists and the close button during the conversion; with the lists go the row buttons,
// which are their children.
void TformSoundEdit::SetBusyUi(bool ABusy)
{
    fTagerListBox->setEnabled(!ABusy);
    fTagerSoundListBox->setEnabled(!ABusy);
    btnClose->setEnabled(!ABusy);
}

// Makes and connects a row's buttons once. The test matters because rows are refilled often, and
// connecting again would run each action several times per click. The handlers get no row: they
// work on the current selection.
void TformSoundEdit::PrepareRow(TTagerSoundListItemData &AData)
{
    if (AData.fFileNamePanel)
        return;
    fTagerSoundListBox->PrepareNodeControls(AData);
    // A lambda, because clicked passes a bool while this handler takes a file name; without one it
    // opens the file dialog.
    connect(AData.fBrowserSoundFileName, &QToolButton::clicked, this, [this] { BrowseSoundFileClick(); });
    connect(AData.fPlaySoundFileName, &QToolButton::clicked, this, &TformSoundEdit::PlaySoundFileClick);
    connect(AData.fStopSoundFileName, &QToolButton::clicked, this, &TformSoundEdit::StopSoundFileClick);
    connect(AData.fPlaySoundInTagerButton, &QToolButton::clicked, this, &TformSoundEdit::PlaySoundInTagerClick);
    connect(AData.fDeleteSoundInTagerButton, &QToolButton::clicked, this, &TformSoundEdit::DeleteSoundInTagerClick);
    connect(AData.fSendSoundToTagerButton, &QToolButton::clicked, this, &TformSoundEdit::SendSoundToTagerClick);
    connect(AData.fCancelSoundToTagerButton, &QToolButton::clicked, this, &TformSoundEdit::CancelSoundUploadClick);
}

// Gives a sound file, converted to WAV, to all selected sounds. A given path skips the dialog;
// cancelling the dialog changes nothing but has already stopped the preview.
void TformSoundEdit::BrowseSoundFileClick(const QString &ASoundFile)
{
    if (fPlayer)
        fPlayer->stop();
    QString file = ASoundFile;
    if (file.isEmpty())
        file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                            QStringLiteral("MP3 file (*.mp3);;WAV file (*.wav)"));
    if (file.isEmpty())
        return;
    // The milliseconds in the name keep conversions at different moments apart. The folder is
    // created before the converter has to write there.
    const QString temp = GetExeDir() + QStringLiteral("Temp/")
                         + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".wav");
    QDir().mkpath(GetExeDir() + QStringLiteral("Temp"));
    QByteArray stream;
    int code = 0;
    // The wait processes events: nothing may start inside it.
    SetBusyUi(true);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ConvertSoundWithFfmpeg(file, temp, stream, code, ConvertTimeoutMs);
    QGuiApplication::restoreOverrideCursor();
    SetBusyUi(false);
    if (!ok) {
        ShowMessageDialog(QStringLiteral("Error: ") + QString::number(code), mtCustom, mbOK);
        return;
    }
    const QString full = QFileInfo(file).absoluteFilePath();
    ForEachSelected([&](TTagerSoundProcessor *, TTagerSoundCustom *s) {
        s->Lock();
        // Tested under the sound's lock, so that the state cannot change between the test and the
        // two writes. A sound being uploaded keeps its old data and file name.
        if (!s->Busy()) {
            s->SetSoundOriginalFileName(full);
            s->LoadWAVFullFileFromStream(stream);
        }
        s->Unlock();
    });
    // The rows hold copies of file name, size and button flags, so they must be refilled for
    // preview and upload to become available.
    UpdateSoundList();
}

// Plays the chosen file on this computer, not in the kit. With several rows selected it takes the
// topmost kit and the topmost sound.
void TformSoundEdit::PlaySoundFileClick()
{
    if (fPlayer)
        fPlayer->stop();
    TTLXVirtualStringTree *tagers = fTagerListBox->TreeList();
    TTLXVirtualStringTree *sounds = fTagerSoundListBox->TreeList();
    PVirtualNode tagerRow = nullptr;
    for (PVirtualNode n = tagers->GetFirst(); n && !tagerRow; n = tagers->GetNext(n))
        if (tagers->Selected(n))
            tagerRow = n;
    PVirtualNode soundRow = nullptr;
    for (PVirtualNode n = sounds->GetFirst(); n && !soundRow; n = sounds->GetNext(n))
        if (sounds->Selected(n))
            soundRow = n;
    TTagerSoundCustom *s = nullptr;
    if (!tagerRow || !soundRow
        || !fTagerListBox->Processor(tagerRow)->TagerSoundList()->GetSound(sounds->Text(soundRow, 0), s))
        return;
    // A private copy: the preview plays from memory that stays valid.
    fTempWavData = s->WAVFullFileStream();
    // The player is made at the first preview and then kept; the other handlers therefore test
    // fPlayer before stopping it.
    if (!fPlayer) {
        fPlayer = new QMediaPlayer(this);
        fAudioOutput = new QAudioOutput(this);
        fPlayer->setAudioOutput(fAudioOutput);
        fTempWavFileStream = new QBuffer(this);
    }
    // The order matters: the player lets go of the buffer before it is closed, and QBuffer ignores
    // setData while it is open.
    fPlayer->setSourceDevice(nullptr);
    fTempWavFileStream->close();
    fTempWavFileStream->setData(fTempWavData);
    fTempWavFileStream->open(QIODevice::ReadOnly);
    fAudioOutput->setVolume(0.8f);
    // The data comes from the buffer; the name only tells the player by its extension what format
    // to expect.
    fPlayer->setSourceDevice(fTempWavFileStream, QUrl(QStringLiteral("preview.wav")));
    fPlayer->play();
}

void TformSoundEdit::StopSoundFileClick()
{
    if (fPlayer)
        fPlayer->stop();
}

// Asks each selected kit to play the sound it holds, by the sound's own name and not the
// translated one.
void TformSoundEdit::PlaySoundInTagerClick()
{
    BeginUpdateTrees();
    ForEachSelected([](TTagerSoundProcessor *p, TTagerSoundCustom *s) {
        SendPlaySoundInTager(p->TagerID(), s->SoundName());
    });
    EndUpdateTrees();
}

void TformSoundEdit::DeleteSoundInTagerClick()
{
    if (ShowMessageDialog(QStringLiteral("Вы действительно хотите удалть звук с тагера?"), mtConfirmation,
                          mbYes | mbNo)
        != mrYes)
        return;
    BeginUpdateTrees();
    ForEachSelected([](TTagerSoundProcessor *, TTagerSoundCustom *s) { TSoundEditCore::DeleteSound(s); });
    EndUpdateTrees();
    // A repaint is enough for single rows, as the missing mark and the state are read from the
    // sound while painting.
    InvalidateTrees();
}

void TformSoundEdit::SendSoundToTagerClick()
{
    BeginUpdateTrees();
    ForEachSelected([](TTagerSoundProcessor *, TTagerSoundCustom *s) { TSoundEditCore::QueueSound(s); });
    EndUpdateTrees();
    // Refills the rows instead of just repainting them, because the busy flag that switches upload
    // and cancel is a copy made there.
    UpdateSoundList();
}

void TformSoundEdit::CancelSoundUploadClick()
{
    if (ShowMessageDialog(QStringLiteral("Вы действительно хотите отменить загрузку звука в тагер?"),
                          mtConfirmation, mbYes | mbNo)
        != mrYes)
        return;
    BeginUpdateTrees();
    ForEachSelected([](TTagerSoundProcessor *, TTagerSoundCustom *s) { TSoundEditCore::CancelSound(s); });
    EndUpdateTrees();
    // As after queueing, the copied busy flags have to be taken anew so that the buttons match the
    // sounds again.
    UpdateSoundList();
}

// Asks before closing, with a sterner question while uploads are under way. Refusing either keeps
// the window open and the uploads running. Accepting hides the dialog, which ends exec() in Run.
void TformSoundEdit::closeEvent(QCloseEvent *AEvent)
{
    // Once closing has been agreed, a further close event passes without a second question.
    if (fClosedDialog) {
        AEvent->accept();
        return;
    }
    if (HasBusySound()) {
        if (ShowMessageDialog(
                QStringLiteral("Внимание! Идет загрузка звуков в тагер. Вы действительно хотите отменить и закрыть?"),
                mtConfirmation, mbYes | mbNo)
            != mrYes) {
            AEvent->ignore();
            return;
        }
        // Must happen before fClosedDialog is set, as UpdateSoundList does nothing after that.
        fCore.CancelAllSoundUploads();
        UpdateSoundList();
    } else if (ShowMessageDialog(QStringLiteral("Вы действительно хотите закрыть?"), mtConfirmation, mbYes | mbNo)
               != mrYes) {
        AEvent->ignore();
        return;
    }
    Tim_wait_connect->stop();
    fClosedDialog = true;
    AEvent->accept();
}

} // namespace tlx
