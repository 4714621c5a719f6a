// The sound editor's tables: the tagger table refuses a tagger whose
// listing has not arrived, the sound table's texts of single and group
// rows, the red rows of missing sounds, the progress texts and the bar.

#include "ui/widgets/frm_sound_edit.h"

#include "foundation/widgets/modal_answer.h"
#include "game/game_fixture.h"

#include "foundation/settings_manager.h"
#include "game/manager_tagers.h"

#include "ui/wav_fixture.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QStandardPaths>
#include <QtEndian>
#include <QPainter>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Does nothing when the dialog has no button of that name, so a wrong name shows up as an
// unanswered dialog and not as a crash.
void ClickIn(QWidget *ADialog, const QString &AName)
{
    if (auto *b = ADialog->findChild<QPushButton *>(AName))
        b->click();
}

// The WAV data every STM_WriteFile block of the link carried, in order.
QByteArray Written(const TKitLink &ALink)
{
    // The result grows over the whole life of the link, with no reset between uploads. Comparing
    // it with one sound's chunk therefore works only while the link has carried a single upload.
    QByteArray data;
    for (const auto &s : ALink.Conn->Sent)
        if (s.Cmd == 307)
            data += std::dynamic_pointer_cast<TStmWriteFileMessage>(s.Msg)->GetData();
    return data;
}

} // namespace

