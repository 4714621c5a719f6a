// Pictures of the scenario editor: each of its five pages and the whole
// list of the nine condition frames, on a scenario that uses every group.
// With TLX_SCREENSHOT_DIR set (run under a real display, e.g. Xvfb) the
// pictures are written there as PNG files for a person to look at.

#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/fonts_manager.h"
#include "game/scenariy_manager.h"
#include "support_shell.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/condition_end_game_custom_frame.h"
#include "ui/widgets/scenariy_editor.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QtTest>

using namespace tlx;

class TestScenariyEditorPictures : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

private slots:
    void initTestCase() { ReadVersionInfo(); }
    void init()
    {
        home.Begin();
        InstallFonts();
    }
    void cleanup()
    {
        RemoveFonts();
        home.End();
    }

    void fivePagesAndNineFrames()
    {
        QDir().mkpath(home.Path() + QStringLiteral("/Scenarios"));
        {
            TScenariy s(home.Path() + QStringLiteral("/Scenarios/Штурм.scna"));
            s.SetScenariyName(QStringLiteral("Штурм базы"));
            s.SetCommandActive(CtRed, true);
            s.SetCommandActive(CtBlue, true);
            s.SetCommandRedName(QStringLiteral("Атака"));
            s.SetCommandBlueName(QStringLiteral("Оборона"));
            s.SetScenariyTime(15);
            s.SetScenariyDrugOgon(true);
            s.SetCanScenariyVampir(true);
            s.SetCommandAsVampir({CtRed});
            s.SetScenariyKTKelmoActive(true);
            s.SetScenariyKTKelmoActive(1, true);
            s.SetScenariyKTKelmoActive(3, true);
            s.SetScenariyQVActive(true);
            s.SetScenariyQVActive(2, true);
            s.ConditionEndGameList().GetConditionsByIndex(0)->SetEnabled(true);
            QVERIFY(s.SaveScenariy());
        }
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        editor.Initialize(0);
        editor.Translate();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(editor.pgcScenariyWizard->count(), 5);
        QCOMPARE(int(editor.ConditionsFrames().size()), 9);

        const QString dir = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
        const char *names[] = {"1_general", "2_type", "3_devices", "4_statistika", "5_conditions"};
        for (int page = 0; page < 5; ++page) {
            editor.pgcScenariyWizard->setCurrentIndex(page);
            QTest::qWait(20);
            const QPixmap shot = editor.grab();
            QCOMPARE(shot.size(), QSize(690, 600));
            if (!dir.isEmpty())
                QVERIFY(shot.save(dir + QStringLiteral("/editor_%1.png").arg(QLatin1String(names[page]))));
        }
        // The whole list of frames, as it is when scrolled through.
        QWidget *frames = editor.pnlConditionsList->widget();
        const QPixmap all = frames->grab();
        QVERIFY(all.height() >= 180 + 110 + 110 + 80 + 140 + 80 + 80 + 80 + 180);
        if (!dir.isEmpty())
            QVERIFY(all.save(dir + QStringLiteral("/editor_6_all_frames.png")));

        // A failed check: the control points' row is active without a number.
        editor.cbxKTKelmo[0]->SetChecked(false);
        editor.cbxKTKelmo[2]->SetChecked(false);
        QPixmap warned;
        tlx::testing::AnswerNextWindow(QStringLiteral("MessageDlgEx"), [&](QWidget *w) {
            warned = editor.grab();
            w->close();
        });
        QVERIFY(!editor.ValidateScenariy());
        QVERIFY(!editor.imgScenariyKTKelmoWarning->isHidden());
        QCOMPARE(editor.pgcScenariyWizard->currentWidget(), editor.tbsScenariyDevices);
        if (!dir.isEmpty())
            QVERIFY(warned.save(dir + QStringLiteral("/editor_7_warning.png")));
    }
};

QTEST_MAIN(TestScenariyEditorPictures)
#include "test_scenariy_editor_pictures.moc"
