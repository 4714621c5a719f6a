// The change-ID tab of the real main window, outdoors, against simulated
// devices on 127.0.0.1 (kits 1-3, control point 1, game station 3,
// multi-function device 2): what the operator picks reaches exactly the
// device meant, or a message and nothing; the boot buttons rest from the
// countdown on; the hidden sound editor entry, run by its handler, uploads
// to two kits with the row buttons and cancels on closing.

#include "tools/loopback_fleet.h"
#include "devsim/simulator.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/modal_answer.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"
#include "protocol/manager_proto_server.h"
#include "support_shell.h"
#include "window_stand_ins.h"
#include "ui/widgets/frm_sound_edit.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/main_form_change_id.h"
#include "ui/widgets/player_table_control.h"
#include "ui/widgets/tager_params_controls.h"

#include "ui/wav_fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtEndian>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;
using tlx::testing::AnswerNextWindow;

namespace {

// A command that was never received gives an empty string, so a comparison fails with a readable
// difference instead of a null access.
QString Json(TSimDevice *ADevice, uint32_t ACmd)
{
    const IMessage m = ADevice->LastReceived(ACmd);
    return m ? m->ToJson(false) : QString();
}

// A dialog without the named button is left as it is, so callers have to use the exact object
// name.
void ClickIn(QWidget *ADialog, const QString &AName)
{
    if (auto *b = ADialog->findChild<QPushButton *>(AName))
        b->click();
}

} // namespace

