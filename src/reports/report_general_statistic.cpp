/*
 * Builds the general statistics report of a game and prepares it on a worker thread, while events,
 * errors and the preview stay with the entry object. PreparePrint checks that the template exists,
 * loads the texts into a settings copy and starts the thread, whose DoExecute calls Initialize to
 * load the template, fill the datasets and lay out the pages. The end comes back as a queued
 * PrepareDone that carries a generation number, so a result of an abandoned pass is ignored. The
 * game's statistics are shared with other code and are read under the statistic box's lockers. The
 * thread holds a reference to the report, so it must end before the report is freed.
 */
#include "reports/report_general_statistic.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/control_statistic_box.h"
#include "reports/report_general_data_module.h"
#include "reports/report_platform.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace tlx {

// ---- TCrossStatisticCell / TCrossStatisticTable -----------------------------------

void TCrossStatisticCell::Calc()
{
    // Empty cells count as 0, because toInt() of an empty string gives 0. A row holding 3, empty
    // and 5 sums to 8.
    int sum = 0;
    // Players fill rows 2 to 25, so a column sum leaves out the header row and the sum row itself.
    if (TypeCrossCell == TccSumCol) {
        for (int r = 2; r <= 25; ++r)
            sum += FCrossStatisticTable->GetCrossStatisticCell(r, Col).Value.toInt();
    } else if (TypeCrossCell == TccSumRow) {
        // Columns 1 and 2 hold the ID and the name. The shot counts begin at column 3 and end at
        // 26, one before the sum column.
        for (int c = 3; c <= 26; ++c)
            sum += FCrossStatisticTable->GetCrossStatisticCell(Row, c).Value.toInt();
    } else {
        // Other cell types keep the Value they were given.
        return;
    }
    Value = QString::number(sum);
}

// Shades a count by its place between the table's smallest and largest count, so both limits must
// be final before this runs. CreateTable therefore calls CalcCells last.
void TCrossStatisticCell::PrepareCellColor()
{
    if (TypeCrossCell != TccValue || Value.isEmpty())
        return;
    // The steps are half open: 24 gives the palest shade, 25 the second, 50 the third and 75 the
    // strongest. The palest one equals the fill BuildCrossStatistics gives to empty cells.
    const int percent =
        GetPercentInRange(Value.toInt(), FCrossStatisticTable->MinValue, FCrossStatisticTable->MaxValue);
    if (percent < 25)
        ColorCell = 0xE9E7E8;
    else if (percent < 50)
        ColorCell = 0xBAB9FB;
    else if (percent < 75)
        ColorCell = 0x7171FB;
    else
        ColorCell = 0x4342FC;
}

TCrossStatisticTable::TCrossStatisticTable(const QString &APlayerNameCaption)
    : FPlayerNameCaption(APlayerNameCaption)
{
    InitCells();
}

// Row and column count from 1, as in the printed table, while the vectors count from 0: cell (1,
// 1) is FTableData[0][0]. An index outside the table raises EListError.
TCrossStatisticCell &TCrossStatisticTable::GetCrossStatisticCell(int ARow, int ACol)
{
    if (ARow < 1 || ARow > RowCount)
        throw EListError::IndexOutOfBounds(ARow);
    if (ACol < 1 || ACol > ColCount)
        throw EListError::IndexOutOfBounds(ACol);
    return *FTableData[ARow - 1][ACol - 1];
}

// Builds a blank table and gives the cells their fixed types. Later steps overwrite earlier ones
// at the edges, so the order matters. The sum cells get their type only in CreateTable.
void TCrossStatisticTable::InitCells()
{
    FTableData.clear();
    for (int r = 1; r <= RowCount; ++r) {
        std::vector<std::unique_ptr<TCrossStatisticCell>> row;
        for (int c = 1; c <= ColCount; ++c) {
            // A cell keeps a pointer back to the table, which Calc and PrepareCellColor use to
            // reach other cells and the limits. The table must therefore outlive its cells and
            // stay at its address.
            auto cell = std::make_unique<TCrossStatisticCell>(this);
            cell->TypeCrossCell = (c == 2 && r >= 2) ? TccName : TccValue;
            row.push_back(std::move(cell));
        }
        FTableData.push_back(std::move(row));
    }
    for (int c = 1; c <= ColCount; ++c) {
        TCrossStatisticCell &cell = GetCrossStatisticCell(1, c);
        cell.TypeCrossCell = TccHeader;
        if (c == 1)
            cell.Value = QStringLiteral("ID");
        else if (c == 2)
            cell.Value = FPlayerNameCaption;
        else if (c == ColCount)
            cell.TypeCrossCell = TccClear;
    }
    // Column 1 takes the player IDs from row 2 down. The last row is the sum row and has no ID, so
    // its first cell is not drawn.
    for (int r = 2; r <= RowCount; ++r) {
        TCrossStatisticCell &cell = GetCrossStatisticCell(r, 1);
        cell.TypeCrossCell = r == RowCount ? TccClear : TccID;
        cell.Value.clear();
    }
    // The corners where a sum row or sum column meets a caption or the other sum are not drawn.
    // The cell (26, 2) was typed as a name above and is changed here.
    GetCrossStatisticCell(1, 27).TypeCrossCell = TccClear;
    GetCrossStatisticCell(26, 27).TypeCrossCell = TccClear;
    GetCrossStatisticCell(26, 2).TypeCrossCell = TccClear;
}

// Players take rows and columns in the order they are added, so the caller adds them already
// sorted. Once MaxPlayers are stored, further ones are dropped silently. CreateTable has no check
// of its own and relies on this cap.
void TCrossStatisticTable::Add(int APlayerID, TTLXCommandType ACommandType, const QString &APlayerName,
                               const TArray127Integer &AShots_number_IDs)
{
    if (int(FPlayers.size()) >= MaxPlayers)
        return;
    FPlayers.push_back({APlayerID, ACommandType, APlayerName, AShots_number_IDs});
}

