/*
 * Shows a table of tagger parameters with one row per ID, where the rows are made in advance and
 * later updates fill, show or hide them but never add one. CreateColumns and then Init have to run
 * before AddTagerParams has a row to write to. The texts live in each node's TTagerParamsData:
 * AddTagerParams writes them there and TreeListGetText reads them back when the tree asks for a
 * cell. Header captions are wrapped and drawn here, and CalcResizeColumns measures them with the
 * same flags, so it belongs after the captions and rows are filled.
 */
#include "ui/widgets/tager_params_controls.h"

#include "foundation/translate_language.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tlx {

namespace {

// Maps a column to its string inside the row's data, so reading and writing share one order, which
// must match the text arrays in TranslateLang and AddTagerParams. Column 0 gives null because the
// ID is a number. AddTagerParams uses the result without a test, so a further column needs its own
// case here.
QString *Field(TTagerParamsData &AData, int AColumn)
{
    switch (AColumn) {
    case 1: return &AData.FireMode;
    case 2: return &AData.Clips;
    case 3: return &AData.Ammo;
    case 4: return &AData.ShotPower;
    case 5: return &AData.TaggerDamage;
    case 6: return &AData.Firerate;
    case 7: return &AData.SoundVol;
    case 8: return &AData.InvincTime;
    case 9: return &AData.ShockTime;
    case 10: return &AData.FriendlyFire;
    case 11: return &AData.InfiniteAmmo;
    case 12: return &AData.ShotsPerburst;
    default: return nullptr;
    }
}

constexpr int WrapFlags = Qt::AlignCenter | Qt::TextWordWrap;

} // namespace

TTLXTagerParamsListBox::TTLXTagerParamsListBox(QWidget *AOwner)
    : TCustomControlTable(AOwner)
{
}

TTLXTagerParamsListBox::~TTLXTagerParamsListBox() = default;

void TTLXTagerParamsListBox::CreateColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    tree->BeginUpdate();
    TTLXHeader *header = tree->Header();
    header->ClearColumns();
    // Doubling the current height, say from 20 to 40, makes room for wrapped captions.
    // CalcResizeColumns can raise this height later but does not lower it.
    header->SetHeight(header->Height() * 2);
    for (int c = 0; c < ColumnCount; ++c)
        fColumns[size_t(c)] = AddColumn(Qt::AlignHCenter, QString());
    tree->EndUpdate();
}

void TTLXTagerParamsListBox::Init(int AMaxComplect)
{
    TTLXVirtualStringTree *tree = TreeList();
    tree->BeginUpdate();
    tree->Clear();
    // IDs start at 1, so a maximum of 3 gives rows 1, 2 and 3, and zero or less leaves the table
    // empty.
    for (int id = 1; id <= AMaxComplect; ++id) {
        TTagerParamsData data;
        data.ID = id;
        tree->AddChild(nullptr, data);
    }
    tree->EndUpdate();
}

void TTLXTagerParamsListBox::TranslateLang()
{
    TreeList();
    TManagerLanguage *m = GetManagerLanguage();
    const TCustomLang *lang = m ? m->ActiveLang() : nullptr;
    // Without a language manager or an active language the captions stay as they are, but the
    // style settings below are still applied.
    if (lang) {
        const QString texts[ColumnCount] = {
            QStringLiteral("ID"),          lang->Config_FireMode,       lang->Config_HeaderClips,
            lang->Config_HeaderAmmo,       lang->Config_HeaderShotPower, lang->Config_HeaderTaggerDamage,
            lang->Config_HeaderFirerate,   lang->Config_HeaderSoundVol,  lang->Config_HeaderInvincTime,
            lang->Config_HeaderShockTime,  lang->Config_HeaderFriendlyFire, lang->Config_HeaderInfiniteAmmo,
            lang->Config_HeaderShotsPerburst,
        };
        for (int c = 0; c < ColumnCount; ++c)
            fColumns[size_t(c)]->SetText(texts[c]);
    }
    SetTreeStyleSettings();
}

// Walks the top-level rows in order and returns the first with this ID, or null when there is
// none.
PVirtualNode TTLXTagerParamsListBox::FindTagerNode(int AID) const
{
    TTLXVirtualStringTree *tree = TreeList();
    for (PVirtualNode node = tree->GetFirstChild(nullptr); node; node = tree->GetNextSibling(node))
        if (const TTagerParamsData *d = TagerParams(node); d && d->ID == AID)
            return node;
    return nullptr;
}

TTagerParamsData *TTLXTagerParamsListBox::TagerParams(PVirtualNode ANode) const
{
    return ANode ? TreeList()->GetNodeData<TTagerParamsData>(ANode) : nullptr;
}

bool TTLXTagerParamsListBox::RowVisible(PVirtualNode ANode) const
{
    // The node's index serves as a row number under the root, which holds because Init adds each
    // row at the top level. A null node counts as not visible.
    return ANode && !TreeList()->isRowHidden(ANode->Index, QModelIndex());
}

