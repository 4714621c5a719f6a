#include "ui/widgets/main_block.h"

#include "foundation/access_manager.h"
#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/logs_tools.h"
#include "foundation/platform_language.h"
#include "foundation/save_file.h"
#include "foundation/settings_manager.h"
#include "foundation/sound_tree_control.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/fonts_manager.h"
#include "foundation/widgets/frm_access_password.h"
#include "foundation/widgets/frm_please_wait.h"
#include "foundation/widgets/sound_tree_control.h"
#include "game/control_statistic_box.h"
#include "game/scenariy_manager.h"
#include "game/string_grid_scena.h"
#include "protocol/manager_proto_server.h"
#include "protocol/proto_log_budget.h"
#include "ui/widgets/device_edit_frame.h"
#include "ui/widgets/frm_complect_edit.h"
#include "reports/report_general_statistic.h"
#include "reports/widgets/report_preview.h"
#include "reports/open_office.h"
#include "ui/widgets/main_form.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tlx {

namespace {

// Restores the cursor however the block is left.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { Restore(); }
    void Restore()
    {
        if (FActive)
            QGuiApplication::restoreOverrideCursor();
        FActive = false;
    }
    bool FActive = true;
};

// Before the device service opens its first protocol log.
void ApplyProtoLogLimits()
{
    constexpr qint64 mb = 1024 * 1024;
    static_assert(TAppSettingManager::cDefaultProtoLogsMaxTotalSizeMB * mb == TProtoLogBudget::cDefaultMaxTotalSize);
    static_assert(TAppSettingManager::cDefaultProtoLogsMinFreeDiskSpaceMB * mb == TProtoLogBudget::cDefaultMinFreeSpace);
    const TAppSettingManager *app = GetAppSettingManager();
    TProtoLogBudget::Instance().SetLimits(app->ProtoLogsMaxTotalSizeMB() * mb, app->ProtoLogsMinFreeDiskSpaceMB() * mb);
}

// A save killed between its write and its rename leaves its temporary file
// beside the target: the folders that saves go to are cleared of them.
void RemoveInterruptedSavesOfTheProgram()
{
    const QString home = GetExeDir();
    RemoveInterruptedSaves(home, {QStringLiteral("config.ini"), QStringLiteral("tulex.conf"), AllStatisticFileName});
    RemoveInterruptedSaves(TScenariyManager::GetScenariyDirectoryPath(), {QStringLiteral("*.scna"), QStringLiteral("*.scn")});
    RemoveInterruptedSaves(home + QStringLiteral("Plugins"), {QStringLiteral("sysfile3.asz")});
    RemoveInterruptedSaves(home + QStringLiteral("FiscalStatisticServerManager"), {QStringLiteral("FiscalConfig.ini")});
}

} // namespace

QString InstanceLockFileName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return dir + QStringLiteral("/TulexBrimwel.lock");
}

int RunMainBlock(const TProgramHooks &AHooks)
{
    SetApplicationTerminated(false);
    DeleteOldLogFiles(2);
    GetLogFile()->Trace(QStringLiteral("Run application"));

    QLockFile instanceLock(InstanceLockFileName());
    // Held for the whole run, however long: only a lock whose owner died is
    // taken over.
    instanceLock.setStaleLockTime(0);
    if (!instanceLock.tryLock(0))
        return 0;
    // Not before the lock is ours: another instance may be in mid-save.
    RemoveInterruptedSavesOfTheProgram();

    GetManagerLanguage()->SetActiveLang(GetProfileSettingManager()->fLanguage);
    SetPlatformLanguage(GetManagerLanguage()->LangID());
    ApplyProtoLogLimits();

    TTLXAccessManager *access = GetAccessManager();
    if (access->PasswordFileState() == TPasswordFileState::Damaged) {
        const QString text = QStringLiteral("The access password file \"") + TTLXAccessManager::PasswordFileName()
                             + QStringLiteral("\" is damaged; only the passwords that could be read are accepted.");
        GetLogFile()->WriteError(text);
        ShowMessageDialog(text, mtError, mbOK);
    }
    if (access->HasAccessActive()) {
        TformAccessPassword login(access);
        if (login.exec() != QDialog::Accepted) {
            instanceLock.unlock();
            GetLogFile()->Trace(QStringLiteral("Exit application"));
            return 0;
        }
    }

    try {
        std::unique_ptr<TMainForm> form;
        {
            WaitCursor cursor;
            form = std::make_unique<TMainForm>();
            if (AHooks.OnMainFormCreated)
                AHooks.OnMainFormCreated(form.get());
            if (!form->Initialize()) {
                // A fatal start-up failure, already logged and shown: the
                // program ends at once.
                cursor.Restore();
                SetApplicationTerminated(true);
                form.reset();
                return 1;
            }
        }
        QEventLoop modal;
        QObject::connect(form.get(), &TMainForm::Closed, &modal, &QEventLoop::quit, Qt::QueuedConnection);
        form->show();
        modal.exec();
        SetApplicationTerminated(true);
        form.reset();
    } catch (...) {
        SetApplicationTerminated(true);
        GetLogFile()->WriteError(QStringLiteral("Error MainForm"));
    }

    instanceLock.unlock();
    GetLogFile()->Trace(QStringLiteral("Exit application"));
    return 0;
}

int RunProgram(const TProgramHooks &AHooks)
{
    // Before any socket or log is opened: each device stream holds a file.
    RaiseOpenFileLimit();
#ifdef __GLIBC__
    // Every thread allocates from one malloc arena: each new thread of
    // Qt's pool (the report preview's page images) would otherwise get an
    // arena of its own that keeps megabytes, and a session of games would
    // not level off.
    mallopt(M_ARENA_MAX, 1);
#endif
    // The program's own units, in order: fonts, access levels (reads the
    // password file), version, exception tracking.
    InstallFonts();
    GetAccessManager();
    try {
        ReadVersionInfo();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        FreeAccessManager();
        RemoveFonts();
        FreeLogFile();
        return 1;
    }
    InitExceptionTracking();
    // The sound manager starts when the profile is first read, since the
    // profile assigns its files: it must be reachable before that.
    InstallSoundPlatform(AHooks.AudioOutputs);
    InstallReportPlatform();
    SetSoundFileAssignmentProvider([] { return static_cast<ISoundFileAssignment *>(GetManagerSounds()); });
    // The settings editors that the scenario editor's buttons open.
    InstallComplectEditor();
    RegisterDeviceSettingsEditors();
    // The spreadsheet exports reach the office suite through its bridge.
    RegisterOpenOfficeExport();

    const int rc = RunMainBlock(AHooks);

    // Finalisation in reverse order.
    FreeStringGridScena();
    SetOOCalcFactory(nullptr);
    DoneExceptionTracking();
    FreePrintReportGeneralStatistic();
    UninstallReportPlatform();
    FreePleaseWaitForm();
    ClearExceptionTexts();
    ClearVersionInfo();
    FreeSettingManagers();
    SetSoundFileAssignmentProvider(nullptr);
    FreeManagerSounds();
    FreeAccessManager();
    FreeManagerProtoServer();
    RemoveFonts();
    FreeLogFile();
    FreeManagerLanguage();
    return rc;
}

} // namespace tlx