// Fills the table from the added players: the player at index i owns row i + 2 as shooter and
// column i + 3 as target. The player at index 0 thus has row 2 and column 3. Pairs without a count
// are skipped rather than cleared, so the cells must be as InitCells left them.
void TCrossStatisticTable::CreateTable()
{
    // The value -1 means that no count has been seen yet. Zero counts are skipped below, so the
    // limits cover real counts only and stay -1 when there are none.
    MinValue = -1;
    MaxValue = -1;
    for (int i = 0; i < int(FPlayers.size()); ++i) {
        const TCrossStatisticPlayer &p = FPlayers[i];
        GetCrossStatisticCell(i + 2, 2).Value = p.PlayerName;
        GetCrossStatisticCell(1, i + 3).Value = QString::number(p.PlayerID);
        TCrossStatisticCell &id = GetCrossStatisticCell(i + 2, 1);
        id.Value = QString::number(p.PlayerID);
        // Colours are written with red in the low byte: 0x0000FF is red and 0xFF0000 is blue. Any
        // command other than red, blue and yellow gets the green of the default case.
        switch (p.CommandType) {
        case CtRed:
            id.ColorCell = 0x0000FF;
            break;
        case CtBlue:
            id.ColorCell = 0xFF0000;
            break;
        case CtYellow:
            id.ColorCell = 0x00FFFF;
            break;
        default:
            id.ColorCell = 0x008000;
            break;
        }
        // Black text on yellow, white text on the darker team colours.
        id.FontColorCell = p.CommandType == CtYellow ? 0x000000 : 0xFFFFFF;
        // The counts are indexed by player ID, not by table position, so each ID has to be looked
        // up among the players. A player's count against their own ID is left out, which keeps the
        // diagonal empty.
        for (int j = 1; j <= MaxPlayerId; ++j) {
            if (j == p.PlayerID)
                continue;
            const int count = p.Shots_number_IDs[j - 1];
            if (count == 0)
                continue;
            // The ID is turned into a player index. With players 7, 12 and 30, ID 12 gives b = 1
            // and so column 4. Shots at an ID that is not in the table are left out of the cells,
            // the limits and the sums.
            int b = -1;
            for (int k = 0; k < int(FPlayers.size()); ++k)
                if (FPlayers[k].PlayerID == j) {
                    b = k;
                    break;
                }
            if (b < 0)
                continue;
            // The smallest count: taken while none is known or the count is
            // smaller.
            if (MinValue == -1 || MinValue > count)
                MinValue = count;
            if (MaxValue == -1 || MaxValue < count)
                MaxValue = count;
            // Row of the shooter, column of the player with ID j.
            GetCrossStatisticCell(i + 2, b + 3).Value = QString::number(count);
        }
    }
    for (int r = 2; r <= 25; ++r) {
        TCrossStatisticCell &cell = GetCrossStatisticCell(r, 27);
        cell.TypeCrossCell = TccSumRow;
        cell.Row = r;
        // Row r belongs to player number r - 1. With 3 players, row 4 gives 3 < 3 and shows its
        // sum, while row 5 gives 3 < 4 and hides it.
        cell.NotShow = PlayerCount() < r - 1;
    }
    for (int c = 3; c <= 26; ++c) {
        TCrossStatisticCell &cell = GetCrossStatisticCell(26, c);
        cell.TypeCrossCell = TccSumCol;
        cell.Col = c;
        // The same test for columns, which start one later: with 3 players, column 5 shows its sum
        // and column 6 hides it.
        cell.NotShow = PlayerCount() < c - 2;
    }
    // Runs last, because shades need the final limits and sums need the counts and the sum cells'
    // Row and Col.
    CalcCells();
}

// One pass is enough: the sums add up count cells, which are already filled, and no sum cell reads
// another sum cell.
void TCrossStatisticTable::CalcCells()
{
    for (int r = 1; r <= RowCount; ++r)
        for (int c = 1; c <= ColCount; ++c) {
            TCrossStatisticCell &cell = GetCrossStatisticCell(r, c);
            cell.PrepareCellColor();
            cell.Calc();
        }
}

// ---- TReportSettings ----------------------------------------------------------------

namespace {

// Ties a nomination to its key in object, field and file names, its default caption and the
// language fields for its texts. The member pointers let one loop read the texts from whichever
// language is active.
struct TNominationTexts
{
    TTLXStatisticPlayerType Type;
    const char *Name;
    const char *Caption;
    QString TCustomLang::*LangCaption;
    QString TCustomLang::*LangDesc;
};

// Looked up with the enum value as index, so the rows must stand in enum order. The Name strings
// are part of dataset field names, template object names and picture file names, so changing one
// means changing those too.
const TNominationTexts NominationTexts[StatisticPlayerTypeCount] = {
    {SptProfessional, "Professional", "Профессионал", &TCustomLang::Reports_StatisticPlayerType_Professional,
     &TCustomLang::Reports_StatisticPlayerType_Professional_Desc},
    {SptNeudergimiy, "Neudergimiy", "Неудержимый", &TCustomLang::Reports_StatisticPlayerType_Neudergimiy,
     &TCustomLang::Reports_StatisticPlayerType_Neudergimiy_Desc},
    {SptDominator, "Dominator", "Доминатор", &TCustomLang::Reports_StatisticPlayerType_Dominator,
     &TCustomLang::Reports_StatisticPlayerType_Dominator_Desc},
    {SptDeactivator, "Deactivator", "Деактиватор", &TCustomLang::Reports_StatisticPlayerType_Deactivator,
     &TCustomLang::Reports_StatisticPlayerType_Deactivator_Desc},
    {SptSnaiper, "Snaiper", "Снайпер", &TCustomLang::Reports_StatisticPlayerType_Snaiper,
     &TCustomLang::Reports_StatisticPlayerType_Snaiper_Desc},
    {SptHturmovik, "Hturmovik", "Штурмовик", &TCustomLang::Reports_StatisticPlayerType_Hturmovik,
     &TCustomLang::Reports_StatisticPlayerType_Hturmovik_Desc},
    {SptKombo, "Kombo", "Комбо", &TCustomLang::Reports_StatisticPlayerType_Kombo,
     &TCustomLang::Reports_StatisticPlayerType_Kombo_Desc},
    {SptBistrij, "Bistrij", "Быстрый", &TCustomLang::Reports_StatisticPlayerType_Bistrij,
     &TCustomLang::Reports_StatisticPlayerType_Bistrij_Desc},
    {SptNeujazvimiy, "Neujazvimiy", "Неуязвимый", &TCustomLang::Reports_StatisticPlayerType_Neujazvimiy,
     &TCustomLang::Reports_StatisticPlayerType_Neujazvimiy_Desc},
    {SptEconomist, "Economist", "Экономный", &TCustomLang::Reports_StatisticPlayerType_Economist,
     &TCustomLang::Reports_StatisticPlayerType_Economist_Desc},
};

QString upper(const QString &AText) { return AText.toUpper(); }

} // namespace