void TTLXTagerParamsListBox::AddTagerParams(int AID, bool AVisible, const QString &AFireMode, const QString &AClips,
                                            const QString &AAmmo, const QString &AShotPower,
                                            const QString &ATaggerDamage, const QString &AFirerate,
                                            const QString &ASoundVol, const QString &AInvincTime,
                                            const QString &AShockTime, const QString &AFriendlyFire,
                                            const QString &AInfiniteAmmo, const QString &AShotsPerburst)
{
    PVirtualNode node = FindTagerNode(AID);
    TTagerParamsData *data = TagerParams(node);
    // An ID without a row is ignored: after Init(10), a call for ID 11 changes nothing.
    if (!data)
        return;
    TTLXVirtualStringTree *tree = TreeList();
    tree->BeginUpdate();
    tree->setRowHidden(node->Index, QModelIndex(), !AVisible);
    // A row being hidden keeps its earlier texts; showing it again replaces them all.
    if (AVisible) {
        // The array has no entry for the ID, so column c takes texts[c - 1]: column 3 takes
        // texts[2], the ammo text.
        const QString *texts[ColumnCount - 1] = {&AFireMode,  &AClips,      &AAmmo,         &AShotPower,
                                                 &ATaggerDamage, &AFirerate, &ASoundVol,     &AInvincTime,
                                                 &AShockTime, &AFriendlyFire, &AInfiniteAmmo, &AShotsPerburst};
        for (int c = 1; c < ColumnCount; ++c) {
            QString *field = Field(*data, c);
            if (*field != *texts[c - 1])
                *field = *texts[c - 1];
        }
    }
    tree->EndUpdate();
    tree->InvalidateNode(node);
}

void TTLXTagerParamsListBox::TreeListGetText(TTLXVirtualStringTree *, PVirtualNode Node, int Column,
                                             QString &CellText)
{
    TTagerParamsData *data = TagerParams(Node);
    if (!data) {
        CellText.clear();
        return;
    }
    if (Column == 0) {
        CellText = QStringLiteral("ID ") + QString::number(data->ID);
        return;
    }
    const QString *field = Field(*data, Column);
    CellText = field ? *field : QString();
}

void TTLXTagerParamsListBox::TreeListHeaderDrawQueryElements(TTLXVirtualStringTree *Sender,
                                                             THeaderPaintInfo &PaintInfo,
                                                             THeaderPaintElements &Elements)
{
    TCustomControlTable::TreeListHeaderDrawQueryElements(Sender, PaintInfo, Elements);
    // TreeListAdvancedHeaderDraw draws a caption only when this flag is set.
    Elements |= hpeText;
}

void TTLXTagerParamsListBox::TreeListAdvancedHeaderDraw(TTLXVirtualStringTree *Sender, THeaderPaintInfo &PaintInfo,
                                                        THeaderPaintElements Elements)
{
    TCustomControlTable::TreeListAdvancedHeaderDraw(Sender, PaintInfo, Elements);
    // The range test protects the index into fColumns below.
    if (!(Elements & hpeText) || PaintInfo.Column < 0 || PaintInfo.Column >= ColumnCount || !PaintInfo.TargetCanvas)
        return;
    QPainter *p = PaintInfo.TargetCanvas;
    const QString caption = fColumns[size_t(PaintInfo.Column)]->Text();
    const QRect cell = PaintInfo.PaintRectangle;
    // The wrapped caption can be taller than its cell; centring its measured rectangle spreads the
    // overflow above and below.
    QRect measured = p->fontMetrics().boundingRect(cell, WrapFlags, caption);
    measured.moveCenter(cell.center());
    p->save();
    p->setPen(TreeTextColor());
    p->drawText(measured, WrapFlags, caption);
    p->restore();
}

// Works in two passes: the first sets each width from the caption's widest word and finds the
// tallest caption, the second widens columns whose cell texts need more.
void TTLXTagerParamsListBox::CalcResizeColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    TTLXHeader *header = tree->Header();
    // Only family and size are taken over, so bold or italic in the tree's font does not affect
    // the measuring.
    QFont font(tree->font().family());
    font.setPointSizeF(tree->font().pointSizeF());
    const QFontMetrics fm(font);
    int height = header->Height();
    for (int c = 0; c < header->ColumnCount(); ++c) {
        // A 1 x 1 box: every word that does not fit goes to its own line.
        const QRect r = fm.boundingRect(QRect(0, 0, 1, 1), WrapFlags, header->Column(c)->Text());
        header->Column(c)->SetWidth(r.width() + 14);
        height = std::max(height, r.height() + 5);
    }
    header->SetHeight(height);
    for (int c = 0; c < header->ColumnCount(); ++c) {
        int width = header->Column(c)->Width();
        // With a widest caption word of 40 pixels the first pass gave 54; a cell text of 60 raises
        // that to 75, while one of 30 leaves it at 54.
        for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node))
            width = std::max(width, fm.horizontalAdvance(tree->Text(node, c)) + 15);
        header->Column(c)->SetWidth(width);
    }
}

} // namespace tlx
