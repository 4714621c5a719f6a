// A real LibreOffice for the tests, with a profile and a pipe of the test's
// own: headless where a test needs no window, with its windows (on a
// display the test provides) where it shows what the operator sees.
#pragma once

#include "reports/open_office.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <memory>

namespace tlx::testing {

inline bool RealSuiteInstalled()
{
    return !QStandardPaths::findExecutable("soffice").isEmpty()
           && QFile::exists("/usr/lib/python3/dist-packages/uno.py");
}

enum TRealSuiteWindows { rswHeadless, rswWindows };

// The bridge's settings for a suite of the test's own in AProfileDir; with
// rswWindows it is started as the program starts it.
inline TOfficeBridgeSettings RealSuiteSettings(const QString &AProfileDir, TRealSuiteWindows AWindows = rswHeadless)
{
    TOfficeBridgeSettings s;
    s.Script = QStringLiteral(TLX_SOURCE_DIR "/src/reports/open_office_bridge.py");
    s.PipeName = QStringLiteral("tulex_test_%1").arg(QCoreApplication::applicationPid());
    s.SofficeArgs = {"-env:UserInstallation=" + QUrl::fromLocalFile(AProfileDir).toString()};
    if (AWindows == rswHeadless)
        s.SofficeArgs = QStringList{"--headless", "--invisible"} + s.SofficeArgs;
    // A new profile takes a while on its first start.
    s.ConnectTimeoutMs = 90000;
    return s;
}

// Waits until the suite opens and closes a document (with a new profile it
// restarts once after making it, dropping the first connection), then
// opens the document that stays open for the whole test, so that closing
// the others leaves the suite running; closing it ends the suite. Null
// when the suite did not come up.
inline std::unique_ptr<TOOCalc> WarmUpRealSuite(const TOfficeBridgeSettings &ASettings)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            TOOCalc calc(NewOfficeBridgeClient(ASettings));
            calc.SetConnect(true);
            if (!calc.Connect())
                continue;
            calc.OpenDocument(QString(), TOpenOM{oomHidden}, ommNever);
            calc.Sheets().GetSheet(0).GetCell(0, 0).SetAsText("probe");
            calc.Bridge().Invoke(calc.Document(), "Close", {true});
            auto anchor = std::make_unique<TOOCalc>(NewOfficeBridgeClient(ASettings));
            anchor->SetConnect(true);
            anchor->OpenDocument(QString(), TOpenOM{oomHidden}, ommNever);
            anchor->Sheets().GetSheet(0).GetCell(0, 0).SetAsText("anchor");
            return anchor;
        } catch (const Exception &) {
            QTest::qWait(1000);
        }
    }
    return nullptr;
}

} // namespace tlx::testing