// No range check here, unlike in the two functions below: the caller must pass a valid type. The
// callers in this code loop from 0 to StatisticPlayerTypeCount - 1.
QString StatisticPlayerTypeName(TTLXStatisticPlayerType AType)
{
    return QString::fromLatin1(NominationTexts[AType].Name);
}

// Gives an empty string for a type outside the table instead of reading past it.
QString StatisticPlayerTypeCaption(TTLXStatisticPlayerType AType, const TCustomLang &ALang)
{
    if (AType < 0 || AType >= StatisticPlayerTypeCount)
        return QString();
    return ALang.*NominationTexts[AType].LangCaption;
}

QString StatisticPlayerTypeDescription(TTLXStatisticPlayerType AType, const TCustomLang &ALang)
{
    if (AType < 0 || AType >= StatisticPlayerTypeCount)
        return QString();
    return ALang.*NominationTexts[AType].LangDesc;
}

// Sets built-in texts that need no language object. The company data, the rank descriptions and
// the caption of the cross table's name column are not touched here. LoadSettings fills those.
void TReportSettings::SetDefaults()
{
    CommandRedLabel = QStringLiteral("Команда красных");
    CommandBlueLabel = QStringLiteral("Команда синих");
    CommandYellowLabel = QStringLiteral("Команда желтых");
    CommandGreenLabel = QStringLiteral("Команда зеленых");
    StatistigGameFromData = QStringLiteral("Статистика игры от");
    StatisticLabelScores = QStringLiteral("очков");
    StatisticTypeName1 = QStringLiteral("Командная");
    StatisticTypeCaption1 = QStringLiteral("Статистика");
    StatisticTypeName2 = QStringLiteral("Достижения");
    StatisticTypeCaption2 = QStringLiteral("Игроков");
    StatisticTypeName3 = QStringLiteral("Статистика");
    StatisticTypeCaption3 = QStringLiteral("Игры");
    StatisticCrossStatistics1.clear();
    StatisticCrossStatistics2.clear();
    // The captions are UTF-8 literals with Cyrillic letters, hence fromUtf8, while the ASCII keys
    // go through fromLatin1. Descriptions have no default and are set empty.
    for (const TNominationTexts &n : NominationTexts)
        SetStatisticPlayerType(n.Type, QString::fromUtf8(n.Caption), QString());
    TableColumnID = QStringLiteral("ID");
    TableColumnPlayerName = QStringLiteral("Имя игрока");
    TableColumnScore = QStringLiteral("Очки");
    TableColumnShots = QStringLiteral("Выстрелы");
    TableColumnHits = QStringLiteral("Нанес урон");
    TableColumnFrags = QStringLiteral("Фраги");
    TableColumnAccuracy = QStringLiteral("Точность, %");
    TableColumnCaptures = QStringLiteral("Захваты");
    TableColumnHitTaken = QStringLiteral("Получил урон");
    TableColumnDeaths = QStringLiteral("Смерти");
}

// Copies the texts of the active language and the company data of the profile. PreparePrint calls
// this before the thread starts, so the preparation works on this copy and a language switch
// during it does not mix the texts.
void TReportSettings::LoadSettings()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    CommandRedLabel = lang->Reports_CommandRedLabel;
    CommandBlueLabel = lang->Reports_CommandBlueLabel;
    CommandYellowLabel = lang->Reports_CommandYellowLabel;
    CommandGreenLabel = lang->Reports_CommandGreenLabel;
    StatistigGameFromData = lang->Reports_StatistigGameFromData;
    StatisticLabelScores = lang->Reports_StatisticLabelScores;
    StatisticTypeName1 = lang->Reports_StatisticTypeName1;
    StatisticTypeCaption1 = lang->Reports_StatisticTypeCaption1;
    StatisticTypeName2 = lang->Reports_StatisticTypeName2;
    StatisticTypeCaption2 = lang->Reports_StatisticTypeCaption2;
    StatisticTypeName3 = lang->Reports_StatisticTypeName3;
    StatisticTypeCaption3 = lang->Reports_StatisticTypeCaption3;
    StatisticCrossStatistics1 = lang->Reports_StatisticCrossStatistics1;
    StatisticCrossStatistics2 = lang->Reports_StatisticCrossStatistics2;
    for (const TNominationTexts &n : NominationTexts)
        SetStatisticPlayerType(n.Type, lang->*n.LangCaption, lang->*n.LangDesc);
    TableColumnID = lang->Reports_HeaderID;
    TableColumnPlayerName = lang->Reports_HeaderPlayerName;
    TableColumnScore = lang->Reports_HeaderScore;
    TableColumnShots = lang->Reports_HeaderShots;
    TableColumnHits = lang->Reports_HeaderHits;
    TableColumnFrags = lang->Reports_HeaderFrags;
    TableColumnAccuracy = lang->Reports_HeaderAccuracy;
    TableColumnCaptures = lang->Reports_HeaderCaptures;
    TableColumnHitTaken = lang->Reports_HeaderHitTaken;
    TableColumnDeaths = lang->Reports_HeaderDeaths;
    CrossPlayerNameCaption = lang->Config_ColPlayerName;
    RankValueTypeDescription = lang->RankValueTypeDescription;
    RankSportTypeDescription = lang->RankSportTypeDescription;

    // The logo settings are file names, not pictures. FillGeneralDataset turns them into picture
    // bytes.
    const TProfileSettingManager *profile = GetProfileSettingManager();
    CompanyName = profile->StatisticCompanyName();
    CompanySite = profile->StatisticCompanySite();
    CompanyPhone = profile->StatisticCompanyPhone();
    CompanyLogo_Header = profile->StatisticCompanyLogo_Header();
    CompanyLogo_Bottom = profile->StatisticCompanyLogo_Bottom();
}

// ---- TfrmReportGeneralStatistic -----------------------------------------------------

