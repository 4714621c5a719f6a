/*
 * Builds the fixed-size nomination tiles and spreads them over two rows, sharing out whatever room
 * the frame has left. The panel creates one tile per nomination and lays them out once in its
 * constructor and again on every resize. The names of the holders live only in the text of a
 * tile's name label: adding a name reads that text back and extends it, and resetting puts the "-"
 * placeholder there. Lookups go through GetCategories(), which turns a nomination out of range
 * into null.
 */
#include "game/widgets/statistic_categories.h"

#include "game/widgets/game_pictures.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace tlx {

namespace {

// Rounds half to even, as the tile layout has always done.
int RoundEven(double AValue) { return int(std::lrint(AValue)); }

// Word wrap starts switched on; a caller that needs a single line turns it off. The label belongs
// to AParent, which deletes it.
QLabel *NewTileLabel(QWidget *AParent, const QString &AName, const QRect &AGeometry, int APointSize,
                     const QString &AColor)
{
    auto *label = new QLabel(AParent);
    label->setObjectName(AName);
    label->setGeometry(AGeometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QFont font(QStringLiteral("Gotham Pro"));
    font.setPointSize(APointSize);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AColor));
    return label;
}

} // namespace

// The names stand in the order of the enumeration, because the ordinal is the index. A value out
// of range gives a null string instead of reading past the array.
QString StatisticCategoryPictureName(TTLXStatisticPlayerType AType)
{
    static const char *const names[StatisticPlayerTypeCount] = {
        "image_Professional", "image_Neuderjimiy", "image_Dominator", "image_Deactivator", "image_Sniper",
        "image_Shturmovik",   "image_Kombo",       "image_Bistrij",   "image_Neuiazvimiy", "image_Economist"};
    const int i = int(AType);
    return i >= 0 && i < StatisticPlayerTypeCount ? QString::fromLatin1(names[i]) : QString();
}

TTLXStatisticCategory::TTLXStatisticCategory(TTLXStatisticPlayerType AType, QWidget *AParent)
    : QFrame(AParent), FStatisticPlayerType(AType)
{
    setObjectName(QStringLiteral("StatisticCategory%1").arg(int(AType)));
    setFrameShape(QFrame::NoFrame);
    resize(TileWidth, TileHeight);
    // Stacked from the top as the design has them; the name area is what
    // the tile's height leaves of it.
    const int imageLeft = (TileWidth - 170) / 2;
    // The picture is centred across the tile: (200 - 170) / 2 leaves 15 pixels on either side.
    FStat_Category_Image = new QLabel(this);
    FStat_Category_Image->setObjectName(QStringLiteral("Stat_Category_Image"));
    FStat_Category_Image->setGeometry(imageLeft, 0, 170, 87);
    FStat_Category_Image->setAlignment(Qt::AlignCenter);
    // A pixmap does not carry its name, so the label keeps it as a dynamic property.
    FStat_Category_Image->setProperty("picture", StatisticCategoryPictureName(AType));
    FStat_Category_Image->setPixmap(GamePicture(StatisticCategoryPictureName(AType), QSize(170, 87)));
    // The caption is as high as its 12-point line, so that it is not cut.
    FStat_Category_Caption = NewTileLabel(this, QStringLiteral("Stat_Category_Caption"), QRect(imageLeft, 87, 170, 15),
                                          12, QStringLiteral("silver"));
    FStat_Category_Caption->setWordWrap(false);
    FStat_Category_Caption->resize(170, std::max(15, FStat_Category_Caption->fontMetrics().height()));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A caption 15 high at 87
    // ends on row 101, so the description starts at 102; a taller font pushes it further down.
    const int descTop = FStat_Category_Caption->geometry().bottom() + 1;
    FStat_Category_Desc = NewTileLabel(this, QStringLiteral("Stat_Category_Desc"), QRect(0, descTop, 200, 12), 7,
                                       QStringLiteral("silver"));
    FStat_Category_Desc->setWordWrap(false);
    FStat_Category_Name = NewTileLabel(this, QStringLiteral("Stat_Category_Name"),
                                       QRect(imageLeft, descTop + 12, 170, 45), 8, QStringLiteral("white"));
    FStat_Category_Name->setText(QStringLiteral("-"));
}

