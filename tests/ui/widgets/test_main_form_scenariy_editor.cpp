// The main window's scenario editor: its button opens the editor on the
// built-in default (a new scenario), the editor takes the scenario list
// event while it is open, and the folder is listed again after it, with
// the list event back with whoever had it. A scenario the window held
// before stays readable through both reloads, also while a TV-output
// client connects with the editor open. Only 127.0.0.1 is used.

#include "devsim/tvout_client.h"
#include "foundation/settings_manager.h"
#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/scenariy_manager.h"
#include "protocol/tvout_manager.h"
#include "support_shell.h"
#include "ui/scenariy_editor.h"
#include "ui/widgets/main_form.h"
#include "support_tv_loopback.h"
#include "ui/widgets/scenariy_editor.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTcpServer>
#include <QtTest>

using namespace tlx;
using tlx::testing::FreeLocalPort;
using tlx::testing::ShowWithTvOutOnLoopback;
using tlx::testing::TvOutStartsWithTheWindow;
using tlx::testing::AnswerNextWindow;

namespace {

QStringList Names(const TScenariyNameList &AList)
{
    QStringList names;
    for (const TScenariyListItem &item : AList)
        names << item.Name;
    return names;
}

} // namespace

class TestMainFormScenariyEditor : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

    void writeScenario(const QString &AName, const QByteArray &ABytes)
    {
        QDir().mkpath(home.Path() + QStringLiteral("/Scenarios"));
        QFile f(home.Path() + QStringLiteral("/Scenarios/") + AName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init() { home.Begin(); }
    void cleanup() { home.End(); }

    void buttonOpensTheEditorAndTheFolderIsListedAgain()
    {
        writeScenario(QStringLiteral("Alpha.scna"), "[General]\r\nName=Alpha\r\n");
        TMainForm form;
        QVERIFY(form.Initialize());
        TScenariyManager *manager = form.ScenariyManager();
        const std::shared_ptr<TScenariy> held = manager->Items(0);
        QCOMPARE(held->ScenariyName(), QStringLiteral("Alpha"));
        int mainReloads = 0;
        QStringList mainNames;
        // Seen on the way to the window's own handler, which keeps its
        // scenario list.
        const auto windowHandler = manager->OnUpdateScenariyList;
        manager->OnUpdateScenariyList = [&, windowHandler](TScenariyManager *AManager, const TScenariyNameList &AList) {
            ++mainReloads;
            mainNames = Names(AList);
            if (windowHandler)
                windowHandler(AManager, AList);
        };

        bool opened = false;
        bool newScenarioShown = false;
        AnswerNextWindow(QStringLiteral("frmScenariyEditor"), [&](QWidget *w) {
            auto *editor = qobject_cast<TfrmScenariyEditor *>(w);
            opened = editor != nullptr;
            if (!editor)
                return;
            newScenarioShown = editor->GetSelectedScenariy() == nullptr && editor->edtScenariyName->text().isEmpty()
                               && editor->cmbScenariyList->count() == 1 && editor->windowTitle() == QStringLiteral("Редактор сценариев");
            // Two named teams, 15 minutes.
            editor->edtScenariyName->setText(QStringLiteral("Штурм"));
            editor->cbxTeams[0]->setChecked(true);
            editor->edtCommandNames[0]->setText(QStringLiteral("Атака"));
            editor->cbxTeams[1]->setChecked(true);
            editor->edtCommandNames[1]->setText(QStringLiteral("Оборона"));
            editor->edtScenariyTime->SetValue(15);
            editor->btnScenariySaveClick();
            editor->btnCloseClick();
        });
        // The editor opens on the selected entry: the built-in default makes
        // a new scenario.
        form.cmbScenariyList->setCurrentIndex(form.cmbScenariyList->count() - 1);
        form.btnScenariySettings->OnClick(form.btnScenariySettings);
        QVERIFY(opened);
        QVERIFY(newScenarioShown);
        // Only the window's own reload after the editor reached its handler.
        QCOMPARE(mainReloads, 1);
        QCOMPARE(mainNames, (QStringList{"Alpha", "Штурм", "Сценарий по умолчанию"}));
        QVERIFY(QFileInfo::exists(home.Path() + QStringLiteral("/Scenarios/Штурм.scna")));

        // The scenario held before both reloads is still whole, and no longer
        // the list's (the window's selection may still hold it).
        QCOMPARE(held->ScenariyName(), QStringLiteral("Alpha"));
        QVERIFY(manager->Items(0).get() != held.get());

        // What the scenario page will show for it.
        std::shared_ptr<TScenariy> made = manager->Items(1);
        made->LoadScenariy(true);
        QStringList summary;
        FillScenariyDescription(*made, summary);
        QCOMPARE(summary.first(), QStringLiteral("Время сценария: 15 (мин)"));
        QCOMPARE(made->CommandRedName(), QStringLiteral("Атака"));
        QCOMPARE(made->CommandBlueName(), QStringLiteral("Оборона"));
        QVERIFY(made->GetCommandActive(CtRed) && made->GetCommandActive(CtBlue) && !made->GetCommandActive(CtYellow));
    }

    void tvOutClientConnectingWhileTheEditorIsOpen()
    {
        writeScenario(QStringLiteral("Alpha.scna"), "[General]\r\nName=Alpha\r\nTime=12\r\n");
        const uint16_t port = TvOutStartsWithTheWindow();
        QVERIFY(port != 0);
        TMainForm form;
        QVERIFY(ShowWithTvOutOnLoopback(form));
        // Stands for the window's chosen scenario, which a connecting client
        // is told about.
        std::shared_ptr<TScenariy> selected = form.ScenariyManager()->Items(0);
        selected->LoadScenariy(true);

        TTvOutClient client({77, "devsim TV", 1, 2, 3}, 5);
        bool registered = false;
        QString readWhileOpen;
        AnswerNextWindow(QStringLiteral("frmScenariyEditor"), [&](QWidget *w) {
            // The editor has listed the folder again: every scenario object
            // of the list is new.
            client.Connect(QHostAddress::LocalHost, port);
            registered = QTest::qWaitFor([&] { return form.TVOUTServer()->ClientBySerialNumber(77) != nullptr; }, 3000);
            readWhileOpen = selected->ScenariyName() + u' ' + QString::number(selected->ScenariyTime());
            w->close();
        });
        form.ShowScenariyEditor(QString(), ItPlayer);
        QVERIFY(registered);
        QCOMPARE(readWhileOpen, QStringLiteral("Alpha 12"));
        QVERIFY(client.IsConnected());
        QCOMPARE(selected->ScenariyName(), QStringLiteral("Alpha"));
        QCOMPARE(selected.use_count(), 1);
        form.TVOUTActive(false);
    }

    // Opened from a kit or device panel, the editor opens that settings
    // editor once it is shown.
    void openedOnADevice()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        int selected = 0;
        ScenariySettingsEditors().QV = [&](QWidget *, TScenariy &, int AID) { selected = AID; };
        AnswerNextWindow(QStringLiteral("frmScenariyEditor"), [&](QWidget *w) {
            (void)QTest::qWaitFor([&] { return selected != 0; }, 2000);
            w->close();
        });
        form.ShowScenariyEditor(QStringLiteral("3"), ItQV);
        ScenariySettingsEditors() = {};
        QCOMPARE(selected, 3);
    }
};

QTEST_MAIN(TestMainFormScenariyEditor)
#include "test_main_form_scenariy_editor.moc"