TfrmReportGeneralStatistic::TfrmReportGeneralStatistic()
    : FReportSettings(std::make_unique<TReportSettings>())
{
    // The resources are numbered from 1 and the array from 0: TemplateCommandBlock_Logo1 goes to
    // index 0.
    for (int i = 0; i < 4; ++i)
        TemplateCommandBlock_Logo[i].loadFromData(
            ReportResourcePicture(QStringLiteral("TemplateCommandBlock_Logo%1").arg(i + 1)), "PNG");
    TemplateCup.loadFromData(ReportResourcePicture(QStringLiteral("TemplateCup")), "PNG");
    TemplateBaseDestroy.loadFromData(ReportResourcePicture(QStringLiteral("TemplateBaseDestroy")), "PNG");
    // The datasets are members bound by address, so they have to live as long as the report uses
    // them.
    frxReport1.BindDataset(&ADODataSet1);
    frxReport1.BindDataset(&dbsADOGeneral);
    for (TReportDataset &d : dbsCommandList) {
        d.AddStringField(QStringLiteral("ID"), 10);
        d.AddStringField(QStringLiteral("Name"), 50);
        d.AddStringField(QStringLiteral("Score"));
        frxReport1.BindDataset(&d);
    }
}

TfrmReportGeneralStatistic::~TfrmReportGeneralStatistic() = default;

QString TfrmReportGeneralStatistic::ReportFileName()
{
    return GetExeDir() + QStringLiteral("Reports/ReportGeneralStatistic.fr3");
}

// Called between the long steps. When a stop is requested it leaves Initialize by an exception, so
// no later step runs. Without a Terminated callback the preparation cannot be interrupted here.
void TfrmReportGeneralStatistic::checkTerminated()
{
    if (Terminated && Terminated())
        throw EReportError(QStringLiteral("Report preparation interrupted"));
}

// Runs the whole preparation on the calling thread, which is the worker in this code. Settings
// must be loaded before, since the cross table takes its caption from them. The template must be
// loaded before the fill steps, because they look up, clone and create objects in it, and the
// pages are made last from the filled datasets.
void TfrmReportGeneralStatistic::Initialize(TTLXStatisticBox &AStatisticBox)
{
    FStatisticBox = &AStatisticBox;
    frxReport1.Clear();
    // The report engine gets its own copy of the callback. The thread's destructor therefore has
    // to clear it in both places.
    frxReport1.Terminated = Terminated;
    // A new table per preparation, so no players or counts of an earlier one remain.
    FCrossStatisticTable = std::make_unique<TCrossStatisticTable>(FReportSettings->CrossPlayerNameCaption);
    frxReport1.LoadFromFile(ReportFileName());
    checkTerminated();
    FillGeneralDataset();
    checkTerminated();
    FillPlayersDataset();
    checkTerminated();
    frxReport1.PrepareReport();
}

void TfrmReportGeneralStatistic::ShowPrint()
{
    ReportShowPreview(frxReport1.PreparedPages(), QStringLiteral("ReportGeneralStatistic.fr3"));
}

// The label is in upper case, as the other headings are. A command without a team gives the fixed
// text "None".
QString TfrmReportGeneralStatistic::GetCommandLabel(TTLXCommandType ACommand) const
{
    switch (ACommand) {
    case CtRed:
        return upper(FReportSettings->CommandRedLabel);
    case CtBlue:
        return upper(FReportSettings->CommandBlueLabel);
    case CtYellow:
        return upper(FReportSettings->CommandYellowLabel);
    case CtGreen:
        return upper(FReportSettings->CommandGreenLabel);
    default:
        return QStringLiteral("None");
    }
}

