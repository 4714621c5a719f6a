// The tagger sound editor against simulated kits on 127.0.0.1 through the
// program's device server: the listing makes the kits selectable, the
// upload writes the WAV's data chunk into both kits' file systems byte for
// byte, delete removes it, a failing write ends in an error.

#include "tools/loopback_fleet.h"
#include "devsim/simulator.h"
#include "foundation/settings_manager.h"
#include "foundation/widgets/modal_answer.h"
#include "game/game_fixture.h"
#include "game/manager_tagers.h"
#include "protocol/manager_proto_server.h"
#include "ui/widgets/frm_sound_edit.h"

#include "ui/wav_fixture.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace tlx;
using namespace tlx::testing;

namespace {

const QHostAddress Local(QHostAddress::LocalHost);

// A program folder in the outdoor mode, the device server on 127.0.0.1 and
// the kit manager, started.
struct TKitService
{
    // The order matters. An earlier test's server is freed first, so that this one starts fresh on
    // the loopback address. The kit manager is published before Server->Start, so that it is in
    // place when the first kit reports. Home is a member and already exists when this body runs.
    TKitService()
    {
        SetProgramMode(AptNoTulex);
        FreeManagerProtoServer();
        Server = ServeOnLoopback();
        Server->UDPListener().SetUDPLogEnabled(false);
        Kits = std::make_unique<TManagerTagersClass>(TManagerTagersTimings{0, 1000, {}});
        SetManagerTagers(Kits.get());
        Server->Start();
    }
    // Simulated kits AKits, started against the service.
    std::unique_ptr<TSimulator> StartKits(const QList<int> &AKits)
    {
        // The fleet's settings are taken from the server, so they can be filled in only once the
        // service exists. The caller owns the simulator and has to stop it while the service is
        // still alive.
        TSimFleetConfig config;
        config.Kits = AKits;
        SetLoopbackFleet(config, *Server);
        auto sim = std::make_unique<TSimulator>(config);
        sim->Start();
        return sim;
    }
    TProgramHome Home;
    // A plain pointer without ownership: the server is freed through FreeManagerProtoServer, by
    // the next TKitService or by cleanupTestCase.
    TManagerProtoServer *Server = nullptr;
    std::unique_ptr<TManagerTagersClass> Kits;
};

} // namespace

class TestFrmSoundEditDevsim : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase()
    {
        // Runs once after both tests and frees the server that the last service left behind.
        FreeManagerProtoServer();
        FreeSettingManagers();
    }
    void uploadToTwoKits();
    void stalledKitCancelledThenUploadedAgain();
};

