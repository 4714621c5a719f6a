#pragma once
// The nomination panel beside a statistics view: ten tiles, one per
// nomination, in two rows of five, each with its picture, caption,
// description and the names of the players who hold it ("-" when none).
// The main window fills captions and names. GUI thread only.

#include "foundation/types.h"

#include <QFrame>

#include <array>

class QLabel;

namespace tlx {

class TTLXStatisticCategory : public QFrame
{
    Q_OBJECT
public:
    static constexpr int TileWidth = 200;
    static constexpr int TileHeight = 150;

    TTLXStatisticCategory(TTLXStatisticPlayerType AType, QWidget *AParent = nullptr);

    TTLXStatisticPlayerType StatisticPlayerType() const { return FStatisticPlayerType; }
    QString Stat_Category_Caption() const;
    void SetStat_Category_Caption(const QString &AValue);
    QString Stat_Category_Desc() const;
    void SetStat_Category_Desc(const QString &AValue);
    QString Stat_Category_Name() const;
    void SetStat_Category_Name(const QString &AValue);

    QLabel *FStat_Category_Image = nullptr;
    QLabel *FStat_Category_Caption = nullptr;
    QLabel *FStat_Category_Desc = nullptr;
    QLabel *FStat_Category_Name = nullptr;

private:
    TTLXStatisticPlayerType FStatisticPlayerType;
};

// The picture of a nomination ("image_Professional", ...).
QString StatisticCategoryPictureName(TTLXStatisticPlayerType AType);

class TTLXStatisticCategories : public QFrame
{
    Q_OBJECT
public:
    explicit TTLXStatisticCategories(QWidget *AOwner = nullptr);

    // The tile of a nomination, or null.
    TTLXStatisticCategory *GetCategories(int AType) const;
    // The name alone replaces "-" (or nothing); a further name goes on a
    // line of its own below.
    void AddNameInRank(const QString &AName, TTLXStatisticPlayerType AType);
    void ResetNameInRank(TTLXStatisticPlayerType AType);
    void AlignCategories();

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    std::array<TTLXStatisticCategory *, StatisticPlayerTypeCount> FCategories{};
};

} // namespace tlx