// Declares the fields, then writes the single row that the page headings, captions and nominations
// are read from. It also lays out the team blocks and the cross table. The field names are used by
// the template and must match it.
void TfrmReportGeneralStatistic::FillGeneralDataset()
{
    const TReportSettings &s = *FReportSettings;
    // The built-in logos come straight from the resources: nothing is
    // written into the operator's "Images" folder.
    imgCompanyLogo_Header =
        CompanyLogoPicture(s.CompanyLogo_Header, QStringLiteral("image_company_logo_default_header"), true);
    imgCompanyLogo_Bottom =
        CompanyLogoPicture(s.CompanyLogo_Bottom, QStringLiteral("image_company_logo_default_bottom"), true);

    TReportDataset &g = dbsADOGeneral;
    g.Clear();
    g.AddStringField(QStringLiteral("AllPage_DateStatisticLabel"), 100);
    g.AddStringField(QStringLiteral("AllPage_CompanyName"), 100);
    g.AddStringField(QStringLiteral("AllPage_CompanyContact1"), 100);
    g.AddStringField(QStringLiteral("AllPage_CompanyContact2"), 100);
    g.AddBlobField(QStringLiteral("AllPage_CompanyLogo"));
    g.AddBlobField(QStringLiteral("imgCompanyLogoBottom"));
    g.AddStringField(QStringLiteral("Page1_CrossStatistics1"), 20);
    g.AddStringField(QStringLiteral("Page1_CrossStatistics2"), 20);
    g.AddStringField(QStringLiteral("Page2_CommandStatistic1"), 255);
    g.AddStringField(QStringLiteral("Page2_CommandStatistic2"), 255);
    g.AddStringField(QStringLiteral("Page3_CommandStatistic1"), 255);
    g.AddStringField(QStringLiteral("Page3_CommandStatistic2"), 255);
    // Three fields per nomination, with the table's key in the middle, for example
    // Page2_Snaiper_Name, Page2_Snaiper_Desc and Page2_Snaiper_Caption.
    for (int t = 0; t < StatisticPlayerTypeCount; ++t) {
        const QString n = StatisticPlayerTypeName(TTLXStatisticPlayerType(t));
        g.AddStringField(QStringLiteral("Page2_%1_Name").arg(n), 50);
        g.AddStringField(QStringLiteral("Page2_%1_Desc").arg(n), 50);
        // Three holders of 16 characters on three lines need 52.
        g.AddStringField(QStringLiteral("Page2_%1_Caption").arg(n), 100);
    }
    g.AddStringField(QStringLiteral("Rank_Type_Description"), 150);
    const QStringList headers{QStringLiteral("Header_PlayerID_Caption"), QStringLiteral("Header_PlayerName_Caption"),
                              QStringLiteral("Header_Score_Caption"),    QStringLiteral("Header_Shots_Caption"),
                              QStringLiteral("Header_Hits_Caption"),     QStringLiteral("Header_Frags_Caption"),
                              QStringLiteral("Header_Accuracy_Caption"), QStringLiteral("Header_Captures_Caption"),
                              QStringLiteral("Header_HitTaken_Caption"), QStringLiteral("Header_Deaths_Caption")};
    for (const QString &h : headers)
        g.AddStringField(h, h == QStringLiteral("Header_Accuracy_Caption") ? 20 : 50);
    g.AddStringField(QStringLiteral("Page3_Column10_Vistrelov"), 10);

    // The values below go into this row, so it is added after the last field and before the first
    // value.
    g.Append();
    g.SetBlob(QStringLiteral("AllPage_CompanyLogo"), imgCompanyLogo_Header);
    g.SetBlob(QStringLiteral("imgCompanyLogoBottom"), imgCompanyLogo_Bottom);
    g.SetString(QStringLiteral("AllPage_DateStatisticLabel"),
                upper(s.StatistigGameFromData) + u' '
                    + QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    g.SetString(QStringLiteral("AllPage_CompanyName"), QStringLiteral("  ") + s.CompanyName);
    g.SetString(QStringLiteral("AllPage_CompanyContact1"), upper(s.CompanySite));
    g.SetString(QStringLiteral("AllPage_CompanyContact2"), upper(s.CompanyPhone));
    g.SetString(QStringLiteral("Page1_CrossStatistics1"), upper(u' ' + s.StatisticCrossStatistics1 + u' '));
    g.SetString(QStringLiteral("Page1_CrossStatistics2"), upper(s.StatisticCrossStatistics2));
    g.SetString(QStringLiteral("Page2_CommandStatistic1"), upper(u' ' + s.StatisticTypeName2 + u' '));
    g.SetString(QStringLiteral("Page2_CommandStatistic2"), upper(s.StatisticTypeCaption2));
    g.SetString(QStringLiteral("Page3_CommandStatistic1"), upper(u' ' + s.StatisticTypeName3 + u' '));
    g.SetString(QStringLiteral("Page3_CommandStatistic2"), upper(s.StatisticTypeCaption3));

    // The stop request is checked again around the layout steps, so an abandoned preparation ends
    // without finishing them.
    BuildCommandBlocks();
    checkTerminated();
    LoadNominationPictures();
    BuildCrossStatistics();
    checkTerminated();

    // The holders under the categories lock, their names after it under the
    // players lock: the categories lock is never held with another.
    std::array<QList<int>, StatisticPlayerTypeCount> holders;
    {
        // The ID lists are copied out here, so the loop below works without the categories lock.
        TStatisticCategoriesLocker lock(*FStatisticBox);
        for (int t = 0; t < StatisticPlayerTypeCount; ++t)
            holders[t] = FStatisticBox->GetPlayerRankByPlayers(TTLXStatisticPlayerType(t)).Items();
    }
    for (int t = 0; t < StatisticPlayerTypeCount; ++t) {
        const auto type = TTLXStatisticPlayerType(t);
        const QString n = StatisticPlayerTypeName(type);
        QStringList names;
        {
            // Taken anew for each nomination and released before the dataset is written, so other
            // users of the statistics wait only briefly.
            TStatisticPlayersLocker lock(*FStatisticBox);
            for (int id : holders[t])
                if (id >= 1 && id <= StatisticPlayerCount)
                    names << upper(FStatisticBox->GetPlayerStatisticParam(id, pspPlayerName).AsString());
        }
        g.SetString(QStringLiteral("Page2_%1_Name").arg(n), upper(s.GetStatisticPlayerTypeCaption(type)));
        g.SetString(QStringLiteral("Page2_%1_Desc").arg(n), s.GetStatisticPlayerTypeDesc(type));
        // Several holders share a nomination, one name per line. Without a holder a dash is
        // printed.
        g.SetString(QStringLiteral("Page2_%1_Caption").arg(n),
                    names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral("\r\n")));
    }
    g.SetString(QStringLiteral("Rank_Type_Description"),
                FTLXRankCalcType == rctValue ? s.RankValueTypeDescription : s.RankSportTypeDescription);
    // Runs parallel to the headers list above: the loop pairs both by index, so a column added to
    // one must be added at the same place in the other.
    const QStringList captions{s.TableColumnID,       s.TableColumnPlayerName, s.TableColumnScore,
                               s.TableColumnShots,    s.TableColumnHits,       s.TableColumnFrags,
                               s.TableColumnAccuracy, s.TableColumnCaptures,   s.TableColumnHitTaken,
                               s.TableColumnDeaths};
    for (int i = 0; i < headers.size(); ++i)
        g.SetString(headers[i], upper(captions[i]));

    // A page that the template does not have is skipped.
    for (const QString &name : {QStringLiteral("Page2"), QStringLiteral("Page1")})
        if (TReportPage *page = frxReport1.FindPage(name))
            page->Visible = true;
}

// Writes one row per player in use, ordered by place, as the source of the players table.
void TfrmReportGeneralStatistic::FillPlayersDataset()
{
    TReportDataset &d = ADODataSet1;
    d.Clear();
    d.AddIntegerField(QStringLiteral("iIndex"));
    d.AddIntegerField(QStringLiteral("PlayerID"));
    d.AddIntegerField(QStringLiteral("CommandID"));
    d.AddStringField(QStringLiteral("PlayerName"), 50);
    for (const char *f : {"Points", "Shots", "Hits", "Frags", "Accur", "Captures", "HitsTaken", "Death"})
        d.AddIntegerField(QString::fromLatin1(f));

    // Held to the end of the method, because the list holds pointers into the statistic box and
    // the values are read through them.
    TStatisticPlayersLocker lock(*FStatisticBox);
    std::vector<TTLXPlayerStatisticParamList *> players;
    for (int id = 1; id <= StatisticPlayerCount; ++id)
        if (FStatisticBox->GetPlayerStatisticParam(id, pspUsed).AsBoolean())
            players.push_back(&FStatisticBox->GetPlayerStatisticParamList(id));
    // The sort is stable, so players with an equal place stay in the order of their IDs and
    // repeated reports list them alike.
    std::stable_sort(players.begin(), players.end(), [](auto *a, auto *b) { return a->Int(pspPlace) < b->Int(pspPlace); });
    int index = 0;
    for (TTLXPlayerStatisticParamList *p : players) {
        d.Append();
        // A running number from 1 that keeps counting through equal places: places 1, 1, 3 give 1,
        // 2, 3.
        d.SetInteger(QStringLiteral("iIndex"), ++index);
        d.SetInteger(QStringLiteral("PlayerID"), p->Int(pspPlayerID));
        d.SetInteger(QStringLiteral("CommandID"), p->Int(pspCommand));
        d.SetString(QStringLiteral("PlayerName"), p->GetPlayerStatisticParam(pspPlayerName).AsString());
        d.SetInteger(QStringLiteral("Points"), p->Int(pspScore));
        d.SetInteger(QStringLiteral("Shots"), p->Int(pspVistrelovNumber));
        d.SetInteger(QStringLiteral("Hits"), p->Int(pspNanesYrona));
        d.SetInteger(QStringLiteral("Frags"), p->Int(pspFragov));
        d.SetInteger(QStringLiteral("Accur"), p->Int(pspAccuracy));
        // One column for three kinds of captures and base hits: 2, 1 and 3 print as 6.
        d.SetInteger(QStringLiteral("Captures"),
                     p->Int(pspZahvatovKT) + p->Int(pspDravikAll_SymmaPopad) + p->Int(pspPopadanijBase));
        d.SetInteger(QStringLiteral("HitsTaken"), p->Int(pspPolucheniyUron));
        d.SetInteger(QStringLiteral("Death"), p->Int(pspPorageniy));
    }
}

