/*
 * Provides a two-column device table and a routine that greys settings areas. Rows carry a
 * TAdaptorNodeData in the tree; the cell texts are worked out from it in TreeListGetText, with the
 * state translated through AdaptorStateName. Changes of the current row and the drawing of cell
 * text are passed on to the owner's handlers. SetSettingsEnabled does not depend on the table and
 * walks an editor's child widgets.
 */
#include "ui/widgets/adaptor_controls.h"

#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>

namespace tlx {

TTLXAdaptorListBox::TTLXAdaptorListBox(QWidget *AOwner)
    : TCustomControlTable(AOwner)
{
}

TTLXAdaptorListBox::~TTLXAdaptorListBox()
{
    OnChange = nullptr;
    OnDrawText = nullptr;
}

void TTLXAdaptorListBox::CreateTreeList()
{
    TCustomControlTable::CreateTreeList();
    TTLXVirtualStringTree *tree = TreeList();
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // OnChange is looked up when the signal arrives, so the owner may set or replace it after the
    // tree exists. The connection belongs to this selection model; a different one would have to
    // be connected again.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TTLXAdaptorListBox::CreateColumns()
{
    TTLXHeader *header = TreeList()->Header();
    header->ClearColumns();
    fColAdaptorName = AddColumn(Qt::AlignLeft, QString());
    fColAdaptorState = AddColumn(Qt::AlignHCenter, QString());
    fColAdaptorName->SetResizable(false);
    fColAdaptorState->SetResizable(false);
    header->SetAutoResize(true);
    header->SetAutoSizeIndex(fColAdaptorState->Index());
}

PVirtualNode TTLXAdaptorListBox::AddAdaptor(const TAdaptorNodeData &AData)
{
    return TreeList()->AddChild(nullptr, AData);
}

TAdaptorNodeData *TTLXAdaptorListBox::AdaptorData(PVirtualNode ANode) const
{
    return TreeList()->GetNodeData<TAdaptorNodeData>(ANode);
}

// A linear walk over the top-level rows. With numbers 4, 7, 7 a search for 7 gives the second row.
bool TTLXAdaptorListBox::GetAdaptor(int AAdaptorID, PVirtualNode &ANode) const
{
    TTLXVirtualStringTree *tree = TreeList();
    for (PVirtualNode node = tree->GetFirstChild(nullptr); node; node = tree->GetNextSibling(node)) {
        const TAdaptorNodeData *data = AdaptorData(node);
        if (data && data->AdaptorID == AAdaptorID) {
            ANode = node;
            return true;
        }
    }
    ANode = nullptr;
    return false;
}

void TTLXAdaptorListBox::SelectAdaptor(PVirtualNode ANode)
{
    TTLXVirtualStringTree *tree = TreeList();
    tree->clearSelection();
    tree->SetSelected(ANode, true);
    tree->SetFocusedNode(ANode);
}

// CellText is left as it came in when the row has no data, the column is neither of the two, or
// the state is not below AdaptorStateLanCount; that last test guards the array index.
void TTLXAdaptorListBox::TreeListGetText(TTLXVirtualStringTree *, PVirtualNode Node, int Column, QString &CellText)
{
    const TAdaptorNodeData *data = AdaptorData(Node);
    if (!data)
        return;
    if (fColAdaptorName && Column == fColAdaptorName->Index())
        CellText = data->AdaptorName;
    else if (fColAdaptorState && Column == fColAdaptorState->Index() && data->State < AdaptorStateLanCount)
        CellText = AdaptorStateName[data->State];
}

void TTLXAdaptorListBox::TreeListDrawText(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                          int Column, const QString &Text, const QRect &CellRect, bool &DefaultDraw)
{
    if (OnDrawText)
        OnDrawText(Sender, TargetCanvas, Node, Column, Text, CellRect, DefaultDraw);
}

QColor SettingsLabelColor(bool AEnabled)
{
    // Silver, and the system's window-frame grey.
    return AEnabled ? QColor(0xC0, 0xC0, 0xC0) : QColor(0x64, 0x64, 0x64);
}

namespace {

// Compares the exact class on purpose: QLabel and scroll areas derive from QFrame, so a cast would
// take them for panels. A direct subclass without Q_OBJECT reports its base's meta object and does
// count as a panel.
bool IsPanel(const QWidget *AWidget)
{
    const QMetaObject *meta = AWidget->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject;
}

} // namespace

void SetSettingsEnabled(QWidget *AArea, bool AEnabled, const QList<const QWidget *> &AAsControls)
{
    if (!AArea)
        return;
    // Direct children only; the recursion below decides which containers are entered.
    const auto children = AArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        auto *label = qobject_cast<QLabel *>(child);
        if (label && !AAsControls.contains(label)) {
            QPalette palette = label->palette();
            // Without a colour group this sets all of them, so the colour also holds for a label
            // that is disabled through its panel.
            palette.setColor(QPalette::WindowText, SettingsLabelColor(AEnabled));
            label->setPalette(palette);
            continue;
        }
        child->setEnabled(AEnabled);
        // The panel's controls are switched one by one as well, so a later enabling has to walk
        // the same way; enabling the panel alone would leave them disabled.
        if (IsPanel(child))
            SetSettingsEnabled(child, AEnabled, AAsControls);
    }
}

} // namespace tlx
