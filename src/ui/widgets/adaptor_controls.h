#pragma once
// The device list of the kit and device settings editors: a two-column
// table "device | state", one row a device (or, in the kit editor, a group
// of kits), each row holding a TAdaptorNodeData (ui/adaptor_controls.h);
// one row is selected at a time. Make it with
// TCustomControlTable::Create<TTLXAdaptorListBox>(owner). The owning editor
// fills the state texts before rows are shown. Also the walker that greys
// an editor's settings area. GUI thread only.

#include "foundation/widgets/custom_control_table.h"
#include "ui/adaptor_controls.h"

#include <QList>

namespace tlx {

class TTLXAdaptorListBox : public TCustomControlTable
{
    Q_OBJECT
public:
    explicit TTLXAdaptorListBox(QWidget *AOwner = nullptr);
    ~TTLXAdaptorListBox() override;

    TVirtualTreeColumn *ColAdaptorName() const { TreeList(); return fColAdaptorName; }
    TVirtualTreeColumn *ColAdaptorState() const { TreeList(); return fColAdaptorState; }

    // The state column's texts; empty until the editor fills them.
    TAdaptorStateName AdaptorStateName;

    // Appends a top-level row.
    PVirtualNode AddAdaptor(const TAdaptorNodeData &AData);
    TAdaptorNodeData *AdaptorData(PVirtualNode ANode) const;
    // The first top-level row of that number, in order; false (and a null
    // node) when there is none.
    bool GetAdaptor(int AAdaptorID, PVirtualNode &ANode) const;
    // Clears the selection, then selects and focuses ANode.
    void SelectAdaptor(PVirtualNode ANode);

    // Fired whenever the focused row changes, by the operator or by code.
    TNotifyEvent OnChange;
    // The cell painter's text event, for an owner that colours rows; set
    // the painter's pen and leave DefaultDraw on to keep the text drawn.
    TVTDrawTextEvent OnDrawText;

protected:
    void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) override;
    void TreeListDrawText(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node, int Column,
                          const QString &Text, const QRect &CellRect, bool &DefaultDraw) override;
    void CreateTreeList() override;
    void CreateColumns() override;
    int GetNodeDataSize() override { return int(sizeof(TAdaptorNodeData)); }

private:
    TVirtualTreeColumn *fColAdaptorName = nullptr;
    TVirtualTreeColumn *fColAdaptorState = nullptr;
};

// Greys or restores an editor's settings area: every label under it gets
// the silver text colour when enabled and the window-frame colour when not,
// every other control is enabled or disabled; the walk descends into panels
// (plain QWidget and QFrame containers) only, so a scroll area or a page
// control is switched as a whole. AAsControls: labels that are enabled and
// disabled like controls instead of being recoloured.
void SetSettingsEnabled(QWidget *AArea, bool AEnabled, const QList<const QWidget *> &AAsControls = {});
// The two label colours of the walker.
QColor SettingsLabelColor(bool AEnabled);

} // namespace tlx