// Draws one block per team in use by cloning the template block and shifting the copies to the
// right. The team values are copied first, so the cloning runs without a lock on the statistics.
void TfrmReportGeneralStatistic::BuildCommandBlocks()
{
    static const char *const templates[] = {
        "TemplateBlockCommand_ShapeRect", "TemplateBlockCommand_Logo",      "TemplateBlockCommand_Name",
        "TemplateBlockCommand_Points",    "CommandCupPicture",              "CommandCupPoints",
        "ComandCountBaseDestoyPicture",   "CommandBaseDestroyPoint",        "TemplateBlockCommand_LineCenter",
        "TemplateBlockCommand_LineRight", "TemplateBlockCommand_Effec",     "TemplateBlockCommand_Accur",
        "TemplateBlockCommand_ScoresKT"};
    // Name prefixes of the clones, in the order of the templates above. There are ten for thirteen
    // templates: the last three are not cloned, only hidden at the end, so clone must not be
    // called with an index above 9.
    static const char *const masks[] = {"Command_ShapeRect_",   "Command_Logo_",
                                        "Command_Name_",        "Command_Points_",
                                        "Command_Cup_Picture_", "Command_Cup_Points_",
                                        "Comand_Count_Base_Destoy_Picture_", "Command_Base_Destroy_Point_",
                                        "Command_LineCenter_",  "Command_LineRight_"};
    std::array<TReportObject *, 13> t{};
    for (int i = 0; i < 13; ++i)
        t[i] = &frxReport1.ObjectByName(QString::fromLatin1(templates[i]));

    struct TTeam
    {
        TTLXCommandType Command;
        int Score, Cups, Bases;
    };
    std::vector<TTeam> teams;
    {
        // General, then teams: the store's lock order.
        TStatisticGeneralLocker general(*FStatisticBox);
        TStatisticCommandsLocker commands(*FStatisticBox);
        for (TTLXCommandStatisticParamList *team : FStatisticBox->GeneralCommandsStatistic())
            if (team->GetCommandStatisticParam(cspUsed).AsBoolean())
                teams.push_back({team->CommandType(), team->Int(cspTotalScore), team->Int(cspKTKelmo_CountWinTeam),
                                 team->Int(cspCountDestroyBase)});
    }

    // The template's left margin is repeated on both sides of a block. With a left edge of 10 and
    // a width of 170 the step is 190, so the blocks begin at 10, 200 and 390.
    const qreal left = t[0]->Box.left();
    const qreal step = t[0]->Box.width() + 2 * left;
    for (int i = 0; i < int(teams.size()); ++i) {
        const TTeam &team = teams[i];
        const qreal dx = i * step;
        // Clones are named by prefix and team index, for example Command_Name_0, which keeps the
        // names distinct between teams.
        auto clone = [&](int ATemplate) -> TReportObject & {
            return frxReport1.CloneObject(*t[ATemplate], QString::fromLatin1(masks[ATemplate]) + QString::number(i),
                                          dx);
        };
        // Values are printed as they are. With expressions off, brackets in a label are not
        // evaluated.
        auto literal = [](TReportObject &AObject, const QString &AText) {
            AObject.Text = AText;
            AObject.AllowExpressions = false;
        };
        // The dataset field is cleared so that the picture set here is the one the object refers
        // to.
        auto picture = [](TReportObject &AObject, const QImage &AImage) {
            AObject.Picture = AImage;
            AObject.PictureField.clear();
        };
        const QColor colour = ReportColor(CommandTypeToColor(team.Command));
        clone(0).FrameColor = colour;
        // The logo goes by position in the list, not by colour. There are four logos, so a fifth
        // team takes the first one again.
        picture(clone(1), TemplateCommandBlock_Logo[i < 4 ? i : 0]);
        literal(clone(2), GetCommandLabel(team.Command));
        literal(clone(3), QString::number(team.Score));
        picture(clone(4), TemplateCup);
        literal(clone(5), QString::number(team.Cups));
        picture(clone(6), TemplateBaseDestroy);
        literal(clone(7), QString::number(team.Bases));
        clone(8).FrameColor = colour;
        clone(9).FrameColor = QColor(128, 128, 128);
    }
    // The originals are hidden only after the cloning. The first team's clone has a shift of 0 and
    // lies exactly over them, so both would print if they stayed visible.
    for (TReportObject *o : t)
        o->Visible = false;
}

// Lets a file such as Images/Statistics/imgSnaiper.png in the program folder replace a
// nomination's picture. If the object or the file is missing, or the file does not load, the
// template's picture stays.
void TfrmReportGeneralStatistic::LoadNominationPictures()
{
    for (int t = 0; t < StatisticPlayerTypeCount; ++t) {
        const QString n = StatisticPlayerTypeName(TTLXStatisticPlayerType(t));
        TReportObject *o = frxReport1.FindObject(QStringLiteral("Page2_img") + n);
        const QString path = GetExeDir() + QStringLiteral("Images/Statistics/img") + n + QStringLiteral(".png");
        QImage image;
        if (o && QFileInfo(path).isFile() && image.load(path)) {
            o->Picture = image;
            o->PictureField.clear();
        }
    }
}

