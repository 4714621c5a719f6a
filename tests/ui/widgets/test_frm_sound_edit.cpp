// The sound editor's tables: the tagger table refuses a tagger whose
// listing has not arrived, the sound table's texts of single and group
// rows, the red rows of missing sounds, the progress texts and the bar.

#include "ui/widgets/frm_sound_edit.h"

#include "game/game_fixture.h"

#include "foundation/settings_manager.h"
#include "game/manager_tagers.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

class TestFrmSoundEditTables : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FHome = std::make_unique<TProgramHome>();
        SetProgramMode(AptNoTulex);
        FKits = std::make_unique<TManagerTagersClass>(TManagerTagersTimings{0, 0, {}});
        SetManagerTagers(FKits.get());
    }
    void cleanup()
    {
        SetManagerTagers(nullptr);
        FKits.reset();
        FreeManagerProtoServer();
        FreeSettingManagers();
        FHome.reset();
    }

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
        tree->SetSelected(b, true);
        QVERIFY(!tree->Selected(b));
        tree->SetSelected(a, true);
        QVERIFY(tree->Selected(a));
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
        s->STMFileInfo().page_ix = 3;
        QVERIFY(!TTagerSoundListBox::RowIsMissing(*box->RowData(row)));

        TTagerSoundListItemData group;
        group.fIsGroup = true;
        group.fGroupTranslateSoundName = QStringLiteral("shot_1");
        group.fGroupSoundDescription = QStringLiteral("Выстрел");
        group.fDiffGroupSoundDescription = true;
        group.fDiffGroupSoundOriginalFileName = true;
        PVirtualNode g = box->AddSoundRow(group);
        QCOMPARE(tree->Text(g, 0), QStringLiteral("shot_1"));
        QCOMPARE(tree->Text(g, 1), QStringLiteral("*"));
        QCOMPARE(tree->Text(g, 2), QStringLiteral("*"));
        QCOMPARE(tree->Text(g, 3), QStringLiteral("*"));
        QVERIFY(!TTagerSoundListBox::RowIsMissing(*box->RowData(g)));
    }

    void progressTexts_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("text");
        auto bit = [](TSoundProgressType t) { return int(TSoundProgressTypeSet{t}.Bits()); };
        QTest::newRow("error first") << (bit(sptErrorWrite) | bit(sptCancelWrite)) << false << "Ошибка";
        QTest::newRow("cancel") << bit(sptCancelWrite) << false << "Отмена";
        QTest::newRow("waiting") << bit(sptWaitWrite) << false << "Ожидает загрузки";
        QTest::newRow("starting") << bit(sptStartWrite) << false << "Начало загрузки";
        QTest::newRow("done") << bit(sptDoneWrite) << false << "Готово";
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
            DrawProgressBar(&p, img.rect(), 0, 300);
        }
        QCOMPARE(QColor(img.pixel(10, 10)), QColor(Qt::black));
    }

private:
    std::unique_ptr<TProgramHome> FHome;
    std::unique_ptr<TManagerTagersClass> FKits;
};

QTEST_MAIN(TestFrmSoundEditTables)
#include "test_frm_sound_edit.moc"
