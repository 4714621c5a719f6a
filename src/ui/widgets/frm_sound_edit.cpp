#include "ui/widgets/frm_sound_edit.h"

#include "foundation/utils.h"
#include "game/manager_tagers.h"

#include <QItemSelectionModel>
#include <QPainter>

#include <cmath>

namespace tlx {

void DrawProgressBar(QPainter *ACanvas, const QRect &ARect, qint64 APosition, qint64 ATotal)
{
    if (!ACanvas)
        return;
    ACanvas->save();
    const QRect r = ARect.adjusted(3, 3, -3, -3);
    ACanvas->fillRect(r, ACanvas->brush());
    ACanvas->setPen(QPen(Qt::green, 2));
    ACanvas->setBrush(Qt::NoBrush);
    ACanvas->drawRect(r);
    const int percent = GetPercentInRange(int(APosition), 0, int(ATotal));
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
    header->SetAutoResize(true);
    header->SetAutoSizeIndex(fColProgressState->Index());
    tree->EndUpdate();
}

void TTagerListBox::TranslateLang()
{
    TreeList();
    fColTagerID->SetText(QStringLiteral("ID"));
    fColTagerState->SetText(QStringLiteral("Состояние"));
    fColProgressState->SetText(QStringLiteral("Звуки"));
    SetTreeStyleSettings();
}

PVirtualNode TTagerListBox::AddTager(TTagerSoundProcessor *AProcessor)
{
    return TreeList()->AddChild(nullptr, AProcessor);
}

TTagerSoundProcessor *TTagerListBox::Processor(PVirtualNode ANode) const
{
    TTagerSoundProcessor **p = ANode ? TreeList()->GetNodeData<TTagerSoundProcessor *>(ANode) : nullptr;
    return p ? *p : nullptr;
}

QString TTagerListBox::ListStateText(const TTagerSoundProcessor *AProcessor)
{
    return AProcessor && AProcessor->InitSoundList() ? QStringLiteral("Список загружен")
                                                     : QStringLiteral("Нет списка");
}

void TTagerListBox::DropUnloadedFromSelection()
{
    TTLXVirtualStringTree *tree = TreeList();
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node)) {
        const TTagerSoundProcessor *p = Processor(node);
        if (tree->Selected(node) && (!p || !p->InitSoundList()))
            tree->SetSelected(node, false);
    }
}

void TTagerListBox::TreeListGetText(TTLXVirtualStringTree *, PVirtualNode Node, int Column, QString &CellText)
{
    const TTagerSoundProcessor *p = Processor(Node);
    if (!p)
        return;
    if (Column == fColTagerID->Index()) {
        CellText = QStringLiteral("ID") + QString::number(p->TagerID());
    } else if (Column == fColTagerState->Index()) {
        TManagerTagersClass *kits = GetManagerTagers();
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
    fColSoundProgress->SetWidth(150);
    fColSoundTools->SetWidth(4 * TreeList()->DefaultNodeHeight() + 12);
}

PVirtualNode TTagerSoundListBox::AddSoundRow(const TTagerSoundListItemData &AData)
{
    return TreeList()->AddChild(nullptr, AData);
}

PTagerSoundListItemData TTagerSoundListBox::RowData(PVirtualNode ANode) const
{
    return ANode ? TreeList()->GetNodeData<TTagerSoundListItemData>(ANode) : nullptr;
}

bool TTagerSoundListBox::RowIsMissing(const TTagerSoundListItemData &AData)
{
    return !AData.fIsGroup && AData.fTagerSoundCustom && AData.fTagerSoundCustom->STMFileInfo().page_ix <= 0;
}

void TTagerSoundListBox::TreeListCompareNodes(TTLXVirtualStringTree *Sender, PVirtualNode Node1, PVirtualNode Node2,
                                              int, int &Result)
{
    const int name = fColSoundName->Index();
    Result = Sender->Text(Node1, name).compare(Sender->Text(Node2, name), Qt::CaseSensitive);
}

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
    if (TargetCanvas && d && RowIsMissing(*d))
        TargetCanvas->fillRect(CellRect, Qt::red);
}

void TTagerSoundListBox::TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas,
                                                PVirtualNode Node, int Column, const QRect &CellRect)
{
    TCustomControlTable::TreeListAfterCellPaint(Sender, TargetCanvas, Node, Column, CellRect);
    const PTagerSoundListItemData d = RowData(Node);
    if (!TargetCanvas || !d || Column != fColSoundProgress->Index())
        return;
    const TSoundProgressTypeSet state =
        d->fIsGroup ? d->fGroupSoundProgressType
                    : (d->fTagerSoundCustom ? d->fTagerSoundCustom->SoundProgressType() : TSoundProgressTypeSet{});
    TargetCanvas->save();
    TargetCanvas->fillRect(CellRect, RowIsMissing(*d) ? QColor(Qt::red) : TreeBackgroundColor());
    QColor color;
    const QString text = SoundProgressText(state, d->fIsGroup, &color);
    if (!text.isEmpty()) {
        TargetCanvas->setPen(color);
        TargetCanvas->drawText(CellRect, Qt::AlignCenter, text);
    } else if (state.Contains(sptProccessWrite) && d->fTagerSoundCustom) {
        const TTagerProgressInfo &info = d->fTagerSoundCustom->TagerProgressInfo();
        DrawProgressBar(TargetCanvas, CellRect, info.fProgressPositionByte, info.fProgressTotalByte);
    }
    TargetCanvas->restore();
}

} // namespace tlx