// Draws the who-shot-whom table: collects the players in order of place, lets the table work out
// counts, sums and shades, then creates a rectangle and a text for each cell.
void TfrmReportGeneralStatistic::BuildCrossStatistics()
{
    {
        // The lock covers the reading and the calculation. The drawing below uses the finished
        // table alone and needs no lock.
        TStatisticPlayersLocker lock(*FStatisticBox);
        std::vector<TTLXPlayerStatisticParamList *> players;
        for (int id = 1; id <= StatisticPlayerCount; ++id)
            if (FStatisticBox->GetPlayerStatisticParam(id, pspUsed).AsBoolean())
                players.push_back(&FStatisticBox->GetPlayerStatisticParamList(id));
        // Without players the method ends here, and the diagram area stays as the template has it.
        if (players.empty())
            return;
        std::stable_sort(players.begin(), players.end(),
                         [](auto *a, auto *b) { return a->Int(pspPlace) < b->Int(pspPlace); });
        for (TTLXPlayerStatisticParamList *p : players) {
            // Shots by target ID, stored one lower because IDs start at 1: the count for ID 5 is
            // in shots[4].
            TArray127Integer shots{};
            for (int n = 1; n <= MaxPlayerId; ++n)
                shots[n - 1] = p->GetShotsNumberInPlayer(n).AsInteger();
            FCrossStatisticTable->Add(p->Int(pspPlayerID), p->GetPlayerStatisticParam(pspCommand).AsCommandType(),
                                      p->GetPlayerStatisticParam(pspPlayerName).AsString(), shots);
        }
        FCrossStatisticTable->CreateTable();
    }

    TReportObject &workspace = frxReport1.ObjectByName(QStringLiteral("sphWorkspaceDiagram"));
    const qreal x0 = workspace.Box.left();
    const qreal y0 = workspace.Box.top();
    const qreal height = workspace.Box.height();
    workspace.Visible = true;
    // The height is shared among the rows, less a gap of 2. With 26 rows and a height of 520, h is
    // 18 and a row with its gap takes 20, which fills the area exactly.
    const qreal h = height / TCrossStatisticTable::RowCount - 2;
    // A cell is 1.75 times as wide as high: 18 gives 9 + 18 + 4.5 = 31.5.
    const qreal w = h / 2 + h + h / 4;
    qreal y = y0;
    for (int r = 1; r <= TCrossStatisticTable::RowCount; ++r) {
        qreal x = x0;
        for (int c = 1; c <= TCrossStatisticTable::ColCount; ++c) {
            const TCrossStatisticCell &cell = FCrossStatisticTable->GetCrossStatisticCell(r, c);
            TReportObject &shape = frxReport1.CreateObject(
                TReportObjectKind::Rect, QString::asprintf("CrossStatistic_Cell_Row%d_Col%d", r, c), workspace);
            // The name column is wider to hold player names: with w at 31.5 it is 114.5.
            const qreal width = c == 2 ? 3 * w + 20 : w;
            // The rectangle is inset by 1 at the left and top, while x moves on by the full width
            // plus the gap of 2.
            shape.Box = QRectF(x + 1, y + 1, width - 1, h - 1);
            x += width + 2;
            TReportObject &text = frxReport1.CreateObject(
                TReportObjectKind::Memo, QString::asprintf("CrossStatistic_CellValue_Row%d_Col%d", r, c), workspace);
            // The text box starts at the same corner and is 1 larger in both directions.
            text.Box = QRectF(shape.Box.topLeft(), shape.Box.size() + QSizeF(1, 1));
            text.HAlign = c == 2 ? Qt::AlignLeft : Qt::AlignHCenter;
            text.VAlign = Qt::AlignVCenter;
            text.WordWrap = false;
            text.Text = cell.Value;
            // Player names are free text, so they must not be evaluated as expressions.
            text.AllowExpressions = false;

            quint32 fill = 0xFFFFFF;
            quint32 fontColor = 0x000000;
            bool bold = true;
            qreal size = 10;
            // Fill, font and visibility follow from the cell type. A type without its own settings
            // keeps white with bold black text of size 10.
            switch (cell.TypeCrossCell) {
            case TccHeader:
                fill = 0xD8D2D2;
                break;
            case TccID:
                // Rows beyond the number of players have no ID and get the neutral grey instead of
                // a team colour.
                fill = cell.Value.isEmpty() ? 0xE9E7E8 : cell.ColorCell;
                fontColor = cell.Value.isEmpty() ? 0x000000 : cell.FontColorCell;
                break;
            case TccName:
                fill = 0xE9E7E8;
                bold = false;
                size = 8;
                break;
            case TccValue:
                // An empty cell was skipped by PrepareCellColor, so its own colour is not used.
                fill = cell.Value.isEmpty() ? 0xE9E7E8 : cell.ColorCell;
                break;
            case TccSumRow:
            case TccSumCol:
                fill = 0x474546;
                fontColor = 0xFFFFFF;
                // The sum of a row or column without a player is "0". Its text is removed, but the
                // dark cell is still drawn, so the frame of the table stays complete.
                if (cell.NotShow)
                    text.Text.clear();
                break;
            case TccClear:
                shape.Visible = false;
                text.Visible = false;
                break;
            case TccNone:
                break;
            }
            shape.FillColor = ReportColor(fill);
            text.FillColor = ReportColor(fill);
            text.FontColor = ReportColor(fontColor);
            text.Font.Family = QStringLiteral("Gotham Pro");
            text.Font.Bold = bold;
            text.Font.Size = size;
        }
        y += h + 2;
    }
}

// ---- TPrepareReportThread -------------------------------------------------------------

TPrepareReportThread::TPrepareReportThread(TfrmReportGeneralStatistic &AReport, TTLXStatisticBox &AStatisticBox,
                                           TPrintReportGeneralStatistic *AEntry, int AGeneration)
    : FReportGeneralStatistic(AReport), FStatisticBox(AStatisticBox), FPrintReportGeneralStatistic(AEntry),
      FGeneration(AGeneration)
{
    // The callback captures this thread object. Initialize passes it on to the report engine, so a
    // stop request reaches both.
    FReportGeneralStatistic.Terminated = [this] { return Terminated(); };
}

