/*
 * Sets up the surroundings a report needs and reads back what it produced. A test calls Begin,
 * which builds a temporary program folder and registers the recording platform, fills a statistic
 * box with AddPlayer and SetHits, runs the report, checks the platform's lists or the PDF text,
 * and calls End. Registration and the program folder are global state, so one home is active at a
 * time and Begin and End belong in pairs.
 */
#pragma once
// Helpers of the report tests: a program folder with the shipped templates
// and pictures, a platform that records what would be shown, players put
// into a store, and the text of a PDF read by poppler's tools.

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/control_statistic_box.h"
#include "reports/report_general_statistic.h"
#include "reports/report_platform.h"

#include "foundation/support_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace tlx::testing {

class TFakeReportPlatform : public IReportPlatform
{
public:
    void ShowPreview(const TPreparedReport &APages, const QString &ATitle) override
    {
        // Title and pages are recorded before the callback runs, so OnPreview can already inspect
        // them. Titles add up over several previews, while LastPages keeps the latest pages.
        Previews << ATitle;
        LastPages = APages;
        if (OnPreview)
            OnPreview();
    }
    void ShowError(const QString &AText) override { Errors << AText; }
    void ShowPlainMessage(const QString &AText) override { Messages << AText; }

    QStringList Previews;
    QStringList Errors;
    QStringList Messages;
    TPreparedReport LastPages;
    std::function<void()> OnPreview;
};

// A fresh program folder: "Reports" with the shipped templates and
// "Images/Statistics" with the shipped badges.
class TReportHome
{
public:
    // Returns void because QVERIFY leaves the function it stands in with a plain return. The
    // records are cleared here and not in End, so they can still be read after End.
    void Begin(bool AWithPictures = true)
    {
        Platform.Previews.clear();
        Platform.Errors.clear();
        Platform.Messages.clear();
        Platform.LastPages.clear();
        Platform.OnPreview = nullptr;
        FHome = std::make_unique<QTemporaryDir>();
        // Comes before the report code runs, so that paths built from the program folder lead into
        // the temporary one.
        SetExeDir(FHome->path());
        QDir().mkpath(Path() + QStringLiteral("/Reports"));
        for (const char *name : {"ReportGeneralStatistic.fr3", "ReportIndividualStatistic.fr3"})
            QVERIFY(QFile::copy(QStringLiteral(TLX_SOURCE_DIR "/resources/Reports/") + QLatin1String(name),
                                Path() + QStringLiteral("/Reports/") + QLatin1String(name)));
        if (AWithPictures) {
            QDir().mkpath(Path() + QStringLiteral("/Images/Statistics"));
            const QDir source(QStringLiteral(TLX_SOURCE_DIR "/resources/Images/Statistics"));
            for (const QString &f : source.entryList(QDir::Files))
                QVERIFY(QFile::copy(source.filePath(f), Path() + QStringLiteral("/Images/Statistics/") + f));
        }
        // Registers the address of a member, so this object must stay alive and in place until End
        // takes it back.
        SetReportPlatform(&Platform);
    }
    void End()
    {
        // The platform is withdrawn first, so nothing freed below can reach it through the global
        // pointer. The folder goes last, after the settings, language and log objects that may
        // still use files in it.
        SetReportPlatform(nullptr);
        FreePrintReportGeneralStatistic();
        FreeSettingManagers();
        FreeManagerLanguage();
        FreeLogFile();
        FHome.reset();
    }
    QString Path() const { return FHome->path(); }
    TFakeReportPlatform Platform;

private:
    std::unique_ptr<QTemporaryDir> FHome;
};

// With the calculation thread off, values a test puts into the box are not changed behind its back
// by that thread.
inline TStatisticCalcSettings NoThread()
{
    TStatisticCalcSettings s;
    s.StartCalcThread = false;
    return s;
}

inline void SetValue(TTLXStatisticBox &ABox, int AID, TTLXPlayerStatisticParamType AType, const QVariant &AValue)
{
    // Held until the function returns, so the parameter is found and written under one lock.
    // AddPlayer takes it anew for each of its four values.
    TStatisticPlayersLocker lock(ABox);
    ABox.GetPlayerStatisticParam(AID, AType).SetAsVariant(AValue);
}

inline void AddPlayer(TTLXStatisticBox &ABox, int AID, TTLXCommandType ATeam, const QString &AName, int APlace)
{
    // The player has to be in the statistic before its parameters are written.
    ABox.AddPlayerToStatistic(AID);
    SetValue(ABox, AID, pspPlayerID, AID);
    // Cast so that the variant holds a plain int and not the enum type.
    SetValue(ABox, AID, pspCommand, int(ATeam));
    SetValue(ABox, AID, pspPlayerName, AName);
    SetValue(ABox, AID, pspPlace, APlace);
}

// Writes one direction only: SetHits(box, 1, 2, 5) puts 5 into the entry for player 2 in player
// 1's list and leaves player 2's own list alone. Without a name the entry gets an empty one.
inline void SetHits(TTLXStatisticBox &ABox, int AShooter, int ATarget, int ACount, const QString &ATargetName = {})
{
    TStatisticPlayersLocker lock(ABox);
    ABox.GetPlayerStatisticParamList(AShooter).GetShotsNumberInPlayer(ATarget).SetAsInteger(ACount);
    ABox.GetPlayerStatisticParamList(AShooter).GetShotsNumberInPlayerName(ATarget).SetAsString(ATargetName);
}

inline bool HavePoppler()
{
    // Both tools are needed: PdfText runs the first, PdfPages the second.
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// pdftotext -layout of pages AFirst..ALast (all when 0).
inline QString PdfText(const QString &APdf, int AFirst = 0, int ALast = 0)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // ALast counts only together with AFirst and is passed on as given, so a range needs both: 2
    // and 2 read page 2 alone.
    if (AFirst > 0)
        args << QStringLiteral("-f") << QString::number(AFirst) << QStringLiteral("-l") << QString::number(ALast);
    // The dash sends the text to standard output instead of a file beside the PDF.
    args << APdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The "Pages:" line of pdfinfo, or -1.
inline int PdfPages(const QString &APdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {APdf});
    p.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The words of a text in reading order, blanks folded.
inline QString Simplified(const QString &AText) { return AText.simplified(); }

} // namespace tlx::testing
