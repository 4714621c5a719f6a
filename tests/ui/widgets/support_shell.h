#pragma once
// Helpers of the shell tests: a fresh program folder per test, the lines of
// the run's log, and the texts of an event list.

#include "foundation/access_manager.h"
#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/sound_tree_control.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/widgets/game_events_controls.h"
#include "foundation/widgets/modal_loops.h"

#include "foundation/widgets/modal_answer.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tlx::testing {

// A fresh program folder for each test: Begin() from init(), End() from
// cleanup(), which also frees the singletons the test made in it.
class TProgramHome
{
public:
    void Begin()
    {
        FHome = std::make_unique<QTemporaryDir>();
        SetExeDir(FHome->path());
        // The user's data folder (the fiscal database) lives here too.
        qputenv("XDG_DATA_HOME", QFile::encodeName(FHome->path() + QStringLiteral("/share")));
    }
    void End()
    {
        CancelPendingAnswers();
        // A test that ended the desktop session leaves no dialog unanswered.
        ResumeModalLoops();
        FreeSettingManagers();
        FreeManagerSounds();
        FreeAccessManager();
        FreeLogFile();
        FreeManagerLanguage();
        FHome.reset();
    }
    QString Path() const { return FHome->path(); }

private:
    std::unique_ptr<QTemporaryDir> FHome;
};

// The lines of the current log file without their time stamps (and without
// the thread number of trace lines).
inline QStringList LogLines(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    QStringList out;
    for (QString line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        line = line.section(u'\t', 1);
        if (!line.startsWith(QStringLiteral("ERROR: ")) && !line.startsWith(QStringLiteral("WARNING: ")))
            line = line.section(u' ', 1);
        out << line;
    }
    return out;
}

inline QStringList EventTexts(TTLXGameEventListBox *ABox)
{
    QStringList out;
    for (PVirtualNode n = ABox->TreeList()->GetFirst(); n; n = ABox->TreeList()->GetNextSibling(n))
        out << ABox->TreeList()->GetNodeData<TGameEventRecord>(n)->FText;
    return out;
}

} // namespace tlx::testing