void TestFrmSoundEditDevsim::uploadToTwoKits()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed (deps.sh installs it)");
    TKitService service;
    TProgramHome &home = service.Home;
    TManagerTagersClass &kits = *service.Kits;
    auto sim = service.StartKits({1, 2});
    TSimDevice *kit1 = sim->Find(TSimKind::Kit, 1);
    TSimDevice *kit2 = sim->Find(TSimKind::Kit, 2);
    QVERIFY(kit1 && kit2);
    // Set before the form asks for a listing. It affects the first listing alone, so the same
    // request repeated below succeeds without changing the simulator.
    kit2->KitFirstListingStatus = 50;  // not complete yet: kit 2 cannot be selected
    QTRY_VERIFY_WITH_TIMEOUT(kits.GetTagerComplect(1)->Online() && kits.GetTagerComplect(2)->Online(), 5000);

    {
        // The inner block destroys the form while the server, the kit manager and the simulated
        // kits still exist.
        TformSoundEdit form(nullptr, TTagerSoundTimings{20, 20});
        form.Initialize();
        form.Core().Hook();
        form.GetSoundFileInfoFromTagers();
        TTagerSoundProcessor *p1 = form.Core().Processor(1);
        TTagerSoundProcessor *p2 = form.Core().Processor(2);
        QVERIFY(p1->Online());
        QTRY_COMPARE_WITH_TIMEOUT(kit1->Received(303), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(p1->InitSoundList(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(kit2->Received(303), 1, 5000);
        // A fixed wait is needed because the next check is that something has not happened. A
        // retrying check would pass at once, before the replies had even arrived.
        QTest::qWait(200);  // its three replies, the last with 50
        QVERIFY(!p2->InitSoundList());
        form.GetSoundFileInfoFromTagers();  // the second listing is complete
        QTRY_VERIFY_WITH_TIMEOUT(p2->InitSoundList(), 5000);

        // Selecting comes after both listings are in, since a tagger without one refuses the
        // selection and the size of 2 below would not be reached.
        TTLXVirtualStringTree *tagers = form.TagerListBox()->TreeList();
        for (PVirtualNode n = tagers->GetFirst(); n; n = tagers->GetNext(n))
            tagers->SetSelected(n, true);
        QCOMPARE(form.SelectionTagerList().size(), 2);
        TTLXVirtualStringTree *sounds = form.TagerSoundListBox()->TreeList();
        for (PVirtualNode n = sounds->GetFirst(); n; n = sounds->GetNext(n))
            if (sounds->Text(n, 0) == QLatin1String("head_shot"))
                sounds->SetSelected(n, true);
        const QString file = home.Path() + QStringLiteral("shot.wav");
        QVERIFY(WriteWavFile(file, 3000));
        form.BrowseSoundFileClick(file);
        TTagerSoundCustom *s1 = nullptr;
        QVERIFY(p1->TagerSoundList()->GetSound(QStringLiteral("head_shot"), s1));
        QByteArray chunk;
        // The kits store the data part and not the whole WAV file, so the chunk cut from the
        // prepared stream is the value to compare with.
        QVERIFY(WavDataChunk(s1->WAVFullFileStream(), chunk));
        form.SendSoundToTagerClick();
        const QByteArray path("snd/en/head_shot");
        // A file the kit does not hold yet reads as an empty array, so the wait goes on until the
        // complete chunk is in place.
        QTRY_COMPARE_WITH_TIMEOUT(kit1->KitFiles.value(path), chunk, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(kit2->KitFiles.value(path), chunk, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(s1->SoundProgressType(), TSoundProgressTypeSet{sptDoneWrite}, 5000);
        // The begin and finish follow the close's reply: still on their way.
        QTRY_COMPARE_WITH_TIMEOUT(kit1->Received(1104), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(kit1->Received(1105), 1, 5000);

        // A new listing gives the page index; delete removes the files.
        form.GetSoundFileInfoFromTagers();
        // The upload itself does not tell the editor where the kit put the file. Both sounds need
        // their index before the delete, because the delete request names the file by that index.
        QTRY_VERIFY_WITH_TIMEOUT(s1->STMFileInfo().page_ix > 0, 5000);
        TTagerSoundCustom *s2 = nullptr;
        QVERIFY(p2->TagerSoundList()->GetSound(QStringLiteral("head_shot"), s2));
        QTRY_VERIFY_WITH_TIMEOUT(s2->STMFileInfo().page_ix > 0, 5000);
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *d) {
            if (auto *b = d->findChild<QPushButton *>(QStringLiteral("Yes")))
                b->click();
        });
        // The question opens inside this call, so its answer had to be armed above.
        form.DeleteSoundInTagerClick();
        QTRY_VERIFY_WITH_TIMEOUT(!kit1->KitFiles.contains(path) && !kit2->KitFiles.contains(path), 5000);

        // A failing status at block 3 ends kit 1's upload in an error.
        kit1->KitFailWriteAtBlock = 3;
        form.SendSoundToTagerClick();
        QTRY_COMPARE_WITH_TIMEOUT(s1->SoundProgressType(), TSoundProgressTypeSet{sptErrorWrite}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(s2->SoundProgressType(), TSoundProgressTypeSet{sptDoneWrite}, 20000);
        form.Core().Unhook();
    }
    // The answers and the simulator go while the service is alive. The global pointer is cleared
    // last, before the end of the function destroys the manager it points at.
    CancelPendingAnswers();
    sim->Stop();
    sim.reset();
    SetManagerTagers(nullptr);
}

// Follows two sounds on one kit through three uploads: one cancelled while the kit is silent, one
// that succeeds, and one that runs into the time-out. The same form is used throughout, so a state
// left over from one upload would disturb the next.
void TestFrmSoundEditDevsim::stalledKitCancelledThenUploadedAgain()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed (deps.sh installs it)");
    TKitService service;
    TProgramHome &home = service.Home;
    TManagerTagersClass &kits = *service.Kits;
    auto sim = service.StartKits({1});
    TSimDevice *kit = sim->Find(TSimKind::Kit, 1);
    QVERIFY(kit);
    QTRY_VERIFY_WITH_TIMEOUT(kits.GetTagerComplect(1)->Online(), 5000);

    {
        // A write unanswered for 1.5 s fails its sound.
        TformSoundEdit form(nullptr, TTagerSoundTimings{100, 100, 1500});
        form.Initialize();
        form.Core().Hook();
        form.GetSoundFileInfoFromTagers();
        TTagerSoundProcessor *p = form.Core().Processor(1);
        QTRY_VERIFY_WITH_TIMEOUT(p->InitSoundList(), 5000);
        form.show();
        TTLXVirtualStringTree *tagers = form.TagerListBox()->TreeList();
        tagers->SetSelected(tagers->GetFirst(), true);
        TTLXVirtualStringTree *sounds = form.TagerSoundListBox()->TreeList();
        for (PVirtualNode n = sounds->GetFirst(); n; n = sounds->GetNext(n))
            if (sounds->Text(n, 0) == QLatin1String("head_shot") || sounds->Text(n, 0) == QLatin1String("injured"))
                sounds->SetSelected(n, true);
        const QString file = home.Path() + QStringLiteral("shot.wav");
        QVERIFY(WriteWavFile(file, 3000));
        form.BrowseSoundFileClick(file);
        TTagerSoundCustom *shot = nullptr;
        TTagerSoundCustom *injured = nullptr;
        QVERIFY(p->TagerSoundList()->GetSound(QStringLiteral("head_shot"), shot));
        QVERIFY(p->TagerSoundList()->GetSound(QStringLiteral("injured"), injured));
        QByteArray chunk;
        QVERIFY(WavDataChunk(shot->WAVFullFileStream(), chunk));
        // The button name is captured by value because the inner handler runs later, when this
        // call's arguments are gone. AQuestion is a pointer and must stay valid until the dialog
        // has opened. The text is read before the click, which ends the dialog.
        const auto answer = [](const QString &AButton, QString *AQuestion = nullptr) {
            AnswerNextWindow(QStringLiteral("MessageDlgEx"), [AButton, AQuestion](QWidget *d) {
                if (auto *l = d->findChild<QLabel *>(QStringLiteral("Message")); l && AQuestion)
                    *AQuestion = l->text();
                if (auto *b = d->findChild<QPushButton *>(AButton))
                    b->click();
            });
        };

        // The kit stops answering in the middle of the first sound.
        kit->KitWriteReplyDelayMs = 60000;
        const int before = kit->Received(307);
        form.SendSoundToTagerClick();
        // Waits until a block has really reached the kit, so that the cancel hits a sound under
        // way and not one still queued.
        QTRY_VERIFY_WITH_TIMEOUT(kit->Received(307) > before, 5000);
        answer(QStringLiteral("Yes"));
        form.CancelSoundUploadClick();
        // Checked without waiting: once the call returns, the running sound and the one queued
        // behind it are both marked cancelled.
        QCOMPARE(shot->SoundProgressType(), TSoundProgressTypeSet{sptCancelWrite});
        QCOMPARE(injured->SoundProgressType(), TSoundProgressTypeSet{sptCancelWrite});
        // Nothing is under way: the close asks only whether to close.
        QString question;
        answer(QStringLiteral("No"), &question);
        form.close();
        QCOMPARE(question, QStringLiteral("Вы действительно хотите закрыть?"));
        QVERIFY(form.isVisible());

        // It answers again: both sounds reach it.
        kit->KitWriteReplyDelayMs = 0;
        form.SendSoundToTagerClick();
        // "injured" is the second sound in the queue. Once it is done the first must be done too,
        // so "head_shot" is compared without a wait.
        QTRY_COMPARE_WITH_TIMEOUT(injured->SoundProgressType(), TSoundProgressTypeSet{sptDoneWrite}, 20000);
        QCOMPARE(shot->SoundProgressType(), TSoundProgressTypeSet{sptDoneWrite});
        QCOMPARE(kit->KitFiles.value("snd/en/head_shot"), chunk);
        QCOMPARE(kit->KitFiles.value("snd/en/injured"), chunk);

        // Stalled again, no one cancels: the first sound fails after the
        // time-out and says so; the second starts.
        kit->KitWriteReplyDelayMs = 60000;
        form.SendSoundToTagerClick();
        // The 5000 ms allowed here leave room for the 1500 ms time-out and the form's 100 ms
        // timers.
        QTRY_COMPARE_WITH_TIMEOUT(shot->SoundProgressType(), TSoundProgressTypeSet{sptErrorWrite}, 5000);
        QCOMPARE(SoundProgressText(shot->SoundProgressType(), false), QStringLiteral("Ошибка"));
        // The tagger does not hold the sound yet, so its row is red: the
        // text must still stand out of its cell.
        PVirtualNode shotRow = nullptr;
        for (PVirtualNode n = sounds->GetFirst(); n; n = sounds->GetNext(n))
            if (sounds->Text(n, 0) == QLatin1String("head_shot"))
                shotRow = n;
        QVERIFY(shotRow);
        // The files are on the kit by now, but no new listing was requested after the upload, and
        // the editor learns of a stored sound from a listing.
        QVERIFY(TTagerSoundListBox::RowIsMissing(*form.TagerSoundListBox()->RowData(shotRow)));
        // The grab covers the viewport alone, so the row is first scrolled into view and given a
        // moment to be painted.
        sounds->scrollTo(sounds->IndexOf(shotRow));
        QTest::qWait(50);
        const QImage cell = sounds->viewport()
                                ->grab(sounds->GetDisplayRect(shotRow, form.TagerSoundListBox()->Col(4)->Index()))
                                .toImage();
        QVERIFY(!cell.isNull());
        // Counts the pixels that differ from the top left one, which is taken as the cell's
        // background. Text painted in the background's own colour would give 0 and fail.
        int painted = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                painted += cell.pixelColor(x, y) != cell.pixelColor(0, 0);
        QVERIFY2(painted > 20, "the progress cell shows no text");
        // The second sound gets no replies either and would itself fail after 1500 ms. The close
        // below has to come within that time, or the question would no longer speak of an upload.
        QTRY_COMPARE_WITH_TIMEOUT(injured->SoundProgressType(), TSoundProgressTypeSet{sptProccessWrite}, 5000);
        // A picture is saved only when the variable names a folder; an ordinary run skips this
        // block.
        const QString dir = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            form.resize(1184, 490);
            QTest::qWait(200);
            form.grab().save(dir + QStringLiteral("/sound_edit_timed_out.png"));
        }
        answer(QStringLiteral("Yes"), &question);
        form.close();
        QCOMPARE(question,
                 QStringLiteral("Внимание! Идет загрузка звуков в тагер. Вы действительно хотите отменить и закрыть?"));
        QVERIFY(!form.isVisible());
        form.Core().Unhook();
    }
    CancelPendingAnswers();
    sim->Stop();
    sim.reset();
    SetManagerTagers(nullptr);
}

QTEST_MAIN(TestFrmSoundEditDevsim)
#include "test_frm_sound_edit_devsim.moc"