// Every test starts with a new window and a new simulated fleet, so the receive counters begin at
// zero and exact counts can be expected.
class TestMainFormDeviceServiceDevsim : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    // The window is given the address of this object, so it is declared before the window and
    // outlives it.
    TStartsOnly dispatch;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TSimulator> sim;

    // Valid only between init and cleanup: the page belongs to the window, and the devices below
    // to the simulator.
    TMainFormChangeIdPage *page() const { return form->fChangeIdPage; }
    TSimDevice *kit(int AID) const { return sim->Find(TSimKind::Kit, AID); }
    TSimDevice *station() const { return sim->Find(TSimKind::GameStation, 3); }

    // No device but those of AExcept has received ACmd.
    bool noneElseGot(uint32_t ACmd, const QList<TSimDevice *> &AExcept) const
    {
        // With an empty AExcept no device at all may have received the command. The counters run
        // from the start of the test, so earlier commands of the same test count too.
        for (TSimDevice *d : sim->Devices())
            if (!AExcept.contains(d) && d->Received(ACmd) != 0)
                return false;
        return true;
    }

    // The text of the next message box, which is answered OK.
    std::shared_ptr<QString> answerMessage()
    {
        // Shared, because the handler runs only after this function has returned. If no box ever
        // appears the string stays empty, and the caller's comparison fails.
        auto shown = std::make_shared<QString>();
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [shown](QWidget *d) {
            if (auto *l = d->findChild<QLabel *>(QStringLiteral("Message")))
                *shown = l->text();
            ClickIn(d, QStringLiteral("OK"));
        });
        return shown;
    }

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init()
    {
        home.Begin();
        {
            // The settings must be on disk before the window is built; the inner block ends the
            // file's life, which closes and flushes it.
            QFile f(home.Path() + QStringLiteral("/config.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Config_Server]\r\nversion_type=NoTulex\r\n");
        }
        // Set before the window exists, so that the outputs made from here on are test outputs and
        // not those of a real audio device.
        TSoundPlatform platform;
        platform.CreateOutput = [] { return std::make_unique<TEndlessOutput>(); };
        SetSoundPlatform(platform);
        // The lambda asks for the sound manager at each call, so no pointer to it is stored here.
        SetSoundFileAssignmentProvider([] { return static_cast<ISoundFileAssignment *>(GetManagerSounds()); });

        TManagerProtoServer *server = ServeOnLoopback();
        server->UDPListener().SetUDPLogEnabled(false);
        form = std::make_unique<TMainForm>();
        // The dispatch and the server start are both handed over before Initialize, so that the
        // window does not begin without them.
        form->SetStartDispatch(&dispatch);
        form->SetDeviceServerStart([server] { server->Start(); }, 0);
        QVERIFY(form->Initialize());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        // The IDs overlap between kinds on purpose of the checks: station 3 and kit 3 both exist,
        // as do kit 2 and multi-function device 2. A command sent to the right number but the
        // wrong kind lands on a device and is noticed.
        TSimFleetConfig config;
        config.Kits = {1, 2, 3};
        config.ControlPoints = {1};
        config.GameStations = {3};
        config.MultiFunction = {2};
        SetLoopbackFleet(config, *server);
        sim = std::make_unique<TSimulator>(config);
        sim->Start();
        // Three kits and one device of each other kind make 6. The waits that follow are for the
        // managers, which may count a device as online later than the simulator counts it as
        // connected.
        QTRY_COMPARE_WITH_TIMEOUT(sim->ConnectedCount(), 6, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(form->ManagerQV()->GetQVAdaptor(3)->Online(), 10000);
        for (int id = 1; id <= 3; ++id)
            QTRY_VERIFY_WITH_TIMEOUT(GetManagerTagers()->GetTagerComplect(id)->Online(), 10000);
    }
    void cleanup()
    {
        // Pending answers go first, so that none fires at a window being torn down or in the next
        // test. Then the devices go before the window, the window before the server, and the sound
        // platform is restored last.
        tlx::testing::CancelPendingAnswers();
        sim.reset();
        form.reset();
        FreeManagerProtoServer();
        SetSoundFileAssignmentProvider(nullptr);
        home.End();
        SetSoundPlatform({});
    }

    void stationThreeBecomesFiveOnlyThere()
    {
        // isHidden asks whether the panel itself was hidden. isVisible would also be false when
        // its tab is merely not the current one.
        QVERIFY(!page()->pnlChangeTypeTager->isHidden());
        // Outdoors the kit block speaks of taggers.
        QCOMPARE(page()->findChild<QLabel *>(QStringLiteral("Label136"))->text(), QStringLiteral("Смена ID тагера"));
        QCOMPARE(page()->Block(sdkQV).Boot->text(), QStringLiteral("Режим загрузки"));
        const auto &qv = page()->Block(sdkQV);
        qv.From->setCurrentText(QStringLiteral("3"));
        qv.To->setCurrentText(QStringLiteral("5"));
        qv.Change->click();
        // Exactly one command is expected; a second one from the same click would fail here.
        QTRY_COMPARE_WITH_TIMEOUT(station()->Received(12), 1, 10000);
        QCOMPARE(Json(station(), 12), QStringLiteral("{\"next_id\":5}"));
        // Absence cannot be waited for, so stray commands get a moment to arrive before the other
        // devices are checked.
        QTest::qWait(100);
        QVERIFY(noneElseGot(12, {station()}));
    }

    void messagesAndNothingSent_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // Each row breaks one rule only: 3 to 3 is in range but equal, 3 to 9 is different but
        // above the station's limit of 8.
        QTest::newRow("equal IDs") << "3" << "3" << "Выбраны одинаковые ID";
        QTest::newRow("9 for a station") << "3" << "9" << "Неверный ID \"9\": допустимы ID от 1 до 8";
    }
    void messagesAndNothingSent()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        const auto &qv = page()->Block(sdkQV);
        qv.From->setCurrentText(from);
        qv.To->setCurrentText(to);
        // The answer has to be arranged before the click: the box is modal, so click returns only
        // once it has been closed, and the text can be compared at once.
        const std::shared_ptr<QString> shown = answerMessage();
        qv.Change->click();
        QCOMPARE(*shown, message);
        // A command sent afterwards arrives, and it alone.
        const auto &kits = page()->Block(sdkKit);
        // Entry 0 of the target list means all kits, so entry 1 is kit 1.
        kits.BootTarget->setCurrentIndex(1);
        kits.Boot->click();
        QTRY_COMPARE_WITH_TIMEOUT(kit(1)->Received(25), 1, 10000);
        QVERIFY(noneElseGot(12, {}));
    }

    void bootAllKitsReachesExactlyTheKits()
    {
        const auto &kits = page()->Block(sdkKit);
        // The first entry is selected without any action, so this is what the operator gets by
        // pressing the button straight away.
        QCOMPARE(kits.BootTarget->currentIndex(), 0);
        QCOMPARE(kits.BootTarget->currentText(), QStringLiteral("Все"));
        kits.Boot->click();
        for (int id = 1; id <= 3; ++id)
            QTRY_COMPARE_WITH_TIMEOUT(kit(id)->Received(25), 1, 10000);
        QTest::qWait(100);
        QVERIFY(noneElseGot(25, {kit(1), kit(2), kit(3)}));
    }

    void bootButtonsRestFromTheCountdown()
    {
        QDir().mkpath(home.Path() + QStringLiteral("/DefaultSounds"));
        {
            // Three bytes are no playable sound, but the file has to exist before its name is
            // assigned to the countdown sound below.
            QFile f(home.Path() + QStringLiteral("/DefaultSounds/otschet5sec.mp3"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ID3");
        }
        TTLXSound *countdown = nullptr;
        GetManagerSounds()->SoundList()->GetSound(stOtschet5sec, countdown);
        QVERIFY(countdown && countdown->SetSoundFileName(QStringLiteral("otschet5sec.mp3")));
        // Checked while still enabled for all four kinds, so that the later disabled state can
        // only come from the countdown.
        for (int k = 0; k < 4; ++k)
            QVERIFY(page()->Block(TServiceDeviceKind(k)).Boot->isEnabled());
        form->PlayerTableControlManager()->AddPlayerToTable(0, 1);
        form->CmbBeforeGamePauseMode->setCurrentIndex(Bgp5sec);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(form->BtnStartGameWithSetting);
        QVERIFY(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The state changes within the press itself, whereas the buttons follow later, which is
        // why they are waited for.
        QCOMPARE(form->Core()->State(), TGameState::Countdown);
        for (int k = 0; k < 4; ++k)
            QTRY_VERIFY_WITH_TIMEOUT(!page()->Block(TServiceDeviceKind(k)).Boot->isEnabled(), 10000);
        // Qt ignores click on a disabled button, so no device may receive command 25, hence the
        // empty list of exceptions.
        page()->Block(sdkKit).Boot->click();
        QTest::qWait(100);
        QVERIFY(noneElseGot(25, {}));
    }

    void skrToKitTwo()
    {
        page()->cbxIDtagerForChangType->setCurrentText(QStringLiteral("2"));
        page()->cbxTagerType->setCurrentIndex(3);
        // The position in the list and the value sent differ: entry 3 is sent as devType 9.
        // Checking the text catches a reordered list before a wrong type goes out.
        QCOMPARE(page()->cbxTagerType->currentText(), QStringLiteral("SKR"));
        page()->btnChangeType->click();
        QTRY_COMPARE_WITH_TIMEOUT(kit(2)->Received(34), 1, 10000);
        QCOMPARE(Json(kit(2), 34), QStringLiteral("{\"devType\":9}"));
        QTest::qWait(100);
        QVERIFY(noneElseGot(34, {kit(2)}));
    }

    void editorOpenedByItsHandlerUploadsDeletesAndCancels()
    {
        // Without the tool on the path the test is skipped rather than failed.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed (deps.sh installs it)");
        const QString file = home.Path() + QStringLiteral("/shot.wav");
        QVERIFY(WriteWavFile(file, 3000));
        const QByteArray path("snd/en/head_shot");
        // What the run inside the modal editor found, checked after it.
        struct TSeen
        {
            bool Opened = false, Listed = false, Uploaded = false, Deleted = false, Cancelled = false;
            QByteArray Chunk, Kit1, Kit2;
            bool Kit3Untouched = false;
        };
        auto seen = std::make_shared<TSeen>();
        TSimDevice *kit1 = kit(1);
        TSimDevice *kit2 = kit(2);
        TSimDevice *kit3 = kit(3);
        // Arranged before the click that opens the editor, because that click does not return
        // while the editor is open. The device pointers stay valid, as the fleet lives until
        // cleanup.
        AnswerNextWindow(QStringLiteral("formSoundEdit"), [seen, file, path, kit1, kit2, kit3](QWidget *w) {
            auto *editor = qobject_cast<TformSoundEdit *>(w);
            if (!editor)
                return;
            // Whatever happens below, the editor closes (Yes to its question).
            const auto closeAnyway = qScopeGuard([editor] {
                if (editor->isVisible()) {
                    AnswerNextWindow(QStringLiteral("MessageDlgEx"),
                                     [](QWidget *q) { ClickIn(q, QStringLiteral("Yes")); });
                    editor->close();
                }
            });
            seen->Opened = true;
            TTagerSoundProcessor *p1 = editor->Core().Processor(1);
            TTagerSoundProcessor *p2 = editor->Core().Processor(2);
            // Both kits are polled until their lists are ready; kit 2 is asked only once kit 1 has
            // answered true.
            seen->Listed = QTest::qWaitFor([&] { return p1->InitSoundList() && p2->InitSoundList(); }, 10000);
            // Kits 1 and 2 of the three, and the slot head_shot.
            TTLXVirtualStringTree *tagers = editor->TagerListBox()->TreeList();
            // Every row is set one way or the other, so kit 3 is deselected explicitly, whatever
            // the editor selected on opening.
            for (PVirtualNode n = tagers->GetFirst(); n; n = tagers->GetNext(n)) {
                const int id = editor->TagerListBox()->Processor(n)->TagerID();
                tagers->SetSelected(n, id == 1 || id == 2);
            }
            TTLXVirtualStringTree *sounds = editor->TagerSoundListBox()->TreeList();
            PVirtualNode row = nullptr;
            for (PVirtualNode n = sounds->GetFirst(); n && !row; n = sounds->GetNext(n))
                if (sounds->Text(n, 0) == QLatin1String("head_shot"))
                    row = n;
            if (!row)
                return;
            sounds->SetSelected(row, true);
            // Selection and focus are separate in the tree, and the row buttons used below are
            // looked up through the focused row.
            sounds->SetFocusedNode(row);
            editor->BrowseSoundFileClick(file);
            TTagerSoundCustom *s1 = nullptr;
            TTagerSoundCustom *s2 = nullptr;
            p1->TagerSoundList()->GetSound(QStringLiteral("head_shot"), s1);
            p2->TagerSoundList()->GetSound(QStringLiteral("head_shot"), s2);
            // The kits are expected to hold the data chunk alone, not the WAV file with its
            // header, so this is what the received bytes are compared with.
            WavDataChunk(s1->WAVFullFileStream(), seen->Chunk);
            // Looks the row up anew at each use, so that no pointer to its buttons is kept across
            // a rebuild of the list.
            const auto focusedRow = [editor, sounds] {
                return editor->TagerSoundListBox()->RowData(sounds->FocusedNode());
            };
            // The focused row's own upload button.
            PTagerSoundListItemData d = focusedRow();
            if (!d || !d->fSendSoundToTagerButton || !d->fSendSoundToTagerButton->isEnabled())
                return;
            d->fSendSoundToTagerButton->click();
            // Equal bytes alone are not enough, since the last reply may still be on its way.
            // Comparing the whole set also demands that no other progress flag is left beside
            // sptDoneWrite.
            seen->Uploaded = QTest::qWaitFor(
                [&] {
                    return kit1->KitFiles.value(path) == seen->Chunk && kit2->KitFiles.value(path) == seen->Chunk
                           && s1->SoundProgressType() == TSoundProgressTypeSet{sptDoneWrite}
                           && s2->SoundProgressType() == TSoundProgressTypeSet{sptDoneWrite};
                },
                30000);
            // Copied now, because the deletion below removes the files from the kits.
            seen->Kit1 = kit1->KitFiles.value(path);
            seen->Kit2 = kit2->KitFiles.value(path);
            // Kit 3 must have neither the file nor a single write command, so an upload that was
            // begun and dropped would show too.
            seen->Kit3Untouched = !kit3->KitFiles.contains(path) && kit3->Received(307) == 0;

            // A new listing gives the page indexes that delete needs.
            editor->GetSoundFileInfoFromTagers();
            // Both kits must have reported a page index above 0 before the delete button is used;
            // if one does not, Deleted stays false.
            if (!QTest::qWaitFor([&] { return s1->STMFileInfo().page_ix > 0 && s2->STMFileInfo().page_ix > 0; },
                                 10000))
                return;
            // The row's buttons show the busy state of the last rebuild, as a
            // change of the tagger selection makes one.
            if (focusedRow()->fDeleteSoundInTagerButton->isEnabled())
                return;
            // The button is still disabled just before this call and enabled just after it, which
            // shows that the rebuild is what refreshes it.
            editor->UpdateSoundList();
            if (!focusedRow()->fDeleteSoundInTagerButton->isEnabled())
                return;
            AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *q) { ClickIn(q, QStringLiteral("Yes")); });
            focusedRow()->fDeleteSoundInTagerButton->click();
            seen->Deleted = QTest::qWaitFor(
                [&] { return !kit1->KitFiles.contains(path) && !kit2->KitFiles.contains(path); }, 10000);

            // The kits now answer late: the upload is under way at the close.
            kit1->KitWriteReplyDelayMs = kit2->KitWriteReplyDelayMs = 60000;
            // The first upload has already sent write commands, so the second is recognised by
            // growth over these counts. The replies are held back for 60 s against a wait of 10 s,
            // so it cannot finish before the close.
            const int before1 = kit1->Received(307);
            const int before2 = kit2->Received(307);
            focusedRow()->fSendSoundToTagerButton->click();
            if (!QTest::qWaitFor([&] { return kit1->Received(307) > before1 && kit2->Received(307) > before2; },
                                 10000))
                return;
            AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *q) { ClickIn(q, QStringLiteral("Yes")); });
            editor->close();
            // Checked right after close without waiting: the cancellation has to be complete when
            // close returns, on both kits.
            seen->Cancelled = editor->isHidden() && s1->SoundProgressType() == TSoundProgressTypeSet{sptCancelWrite}
                              && s2->SoundProgressType() == TSoundProgressTypeSet{sptCancelWrite};
        });
        // A hidden button still runs its handler on click, as long as it is enabled. The call
        // returns after the editor has closed, so the results can be read directly.
        page()->btnSettingSoundInTager->click();
        QVERIFY(seen->Opened);
        QVERIFY(seen->Listed);
        // An empty chunk would equal the empty value that a kit returns for a missing file, and
        // the upload checks would pass without any upload. The lower bound rules this out.
        QVERIFY(seen->Chunk.size() > 2900);
        QVERIFY(seen->Uploaded);
        QCOMPARE(seen->Kit1, seen->Chunk);
        QCOMPARE(seen->Kit2, seen->Chunk);
        QVERIFY(seen->Kit3Untouched);
        QVERIFY(seen->Deleted);
        QVERIFY(seen->Cancelled);
        // The dispatcher's events are the editor's no longer.
        QVERIFY(!GetManagerProtoServer()->Events().OnStmWriteFileReplyReceived);
        QVERIFY(!GetManagerProtoServer()->Events().OnStmLsDirReplyReceived);
        // The entry stays hidden even after it has been used.
        QVERIFY(page()->btnSettingSoundInTager->isHidden());
    }

    // Pictures of the change-ID tab outdoors, the sounds page, the tagger
    // parameter page and the editor during an upload, saved only when
    // TLX_SCREENSHOT_DIR names a folder.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TLX_SCREENSHOT_DIR is not set");
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed (deps.sh installs it)");
        form->resize(1280, 860);
        // The short wait lets layout and painting settle before the grab. A failed save is
        // recorded as a failure, yet leaves only this lambda, so the remaining pictures are still
        // taken.
        const auto shot = [dir](QWidget *AWidget, const QString &AName) {
            QTest::qWait(200);
            QVERIFY(AWidget->grab().save(dir + u'/' + AName));
        };
        form->ShowWorkspacePage(form->tbsSettings);
        form->AdvPageControl4->setCurrentWidget(form->AdvPageControl4->findChild<QWidget *>(
            QStringLiteral("tbsSettings_ChanegID")));
        page()->cbxTagerType->setCurrentIndex(3);
        shot(form.get(), QStringLiteral("change_id_outdoor.png"));
        form->ShowWorkspacePage(form->tbsSounds);
        shot(form.get(), QStringLiteral("sounds_page.png"));
        form->ShowWorkspacePage(form->tbsParamsComplect);
        for (int id : {1, 2, 3})
            form->TLXTagerParamsListBox()->AddTagerParams(id, true, "Auto", "10", "30", "100 %", "25", "600",
                                                          "80 %", "3 s", "1 s", "Off", "Off", "3");
        shot(form.get(), QStringLiteral("params_page.png"));

        const QString file = home.Path() + QStringLiteral("/shot.wav");
        // A longer file than in the upload test, together with the 20 ms delay per reply set
        // below, keeps the upload running long enough to be pictured half way.
        QVERIFY(WriteWavFile(file, 20000));
        TSimDevice *kit1 = kit(1);
        kit1->KitWriteReplyDelayMs = 20;
        // Becomes true only when the editor picture has been saved, so each early return in the
        // handler fails the final check.
        auto taken = std::make_shared<bool>(false);
        AnswerNextWindow(QStringLiteral("formSoundEdit"), [taken, file, kit1, dir](QWidget *w) {
            auto *editor = qobject_cast<TformSoundEdit *>(w);
            if (!editor)
                return;
            // Nothing else in this handler closes the editor, so the guard closes it on every way
            // out and answers Yes to the question about the running upload. Without it the click
            // that opened the editor would not return.
            const auto closeAnyway = qScopeGuard([editor] {
                AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *q) { ClickIn(q, QStringLiteral("Yes")); });
                editor->close();
            });
            TTagerSoundProcessor *p1 = editor->Core().Processor(1);
            if (!QTest::qWaitFor([&] { return p1->InitSoundList(); }, 10000))
                return;
            TTLXVirtualStringTree *tagers = editor->TagerListBox()->TreeList();
            // One kit is enough for the picture; the others are deselected.
            for (PVirtualNode n = tagers->GetFirst(); n; n = tagers->GetNext(n))
                tagers->SetSelected(n, editor->TagerListBox()->Processor(n)->TagerID() == 1);
            TTLXVirtualStringTree *sounds = editor->TagerSoundListBox()->TreeList();
            for (PVirtualNode n = sounds->GetFirst(); n; n = sounds->GetNext(n))
                if (sounds->Text(n, 0) == QLatin1String("injured")) {
                    sounds->SetSelected(n, true);
                    sounds->SetFocusedNode(n);
                }
            editor->BrowseSoundFileClick(file);
            editor->SendSoundToTagerClick();
            TTagerSoundCustom *s1 = nullptr;
            p1->TagerSoundList()->GetSound(QStringLiteral("injured"), s1);
            if (!QTest::qWaitFor(
                    [&] {
                        const TTagerProgressInfo &i = s1->TagerProgressInfo();
                        // The total stays 0 until the upload has begun. After that more than a
                        // third must be done: with a total of 300, position 100 is still too early
                        // and 101 is enough.
                        return i.fProgressTotalByte > 0 && i.fProgressPositionByte * 3 > i.fProgressTotalByte;
                    },
                    30000))
                return;
            // Asks for a repaint and gives it time, so that the picture shows the progress reached
            // and not an older state of the row.
            editor->TagerSoundListBox()->TreeList()->Invalidate();
            QTest::qWait(100);
            *taken = editor->grab().save(dir + QStringLiteral("/editor_upload.png"));
        });
        page()->btnSettingSoundInTager->click();
        QVERIFY(*taken);
    }
};

QTEST_MAIN(TestMainFormDeviceServiceDevsim)
#include "test_main_form_device_service_devsim.moc"