TPrepareReportThread::~TPrepareReportThread()
{
    // The thread has to end first, since it may still be calling the callbacks that are cleared
    // next. They point to this object, and the report lives on after it.
    Finish();
    FReportGeneralStatistic.Terminated = nullptr;
    FReportGeneralStatistic.Report().Terminated = nullptr;
}

// Empty also means not finished yet, so the text says something about success only once the
// preparation is done.
QString TPrepareReportThread::Failure() const
{
    // Read by the owner after the end was posted (or after Finish).
    return FDone.load() ? FFailure : QString();
}

// Pausing comes first, so that the loop rests after this pass. If it runs again, FDone ends the
// call before a second preparation starts.
void TPrepareReportThread::DoExecute()
{
    // One preparation: the loop waits paused afterwards until Finish.
    Pause();
    if (FDone.load())
        return;
    // Exceptions must not leave the thread, so they are turned into text that PrepareDone shows on
    // the owner's side.
    try {
        FReportGeneralStatistic.Initialize(FStatisticBox);
    } catch (const Exception &e) {
        FFailure = e.Message();
    } catch (const std::exception &e) {
        FFailure = QString::fromLocal8Bit(e.what());
    }
    // Set after FFailure is written: Failure() reads the text only when this atomic flag is true,
    // so it does not see a half-written string.
    FDone = true;
    // A stopped preparation posts no end, since its owner is no longer waiting for the result.
    if (Terminated())
        return;
    // Copied to locals so that the queued call does not touch this thread object, which may
    // already be gone when the call is delivered. Qt drops the call if the entry itself is
    // destroyed first.
    TPrintReportGeneralStatistic *entry = FPrintReportGeneralStatistic;
    const int generation = FGeneration;
    QMetaObject::invokeMethod(entry, [entry, generation] { entry->PrepareDone(generation); }, Qt::QueuedConnection);
}

// ---- TPrintReportGeneralStatistic -----------------------------------------------------

TPrintReportGeneralStatistic::TPrintReportGeneralStatistic() = default;

// The worker uses the report by reference, so it is stopped before the report is freed.
TPrintReportGeneralStatistic::~TPrintReportGeneralStatistic()
{
    StopPreparation();
    FReportGeneralStatistic.reset();
}

// Ends a running preparation and waits for nothing more from it. It may also be called when no
// thread exists.
void TPrintReportGeneralStatistic::StopPreparation()
{
    // Raised before the thread is stopped, so an end that is already queued is recognised as old.
    // If the pass had number 3, its PrepareDone(3) now meets 4 and returns.
    ++FGeneration;
    if (FPrepareReportThread) {
        FPrepareReportThread->Terminate();
        FPrepareReportThread->Finish();
        FPrepareReportThread.reset();
    }
    FEnded = true;
}

// Starts a new preparation and drops the previous one with its report. If the template file is
// missing or no statistic box is given, no report is created and ShowPrint does nothing.
void TPrintReportGeneralStatistic::PreparePrint(TTLXStatisticBox *AStatisticBox)
{
    // The thread first: the report it prepares goes only after it ended.
    StopPreparation();
    FReportGeneralStatistic.reset();
    FPrepared = false;
    FStatisticBox = AStatisticBox;
    const QString path = TfrmReportGeneralStatistic::ReportFileName();
    if (!QFileInfo(path).isFile()) {
        ReportShowPlainMessage(QStringLiteral("Not found report file \"") + path + u'"');
        return;
    }
    if (!AStatisticBox)
        return;
    FReportGeneralStatistic = std::make_unique<TfrmReportGeneralStatistic>();
    // Has to be done before the thread starts, because the worker reads these settings without a
    // lock.
    FReportGeneralStatistic->ReportSettings().LoadSettings();
    FEnded = false;
    // Fired before the thread exists, so the begin event comes ahead of the end event.
    if (OnBeginPrepareReport)
        OnBeginPrepareReport(this);
    // Takes the generation that StopPreparation has just raised, which marks the result of this
    // pass as current.
    FPrepareReportThread = std::make_unique<TPrepareReportThread>(*FReportGeneralStatistic, *AStatisticBox, this,
                                                                   FGeneration);
    FPrepareReportThread->Start();
    // Follows Start because QThread::setPriority has no effect on a thread that is not running.
    // The low priority leaves the processor to the rest of the program.
    FPrepareReportThread->setPriority(QThread::LowPriority);
}

// Receives the queued end of a preparation. A call from an earlier pass, or one that arrives after
// the thread was removed, is ignored.
void TPrintReportGeneralStatistic::PrepareDone(int AGeneration)
{
    if (AGeneration != FGeneration || !FPrepareReportThread)
        return;
    // The post is made shortly before DoExecute returns, so the thread is ended here before its
    // result is read.
    FPrepareReportThread->Finish();
    const QString failure = FPrepareReportThread->Failure();
    // Both flags are set before the end event, so a handler that calls ShowPrint passes its check.
    // After a failure FPrepared is false and the preview stays closed.
    FPrepared = failure.isEmpty();
    FEnded = true;
    if (OnEndPrepareReport)
        OnEndPrepareReport(FPrepareReportThread.get());
    // Shown after the end event, so that a handler can first close what it opened at the
    // beginning. The text is a copy and does not depend on the thread object.
    if (!failure.isEmpty())
        ReportShowError(failure);
}

// Does nothing until a preparation has ended without a failure, so it may be called at any stage.
void TPrintReportGeneralStatistic::ShowPrint()
{
    if (FReportGeneralStatistic && FPrepared && FEnded)
        FReportGeneralStatistic->ShowPrint();
}

namespace {
TPrintReportGeneralStatistic *GPrintReportGeneralStatistic = nullptr;
}

// Creates the shared object on the first call. There is no lock around the creation, so calls have
// to come from one thread.
TPrintReportGeneralStatistic *GetPrintReportGeneralStatistic()
{
    if (!GPrintReportGeneralStatistic)
        GPrintReportGeneralStatistic = new TPrintReportGeneralStatistic();
    return GPrintReportGeneralStatistic;
}

void FreePrintReportGeneralStatistic()
{
    // Deleting also stops a running preparation through the destructor. The pointer is reset so
    // that a second call is harmless and a later Get makes a new object.
    delete GPrintReportGeneralStatistic;
    GPrintReportGeneralStatistic = nullptr;
}

} // namespace tlx
