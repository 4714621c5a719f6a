#pragma once
// The tagger parameter table of the main window's tagger-parameter page:
// one row per kit number, the number and twelve tagger parameters shown as
// the texts they were given. Make it with
// TCustomControlTable::Create<TTLXTagerParamsListBox>(owner), then Init.
// GUI thread only.

#include "foundation/widgets/custom_control_table.h"

#include <QString>

#include <array>

namespace tlx {

struct TTagerParamsData
{
    int ID = 0;
    QString FireMode;
    QString Clips;
    QString Ammo;
    QString ShotPower;
    QString TaggerDamage;
    QString Firerate;
    QString SoundVol;
    QString InvincTime;
    QString ShockTime;
    QString FriendlyFire;
    QString InfiniteAmmo;
    QString ShotsPerburst;
};

class TTLXTagerParamsListBox : public TCustomControlTable
{
    Q_OBJECT
public:
    explicit TTLXTagerParamsListBox(QWidget *AOwner = nullptr);
    ~TTLXTagerParamsListBox() override;

    // Rows 1..AMaxComplect with empty texts, all visible.
    void Init(int AMaxComplect);
    void TranslateLang();
    // Shows or hides the row of kit AID; a shown row takes the texts that
    // differ, a hidden one keeps its own. No row of that number: nothing.
    void AddTagerParams(int AID, bool AVisible, const QString &AFireMode, const QString &AClips,
                        const QString &AAmmo, const QString &AShotPower, const QString &ATaggerDamage,
                        const QString &AFirerate, const QString &ASoundVol, const QString &AInvincTime,
                        const QString &AShockTime, const QString &AFriendlyFire, const QString &AInfiniteAmmo,
                        const QString &AShotsPerburst);
    void CalcResizeColumns() override;

    PVirtualNode FindTagerNode(int AID) const;
    TTagerParamsData *TagerParams(PVirtualNode ANode) const;
    bool RowVisible(PVirtualNode ANode) const;

    static constexpr int ColumnCount = 13;
    TVirtualTreeColumn *Column(int AIndex) const { TreeList(); return fColumns.at(size_t(AIndex)); }

protected:
    void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) override;
    void TreeListAdvancedHeaderDraw(TTLXVirtualStringTree *Sender, THeaderPaintInfo &PaintInfo,
                                    THeaderPaintElements Elements) override;
    void TreeListHeaderDrawQueryElements(TTLXVirtualStringTree *Sender, THeaderPaintInfo &PaintInfo,
                                         THeaderPaintElements &Elements) override;
    void CreateColumns() override;
    int GetNodeDataSize() override { return int(sizeof(TTagerParamsData)); }

private:
    // fColID, fColFireMode, … fColShotsPerburst, in column order.
    std::array<TVirtualTreeColumn *, ColumnCount> fColumns{};
};

} // namespace tlx
