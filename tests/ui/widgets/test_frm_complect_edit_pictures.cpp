// Pictures of the kit settings editor in both program modes, on a kit's
// set with a kit online. With TLX_SCREENSHOT_DIR set (run under a real
// display, e.g. Xvfb) they are written there as PNG files for a person to
// look at.

#include "foundation/translate_language.h"
#include "foundation/widgets/fonts_manager.h"
#include "game/game_fixture.h"
#include "game/scenariy_manager.h"
#include "ui/widgets/adaptor_controls.h"
#include "ui/widgets/frm_complect_edit.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Stands in for the live kit list, so the pictures need no server: kits 2 and 5 are online, the
// rest are not. The test below hands it to the editor before Initialize, opens the editor on kit 5
// and grabs the window, then does the same with no set selected.
class TOneKitOnline : public IAdaptorOnlineList
{
public:
    int Count() const override { return 127; }
    // Indexes start at 0 and kit numbers at 1, so index 126 gives kit 127.
    int NumberAt(int AIndex) const override { return AIndex + 1; }
    bool Online(int ANumber) const override { return ANumber == 5 || ANumber == 2; }
};

} // namespace

// Lets the mode be a test data column. The macro has to stand outside any namespace, hence the
// full type name.
Q_DECLARE_METATYPE(tlx::TAppType)

class TestComplectEditPictures : public QObject
{
    Q_OBJECT

private slots:
    void init() { InstallFonts(); }
    // Runs after each mode, when the forms and the scenario of that row are already destroyed, so
    // the second mode starts with fresh managers.
    void cleanup()
    {
        RemoveFonts();
        FreeSettingManagers();
        FreeManagerLanguage();
    }

    void bothModes_data()
    {
        QTest::addColumn<TAppType>("mode");
        QTest::newRow("indoor") << AptTulex;
        QTest::newRow("outdoor") << AptNoTulex;
    }
    void bothModes()
    {
        QFETCH(TAppType, mode);
        TProgramHome home;
        SetProgramMode(mode);
        TScenariy scenariy;
        // A reference into the scenario's own set, so the values below are in place when the
        // editor is initialized with that scenario.
        TComplectParams &kit5 = scenariy.ComplectParams().GetComplectParams(5);
        kit5.DefaultHealth_ComplectParams->SetEditValue(150);
        kit5.ShockTime_ComplectParams->SetEditValue(1.2);
        kit5.InfiniteClipsWeapon1_ComplectParams->SetEditValue(1);
        kit5.IsActiveWeapon1_ComplectParams->SetEditValue(1);
        kit5.RoleOfPlayer_ComplectParams->SetEditValue(5);
        kit5.DamageWeapon1_ComplectParams->SetOrigValue(15);

        TOneKitOnline online;
        TformComplectEdit form;
        form.SetOnlineList(&online);
        form.Initialize(&scenariy, 5);
        // Called by hand so that the picture doesn't have to wait for the timer to tick.
        form.Tim_wait_connectTimer();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(20);
        const QString dir = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
        const QString name = mode == AptTulex ? QStringLiteral("indoor") : QStringLiteral("outdoor");
        QPixmap shot = form.grab();
        // A pixmap's size is in device pixels, so this holds at a scale factor of 1. It is checked
        // even when no files are written.
        QCOMPARE(shot.size(), QSize(844, 691));
        // The folder is not created here; if it is missing, the save fails and so does the test.
        if (!dir.isEmpty())
            QVERIFY(shot.save(dir + QStringLiteral("/kit_editor_%1.png").arg(name)));
        if (mode == AptNoTulex) {
            // Further down the long list, and with no set selected.
            form.ScrollBox1->verticalScrollBar()->setValue(form.ScrollBox1->verticalScrollBar()->maximum() / 2);
            QTest::qWait(20);
            if (!dir.isEmpty())
                QVERIFY(form.grab().save(dir + QStringLiteral("/kit_editor_%1_weapons.png").arg(name)));
        }
        // A second editor, so no selection is carried over from the first; -7 matches no set.
        TformComplectEdit none;
        none.SetOnlineList(&online);
        none.Initialize(&scenariy, -7);
        none.show();
        QVERIFY(QTest::qWaitForWindowExposed(&none));
        QTest::qWait(20);
        if (!dir.isEmpty())
            QVERIFY(none.grab().save(dir + QStringLiteral("/kit_editor_%1_none_selected.png").arg(name)));
    }
};

QTEST_MAIN(TestComplectEditPictures)
#include "test_frm_complect_edit_pictures.moc"
