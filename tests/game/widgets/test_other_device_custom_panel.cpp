// The device panel forms: every picture the panels name is one of the
// program's, and the settings menu follows the panel when it opens.

#include "game/widgets/other_device_custom_panel.h"

#include "foundation/access_manager.h"
#include "foundation/settings_manager.h"
#include "foundation/utils.h"
#include "game/ktkelmo_adaptor.h"
#include "game/widgets/game_pictures.h"
#include "game/widgets/ktkelmo_panel.h"
#include "game/widgets/qv_panel.h"
#include "game/qv_adaptor.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

// picturesExist runs once for each row of its table. menuFollowsThePanel walks one panel through
// three states of access mode and game, and each state builds on the one before.
class TestOtherDeviceCustomPanel : public QObject
{
    Q_OBJECT

private slots:
    void picturesExist_data()
    {
        QTest::addColumn<QString>("name");
        QStringList names{"image_Offline", "image_Online", "image_InGame", "image_NoGame", "image_InPause",
                          "image_Zahvat_All", "image_Zahvat_Perehvat", "image_Flag", "imege_Dravik_Bullets",
                          "imege_Dravik_Clips"};
        // Three functions asked for six codes each add 18 names, so the names given for -1 and 4
        // at the ends of the loop need a picture too.
        for (int code = -1; code <= 4; ++code)
            names << CapturePictureName(code) << BasePictureName(code) << FlagColourPictureName(code);
        for (const char *mode : {"MedicBox", "Ammo", "Bonus", "Radiation", "Random", "Respawn"})
            names << QStringLiteral("imege_Dravik_%1").arg(QLatin1String(mode))
                  << QStringLiteral("imege_Dravik_%1_Grey").arg(QLatin1String(mode));
        // Several codes may lead to one name, and a name should make one row only, since it is
        // also the row's tag.
        names.removeDuplicates();
        for (const QString &n : names)
            QTest::newRow(qPrintable(n)) << n;
    }
    void picturesExist()
    {
        QFETCH(QString, name);
        QVERIFY(HasGamePicture(name));
        QVERIFY(!GamePicture(name, QSize(24, 24)).isNull());
    }

    void menuFollowsThePanel()
    {
        QTemporaryDir home;
        // The folder gets its closing slash here, because QTemporaryDir::path() ends without one.
        SetExeDir(home.path() + u'/');
        {
            // The inner block ends the manager's life before the access and setting managers are
            // freed below.
            TManagerKTKelmo manager(0);
            manager.InitKTKelmoAdaptors();
            auto *form = new TFormKTKelmoPanel;
            manager.GetItems(1)->SetPanel(form);
            form->Initialize(manager.GetItems(1));
            // Index 1 is the second item, and the names shown count from 1, hence the 2.
            QCOMPARE(form->objectName(), QStringLiteral("FormKTKelmoPanel2"));
            QCOMPARE(form->accessibleName(), QStringLiteral("КТs: 2"));
            // Captured by reference, so the assignment further down changes the callback's answer.
            bool inGame = true;
            form->OnCanPopupMenuEnabled = [&inGame](TOtherDeviceCustomPanel *) { return !inGame; };
            QStringList chosen;
            form->OnSettingAdaptor = [&chosen](TOtherDeviceCustomPanel *, const QString &AName, TTLXItemType) {
                chosen << AName;
            };
            GetAccessManager()->SetAccessMode(amOperator);
            // Emitting the signal by hand runs what opening the menu would run, without a menu on
            // the screen.
            emit form->PopupMenuDevise()->aboutToShow();
            QVERIFY(!form->pmitemSettings()->isVisible());
            GetAccessManager()->SetAccessMode(amAdmin);
            emit form->PopupMenuDevise()->aboutToShow();
            QVERIFY(form->pmitemSettings()->isVisible());
            QVERIFY(!form->pmitemSettings()->isEnabled());
            inGame = false;
            emit form->PopupMenuDevise()->aboutToShow();
            QVERIFY(form->pmitemSettings()->isEnabled());
            QCOMPARE(form->pmitemSettings()->text(), QStringLiteral("Настройки"));
            // A disabled action ignores trigger(), so this works only after the step that enabled
            // it.
            form->pmitemSettings()->trigger();
            QCOMPARE(chosen, QStringList{"2"});
            QCOMPARE(form->contextMenuPolicy(), Qt::CustomContextMenu);
            QVERIFY(!form->grab().isNull());
        }
        // The access mode is global and would otherwise outlast this test.
        GetAccessManager()->SetAccessMode(amOff);
        FreeAccessManager();
        FreeSettingManagers();
    }
};

QTEST_MAIN(TestOtherDeviceCustomPanel)
#include "test_other_device_custom_panel.moc"
