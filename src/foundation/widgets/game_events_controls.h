#pragma once
// The main window's two running logs: a two-column table of time and text,
// the newest line on top, at most MaxEventCount lines. Make them with
// TCustomControlTable::Create<TTLXGameEventListBox>(owner). GUI thread
// only; callers on other threads post their lines to the GUI thread.

#include "foundation/widgets/custom_control_table.h"

#include <QDateTime>

#include <functional>

namespace tlx {

struct TGameEventRecord
{
    QDateTime FDateTime;
    QString FText;
};

class TTLXGameEventListBox : public TCustomControlTable
{
    Q_OBJECT
public:
    explicit TTLXGameEventListBox(QWidget *AOwner = nullptr);

    void AddEvent(const QString &AText);
    void ClearEvents();
    int EventCount() const { return TreeList()->RootNodeCount(); }

    int MaxEventCount() const { return fMaxEventCount; }
    void SetMaxEventCount(int AValue);
    TVirtualTreeColumn *ColDateTime() const { TreeList(); return fColDateTime; }
    TVirtualTreeColumn *ColEventName() const { TreeList(); return fColEventName; }

    // The clock that stamps new lines; local time unless a test sets one.
    void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }

protected:
    void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) override;
    void TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node, int Column,
                                const QRect &CellRect) override;
    void TreeListFreeNode(TTLXVirtualStringTree *Sender, PVirtualNode Node) override;
    void CreateTreeList() override;
    void CreateColumns() override;
    int GetNodeDataSize() override { return int(sizeof(TGameEventRecord)); }

private:
    void DeleteOverLimit();

    int fMaxEventCount = 100;
    TVirtualTreeColumn *fColDateTime = nullptr;
    TVirtualTreeColumn *fColEventName = nullptr;
    std::function<QDateTime()> FClock;
};

class TTLXSystemEventListBox : public TTLXGameEventListBox
{
    Q_OBJECT
public:
    using TTLXGameEventListBox::TTLXGameEventListBox;
};

// The system's long time format without its time zone, as the time column
// shows it.
QString LongTimeFormat();

} // namespace tlx