// QtTest runs init and cleanup around each test function and again for each data row, so no case
// sees the kit manager or program folder of another. The cases build up from single tables and
// rows, through the text and bar helpers, to the whole form with two kits connected.
class TestFrmSoundEditTables : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The program folder comes first because the mode and the managers are set up on top of
        // it. The kit manager is then published as a bare pointer while FKits keeps the ownership.
        FHome = std::make_unique<TProgramHome>();
        SetProgramMode(AptNoTulex);
        FKits = std::make_unique<TManagerTagersClass>(TManagerTagersTimings{0, 0, {}});
        SetManagerTagers(FKits.get());
    }
    void cleanup()
    {
        // Answers still waiting for a window go first, so that none of them fires in a later case.
        // The global pointer is cleared before FKits is freed, otherwise it would point at a dead
        // manager for a moment. The program folder goes last, the reverse of init.
        CancelPendingAnswers();
        SetManagerTagers(nullptr);
        FKits.reset();
        FreeManagerProtoServer();
        FreeSettingManagers();
        FHome.reset();
    }

    // Runs one tagger with its listing beside one without. Both are offline, so the refusal can be
    // pinned on the listing flag alone and not on the connection.
    void unloadedTaggerCannotBeSelected()
    {
        std::unique_ptr<TTagerListBox> box(TCustomControlTable::Create<TTagerListBox>(nullptr));
        box->TranslateLang();
        TTagerSoundProcessor loaded(4, {0, 0});
        TTagerSoundProcessor waiting(9, {0, 0});
        loaded.SetInitSoundList(true);
        PVirtualNode a = box->AddTager(&loaded);
        PVirtualNode b = box->AddTager(&waiting);
        TTLXVirtualStringTree *tree = box->TreeList();
        QCOMPARE(tree->Text(a, 0), QStringLiteral("ID4"));
        QCOMPARE(tree->Text(b, 2), QStringLiteral("Нет списка"));
        QCOMPARE(tree->Text(a, 2), QStringLiteral("Список загружен"));
        QCOMPARE(tree->Text(b, 1), QStringLiteral("Offline"));
        // The refusal is silent: SetSelected returns normally and the row simply stays unselected,
        // so the state has to be read back.
        tree->SetSelected(b, true);
        QVERIFY(!tree->Selected(b));
        tree->SetSelected(a, true);
        QVERIFY(tree->Selected(a));
        // Nothing is called on the box after the flag changes. The same row becomes selectable and
        // its text switches, which shows that the table reads the processor live and keeps no copy
        // of the state.
        waiting.SetInitSoundList(true);
        tree->SetSelected(b, true);
        QVERIFY(tree->Selected(b));
        QCOMPARE(tree->Text(b, 2), QStringLiteral("Список загружен"));
    }

    void soundRowTexts()
    {
        std::unique_ptr<TTagerSoundListBox> box(TCustomControlTable::Create<TTagerSoundListBox>(nullptr));
        box->TranslateLang();
        QCOMPARE(box->Col(4)->Width(), 150);
        // The tools panel is 4 * h + 9 wide and ends 2 pixels inside the cell, so the column needs
        // a little more than the panel. With h = 20 the column is 92 and the panel 89, which
        // leaves 1 pixel at the left.
        QCOMPARE(box->Col(5)->Width(), 4 * box->TreeList()->DefaultNodeHeight() + 12);
        TTagerSoundProcessor p(4, {0, 0});
        p.TagerSoundList()->AddSound(QStringLiteral("injured"), QStringLiteral("Ранен"));
        TTagerSoundCustom *s = p.TagerSoundList()->Items(0);
        TTagerSoundListItemData single;
        single.fTagerSoundCustom = s;
        PVirtualNode row = box->AddSoundRow(single);
        TTLXVirtualStringTree *tree = box->TreeList();
        QCOMPARE(tree->Text(row, 0), QStringLiteral("injured"));
        QCOMPARE(tree->Text(row, 1), QStringLiteral("Ранен"));
        QCOMPARE(tree->Text(row, 2), QStringLiteral("-"));
        QVERIFY(TTagerSoundListBox::RowIsMissing(*box->RowData(row)));
        // The row refers to the sound by pointer, so setting a page index on the sound is enough
        // to end the missing state; the row itself is not touched.
        s->STMFileInfo().page_ix = 3;
        QVERIFY(!TTagerSoundListBox::RowIsMissing(*box->RowData(row)));

        TTagerSoundListItemData group;
        group.fIsGroup = true;
        group.fGroupTranslateSoundName = QStringLiteral("shot_1");
        group.fGroupSoundDescription = QStringLiteral("Выстрел");
        // The two difference flags win over the stored group texts: the description "Выстрел" is
        // set above, yet column 1 shows a star. Without these flags a group would suggest that its
        // sounds agree.
        group.fDiffGroupSoundDescription = true;
        group.fDiffGroupSoundOriginalFileName = true;
        PVirtualNode g = box->AddSoundRow(group);
        QCOMPARE(tree->Text(g, 0), QStringLiteral("shot_1"));
        QCOMPARE(tree->Text(g, 1), QStringLiteral("*"));
        QCOMPARE(tree->Text(g, 2), QStringLiteral("*"));
        QCOMPARE(tree->Text(g, 3), QStringLiteral("*"));
        // A group is not marked missing although it has no sound pointer and no page index of its
        // own.
        QVERIFY(!TTagerSoundListBox::RowIsMissing(*box->RowData(g)));
    }

    // A row's two panels and seven buttons: sizes, places, names, hints;
    // which buttons a busy row or one without a chosen file offers; only
    // the focused row shows them.
    void rowButtons_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("diff");
        // One digit per button in the order of the list built in rowButtons. "1001100" reads as
        // browse on, play off, stop off, play in tagger on, delete on, upload off and cancel off:
        // without one chosen file there is nothing local to play or send. Busy outranks that, so
        // both busy rows expect the cancel button alone.
        QTest::addColumn<QString>("enabled");  // browse, play, stop, in tagger, delete, upload, cancel
        QTest::newRow("idle with a file") << false << false << "1111110";
        QTest::newRow("no file chosen") << false << true << "1001100";
        QTest::newRow("busy") << true << false << "0000001";
        QTest::newRow("busy without file") << true << true << "0000001";
    }
    void rowButtons()
    {
        QFETCH(bool, busy);
        QFETCH(bool, diff);
        QFETCH(QString, enabled);
        std::unique_ptr<TTagerSoundListBox> box(TCustomControlTable::Create<TTagerSoundListBox>(nullptr));
        box->TranslateLang();
        box->resize(1000, 400);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        TTagerSoundProcessor p(4, {0, 0});
        p.TagerSoundList()->AddSound(QStringLiteral("injured"), QStringLiteral("Ранен"));
        p.TagerSoundList()->AddSound(QStringLiteral("shot_1"), QStringLiteral("Выстрел"));
        TTLXVirtualStringTree *tree = box->TreeList();
        // Two rows are needed so that the focus can move away and come back.
        PVirtualNode rows[2];
        for (int i = 0; i < 2; ++i) {
            TTagerSoundListItemData d;
            d.fTagerSoundCustom = p.TagerSoundList()->Items(i);
            rows[i] = box->AddSoundRow(d);
            // The controls are made on the record the tree holds for the row, not on the local d,
            // which ends with the loop pass. The checks below fetch their buttons from the same
            // record.
            box->PrepareNodeControls(*box->RowData(rows[i]));
        }
        // This reference points into the row's record, so it must not be used once the row is
        // deleted. That is why the panel is put into a QPointer before DeleteNode.
        TTagerSoundListItemData &d = *box->RowData(rows[0]);
        const int h = tree->DefaultNodeHeight();
        QCOMPARE(d.fFileNamePanel->width(), 3 * h + 9);
        QCOMPARE(d.fToolsPanel->width(), 4 * h + 9);
        QCOMPARE(d.fFileNamePanel->parentWidget(), box.get());
        const QList<QToolButton *> buttons = {d.fBrowserSoundFileName,    d.fPlaySoundFileName,
                                              d.fStopSoundFileName,       d.fPlaySoundInTagerButton,
                                              d.fDeleteSoundInTagerButton, d.fSendSoundToTagerButton,
                                              d.fCancelSoundToTagerButton};
        // The first three offsets belong to the file panel and the other four to the tools panel,
        // each counted from its own panel's left edge. With h = 20 they are 3, 23, 46 and 2, 23,
        // 46, 69. The last button then ends at 89, exactly the width of the tools panel.
        const QList<int> lefts = {3, h + 3, 2 * h + 6, 2, h + 3, 2 * h + 6, 3 * h + 9};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(buttons[i]->x(), lefts[i]);
            QCOMPARE(buttons[i]->size(), QSize(h, h));
        }
        QCOMPARE(d.fSendSoundToTagerButton->objectName(), QStringLiteral("fSendSoundToTagerButton"));
        QCOMPARE(d.fDeleteSoundInTagerButton->toolTip(), QStringLiteral("Удалить звук стагера"));
        d.fBusy = busy;
        d.fDiffGroupSoundOriginalFileName = diff;
        // The flags are set on the record first, because this call is what turns them into enabled
        // and disabled buttons.
        TTagerSoundListBox::StateNodeControls(d);
        QString shown;
        for (QToolButton *b : buttons)
            shown += b->isEnabled() ? u'1' : u'0';
        QCOMPARE(shown, enabled);

        // No row has been focused up to here, so the panels must still be hidden. isHidden asks
        // about the panel itself, whatever the state of the windows around it.
        QVERIFY(d.fFileNamePanel->isHidden());
        tree->SetFocusedNode(rows[1]);
        QVERIFY(d.fToolsPanel->isHidden());
        QVERIFY(!box->RowData(rows[1])->fToolsPanel->isHidden());
        tree->SetFocusedNode(rows[0]);
        QVERIFY(!d.fToolsPanel->isHidden());
        QVERIFY(box->RowData(rows[1])->fToolsPanel->isHidden());
        // Right edge 2 pixels inside the tools cell.
        const QRect cell = tree->GetDisplayRect(rows[0], 5);
        // The cell rectangle is in viewport coordinates while the panels are placed in the box, so
        // the viewport's origin has to be added. A cell reaching past the visible area is cut at
        // the viewport's edge: with a cell right of 950, a viewport right of 900 and an origin of
        // 1, the panel ends at 1 + 900 - 2 = 899.
        const QPoint origin = tree->viewport()->mapTo(box.get(), QPoint(0, 0));
        QCOMPARE(d.fToolsPanel->geometry().right(), origin.x() + qMin(cell.right(), tree->viewport()->rect().right()) - 2);
        QCOMPARE(d.fToolsPanel->y(), origin.y() + cell.top());
        // Deleting a row frees its panels.
        QPointer<QWidget> panel = d.fToolsPanel;
        // The panel's deletion may be deferred to the event loop, so the next check waits for the
        // pointer to clear instead of testing it at once.
        tree->DeleteNode(rows[0]);
        QTRY_VERIFY(panel.isNull());
    }

    void progressTexts_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("text");
        // Turns one state into the mask of a set holding just that state. Masks can be joined with
        // | and stored in an int column; progressTexts rebuilds the set with FromBits.
        auto bit = [](TSoundProgressType t) { return int(TSoundProgressTypeSet{t}.Bits()); };
        // A sound can carry two states at once. Error and cancel together must read as the error,
        // so the order in which the states are tested matters.
        QTest::newRow("error first") << (bit(sptErrorWrite) | bit(sptCancelWrite)) << false << "Ошибка";
        QTest::newRow("cancel") << bit(sptCancelWrite) << false << "Отмена";
        QTest::newRow("waiting") << bit(sptWaitWrite) << false << "Ожидает загрузки";
        QTest::newRow("starting") << bit(sptStartWrite) << false << "Начало загрузки";
        QTest::newRow("done") << bit(sptDoneWrite) << false << "Готово";
        // The same state gives a text for a group and an empty text for a single sound, whose cell
        // is left free for the bar.
        QTest::newRow("writing group") << bit(sptProccessWrite) << true << "В процессе...";
        QTest::newRow("writing single: the bar") << bit(sptProccessWrite) << false << "";
        QTest::newRow("nothing") << 0 << false << "";
    }
    void progressTexts()
    {
        QFETCH(int, bits);
        QFETCH(bool, group);
        QFETCH(QString, text);
        QCOMPARE(SoundProgressText(TSoundProgressTypeSet::FromBits(quint32(bits)), group), text);
    }

    void progressBarFillsItsShare()
    {
        QImage img(106, 20, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            // The inner block ends the painter before the pixels are read and before the image is
            // filled again.
            QPainter p(&img);
            p.setBrush(Qt::black);
            DrawProgressBar(&p, img.rect(), 50, 100);
        }
        // Inset 3: the bar spans x 3..102; half of it is green at mid-height
        // away from the text in the middle.
        QCOMPARE(QColor(img.pixel(10, 10)), QColor(Qt::green));
        QCOMPARE(QColor(img.pixel(90, 10)), QColor(Qt::black));
        img.fill(Qt::black);
        {
            QPainter p(&img);
            p.setBrush(Qt::black);
            // Zero of 300 must paint no green at all, not even at x = 10, which was green at 50 of
            // 100.
            DrawProgressBar(&p, img.rect(), 0, 300);
        }
        QCOMPARE(QColor(img.pixel(10, 10)), QColor(Qt::black));
    }

    // Takes the form through a whole session: listings, selection, browse, upload, delete, and a
    // close during an upload. The kits are bare links, so the test plays their part and feeds each
    // reply by hand.
    void editorUploadsToTwoKitsDeletesAndCancels()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed (deps.sh installs it)");
        const TKitLink kit1 = ConnectKit(1, 1001);
        const TKitLink kit2 = ConnectKit(2, 1002);
        TformSoundEdit form(nullptr, TTagerSoundTimings{0, 0, 0});
        form.Initialize();
        // The core must be hooked before the listings are requested, because the kits' replies
        // reach it through the server's events.
        form.Core().Hook();
        form.GetSoundFileInfoFromTagers();
        QCOMPARE(form.TagerListBox()->TreeList()->RootNodeCount(), 2);
        QVERIFY(kit1.Conn->Last<TStmLsDirMessage>(303));
        QVERIFY(kit2.Conn->Last<TStmLsDirMessage>(303));
        for (const TKitLink *k : {&kit1, &kit2}) {
            IStmLsDirReplyMessage m = NewStmLsDirReplyMessage();
            // Status 100 marks the listing as complete, without which the rows selected below
            // would refuse the selection. Page index 11 comes back later in the delete requests.
            m->SetStatus(100);
            IStmDirReplyMessage f = NewStmDirReplyMessage();
            f->SetFilename("snd/en/injured");
            f->SetSize(100);
            f->SetPageIx(11);
            m->GetFiles().append(f);
            Receive(*k, 303, m);
        }
        TTLXVirtualStringTree *tagers = form.TagerListBox()->TreeList();
        for (PVirtualNode n = tagers->GetFirst(); n; n = tagers->GetNext(n))
            tagers->SetSelected(n, true);
        QCOMPARE(form.SelectionTagerList().size(), 2);
        TTLXVirtualStringTree *sounds = form.TagerSoundListBox()->TreeList();
        // Each kit listed one file, yet the table has 27 rows: its length does not follow what the
        // kits hold.
        QCOMPARE(sounds->RootNodeCount(), 27);
        for (PVirtualNode n = sounds->GetFirst(); n; n = sounds->GetNext(n))
            if (sounds->Text(n, 0) == QLatin1String("injured"))
                sounds->SetSelected(n, true);

        // The space, the apostrophe and the double quotes must survive the way from the browse
        // step to the prepared WAV; a path put unquoted into a command line would break here.
        const QString file = FHome->Path() + QStringLiteral("my sound's \"name\".wav");
        QVERIFY(WriteWavFile(file, 2000));
        form.BrowseSoundFileClick(file);
        TTagerSoundCustom *s1 = nullptr;
        TTagerSoundCustom *s2 = nullptr;
        QVERIFY(form.Core().Processor(1)->TagerSoundList()->GetSound(QStringLiteral("injured"), s1));
        QVERIFY(form.Core().Processor(2)->TagerSoundList()->GetSound(QStringLiteral("injured"), s2));
        QByteArray chunk;
        QVERIFY(WavDataChunk(s1->WAVFullFileStream(), chunk));
        // Guards the comparisons below: with an empty chunk they would pass even if nothing had
        // been sent.
        QVERIFY(chunk.size() > 1900);
        QCOMPARE(s1->SoundOriginalFileName(), file);

        form.SendSoundToTagerClick();
        QVERIFY(s1->Busy() && s2->Busy());
        // Runs the two timer steps by hand and in this order, first the list's pull and then the
        // sound's own start, so the upload does not depend on real time.
        for (TTagerSoundCustom *s : {s1, s2}) {
            s->TagerSoundList()->PullSendSoundInTagerTimer();
            s->StartSendSoundTimerTimer();
        }
        // Both kits answer every block until done.
        for (int round = 0; round < 100 && (s1->Busy() || s2->Busy()); ++round)
            for (const TKitLink *k : {&kit1, &kit2}) {
                TTagerSoundCustom *s = k == &kit1 ? s1 : s2;
                if (!s->Busy())
                    continue;
                // Data blocks are answered with 99 and the closing request with 0. With 5 blocks,
                // replies stay at 99 until the index has reached 5 and the last request carries
                // flag 4. The index alone is not enough, since the last request on the link could
                // still be a data block.
                const bool closing = s->WriteFileBlockIndex() >= int(s->WriteFileBlockArray().size())
                                     && k->Conn->Last<TStmWriteFileMessage>(307)->GetFlags() == 4;
                IStmWriteFileReplyMessage r = NewStmWriteFileReplyMessage();
                r->SetStatus(closing ? 0 : 99);
                Receive(*k, 307, r);
            }
        QCOMPARE(s1->SoundProgressType(), TSoundProgressTypeSet{sptDoneWrite});
        QCOMPARE(s2->SoundProgressType(), TSoundProgressTypeSet{sptDoneWrite});
        QCOMPARE(Written(kit1), chunk);
        QCOMPARE(Written(kit2), chunk);

        // The answer is armed before the call, because the click opens a modal question and does
        // not return until it is answered.
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *d) { ClickIn(d, QStringLiteral("Yes")); });
        form.DeleteSoundInTagerClick();
        QCOMPARE(kit1.Conn->Last<TStmDelFileMessage>(305)->GetPageIx(), 11u);
        QCOMPARE(kit2.Conn->Last<TStmDelFileMessage>(305)->GetPageIx(), 11u);
        // The test hands in no reply to the delete, yet the index 11 is already gone from the
        // sound.
        QCOMPARE(s1->STMFileInfo().page_ix, 0);

        // Closing mid-upload: No keeps the window and the upload, Yes cancels.
        form.SendSoundToTagerClick();
        s1->TagerSoundList()->PullSendSoundInTagerTimer();
        s1->StartSendSoundTimerTimer();
        form.show();
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *d) { ClickIn(d, QStringLiteral("No")); });
        QVERIFY(!form.close());
        QVERIFY(s1->Busy());
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *d) { ClickIn(d, QStringLiteral("Yes")); });
        QVERIFY(form.close());
        QCOMPARE(s1->SoundProgressType(), TSoundProgressTypeSet{sptCancelWrite});
        QCOMPARE(s2->SoundProgressType(), TSoundProgressTypeSet{sptCancelWrite});
        // After Unhook the server must hold no write handler, otherwise a late reply would call
        // into a form that is about to be destroyed.
        form.Core().Unhook();
        QVERIFY(!GetManagerProtoServer()->Events().OnStmWriteFileReplyReceived);
    }

private:
    std::unique_ptr<TProgramHome> FHome;
    std::unique_ptr<TManagerTagersClass> FKits;
};

QTEST_MAIN(TestFrmSoundEditTables)
#include "test_frm_sound_edit.moc"