QString TTLXStatisticCategory::Stat_Category_Caption() const { return FStat_Category_Caption->text(); }
void TTLXStatisticCategory::SetStat_Category_Caption(const QString &AValue) { FStat_Category_Caption->setText(AValue); }
QString TTLXStatisticCategory::Stat_Category_Desc() const { return FStat_Category_Desc->text(); }
void TTLXStatisticCategory::SetStat_Category_Desc(const QString &AValue) { FStat_Category_Desc->setText(AValue); }
QString TTLXStatisticCategory::Stat_Category_Name() const { return FStat_Category_Name->text(); }
void TTLXStatisticCategory::SetStat_Category_Name(const QString &AValue) { FStat_Category_Name->setText(AValue); }

TTLXStatisticCategories::TTLXStatisticCategories(QWidget *AOwner) : QFrame(AOwner)
{
    setObjectName(QStringLiteral("StatisticCategories"));
    setFrameShape(QFrame::NoFrame);
    // Silver and white texts need the program's dark ground.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(51, 49, 50));
    setPalette(pal);
    // The tiles are children of this frame and are deleted with it; the array only points at them.
    // It must be full before AlignCategories(), which uses every entry without a null check.
    for (int i = 0; i < StatisticPlayerTypeCount; ++i)
        FCategories[size_t(i)] = new TTLXStatisticCategory(TTLXStatisticPlayerType(i), this);
    AlignCategories();
}

// Takes a plain int and checks it before indexing, so callers test the result for null.
TTLXStatisticCategory *TTLXStatisticCategories::GetCategories(int AType) const
{
    return AType >= 0 && AType < StatisticPlayerTypeCount ? FCategories[size_t(AType)] : nullptr;
}

// With "-" shown, adding A gives "A", and adding B then gives "A" and "B" on two lines. Nothing
// filters duplicates: a name added twice appears twice, so call ResetNameInRank() before filling a
// tile afresh.
void TTLXStatisticCategories::AddNameInRank(const QString &AName, TTLXStatisticPlayerType AType)
{
    TTLXStatisticCategory *tile = GetCategories(AType);
    if (!tile)
        return;
    const QString old = tile->Stat_Category_Name();
    tile->SetStat_Category_Name(old.isEmpty() || old == QStringLiteral("-") ? AName : old + u'\n' + AName);
}

void TTLXStatisticCategories::ResetNameInRank(TTLXStatisticPlayerType AType)
{
    if (TTLXStatisticCategory *tile = GetCategories(AType))
        tile->SetStat_Category_Name(QStringLiteral("-"));
}

void TTLXStatisticCategories::resizeEvent(QResizeEvent *AEvent)
{
    QFrame::resizeEvent(AEvent);
    AlignCategories();
}

// Spare room goes between the tiles, with half a gap at the edges. In a frame 1100 by 400, the
// tiles take 1000 by 300: g is 20 and the tiles stand at 10, 230, 450, 670 and 890; v is 50 and
// the rows start at 25 and 225. In a frame smaller than its tiles the gaps turn negative and the
// tiles overlap.
void TTLXStatisticCategories::AlignCategories()
{
    constexpr int perRow = StatisticPlayerTypeCount / 2;
    int rowWidth = 0;
    for (int i = 0; i < perRow; ++i)
        rowWidth += FCategories[size_t(i)]->width();
    // The first tile of each row stands for the height of the whole row.
    const int heights = FCategories[0]->height() + FCategories[perRow]->height();
    const int g = RoundEven((width() - rowWidth) / 5.0);
    const int v = RoundEven((height() - heights) / 2.0);
    int top = RoundEven(v / 2.0);
    for (int row = 0; row < 2; ++row) {
        int left = RoundEven(g / 2.0);
        for (int i = 0; i < perRow; ++i) {
            TTLXStatisticCategory *tile = FCategories[size_t(row * perRow + i)];
            tile->move(left, top);
            left += g + tile->width();
        }
        top += v + FCategories[size_t(row * perRow)]->height();
    }
}

} // namespace tlx
