// The tagger parameter table: its rows after Init, the row update that
// hides and shows, the captions of the active language and the column
// widths of wrapped captions.

#include "ui/widgets/tager_params_controls.h"

#include "foundation/translate_language.h"
#include "foundation/version_info.h"
#include "foundation/widgets/sprite_btn.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"

#include <QFontMetrics>
#include <QtTest>

using namespace tlx;

namespace {

// A full row has 13 cells, the ID in column 0 and the twelve parameter texts after it. Tests that
// only care about the texts drop the ID with mid(1).
QStringList Row(TTLXTagerParamsListBox *ABox, PVirtualNode ANode)
{
    QStringList cells;
    for (int c = 0; c < TTLXTagerParamsListBox::ColumnCount; ++c)
        cells << ABox->TreeList()->Text(ANode, c);
    return cells;
}

// The numbering starts at 1, so entry i holds the text for table column i + 1: Texts("a")[4] is
// "a5" and lands in column 5.
QStringList Texts(const QString &APrefix)
{
    QStringList t;
    for (int i = 1; i <= 12; ++i)
        t << APrefix + QString::number(i);
    return t;
}

// T must hold at least twelve entries, as each one is read by index.
void Add(TTLXTagerParamsListBox *ABox, int AID, bool AVisible, const QStringList &T)
{
    ABox->AddTagerParams(AID, AVisible, T[0], T[1], T[2], T[3], T[4], T[5], T[6], T[7], T[8], T[9], T[10], T[11]);
}

} // namespace

// QtTest runs init and cleanup around each test function, and around each data row of rowUpdate,
// so every case starts with a new table that has no rows until it calls Init itself.
class TestTagerParamsControls : public QObject
{
    Q_OBJECT

private slots:
    // The table is made without a parent, so no widget deletes it and cleanup has to.
    void init() { FBox = TCustomControlTable::Create<TTLXTagerParamsListBox>(nullptr); }
    void cleanup()
    {
        delete FBox;
        FBox = nullptr;
        FreeManagerLanguage();
    }

    void initMakesNumberedEmptyRows()
    {
        FBox->Init(127);
        QCOMPARE(FBox->TreeList()->RootNodeCount(), 127);
        PVirtualNode seven = FBox->FindTagerNode(7);
        QVERIFY(seven);
        QCOMPARE(Row(FBox, seven), (QStringList{"ID 7"} + QStringList(12, QString())));
        QVERIFY(FBox->RowVisible(seven));
        FBox->Init(3);  // a second Init replaces the rows
        QCOMPARE(FBox->TreeList()->RootNodeCount(), 3);
        FBox->Init(0);
        QCOMPARE(FBox->TreeList()->RootNodeCount(), 0);
    }

    void rowUpdate_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("changes");
        // 0 and 128 lie just outside the 1 to 127 that Init(127) makes, so adding them must leave
        // every row empty; 5 is the ordinary case.
        QTest::newRow("0: no row") << 0 << false;
        QTest::newRow("128: no row") << 128 << false;
        QTest::newRow("5") << 5 << true;
    }
    void rowUpdate()
    {
        QFETCH(int, id);
        QFETCH(bool, changes);
        FBox->Init(127);
        Add(FBox, id, true, Texts("a"));
        // All rows are walked, not just the addressed one, so a text written to a wrong row fails
        // the test too.
        for (PVirtualNode n = FBox->TreeList()->GetFirst(); n; n = FBox->TreeList()->GetNext(n)) {
            // With changes false no row counts as the target, and empty texts are expected
            // everywhere.
            const bool mine = changes && FBox->TagerParams(n)->ID == id;
            QCOMPARE(Row(FBox, n).mid(1), mine ? Texts("a") : QStringList(12, QString()));
        }
    }

    void hiddenRowKeepsItsTexts()
    {
        FBox->Init(10);
        PVirtualNode node = FBox->FindTagerNode(4);
        Add(FBox, 4, true, Texts("a"));
        // Hiding ignores the texts passed along: the row must still read a1 to a12 afterwards, not
        // b1 to b12.
        Add(FBox, 4, false, Texts("b"));
        QVERIFY(!FBox->RowVisible(node));
        QCOMPARE(Row(FBox, node).mid(1), Texts("a"));
        QStringList next = Texts("a");
        // Index 2 is table column 3. Showing the row again has to bring in the new texts, here one
        // changed cell among eleven equal ones.
        next[2] = QStringLiteral("30");
        Add(FBox, 4, true, next);
        QVERIFY(FBox->RowVisible(node));
        QCOMPARE(Row(FBox, node).mid(1), next);
        QVERIFY(FBox->RowVisible(FBox->FindTagerNode(5)));
    }

    void captionsOfTheLanguage()
    {
        FBox->Init(2);
        FBox->TranslateLang();
        QCOMPARE(FBox->Column(0)->Text(), QStringLiteral("ID"));
        QCOMPARE(FBox->Column(1)->Text(), QStringLiteral("Перекл. р-ма стральбы"));
        QCOMPARE(FBox->Column(5)->Text(), QStringLiteral("Урон тагера"));
        QCOMPARE(FBox->Column(12)->Text(), QStringLiteral("Выстрелов в очереди"));
        // The height is taken after the first translation, so the second one is compared with a
        // header already fitted to its captions.
        const int header = FBox->TreeList()->Header()->Height();
        FBox->TranslateLang();  // again: the header never shrinks
        QCOMPARE(FBox->TreeList()->Header()->Height(), header);
    }

    void wrappedCaptionWidth()
    {
        FBox->Init(2);
        FBox->TranslateLang();
        TTLXVirtualStringTree *tree = FBox->TreeList();
        // Only the family and point size are taken over, so a bold or other style set on the
        // tree's font stays out of the expected widths.
        QFont font(tree->font().family());
        font.setPointSizeF(tree->font().pointSizeF());
        const QFontMetrics fm(font);
        // "Урон тагера": as wide as its wider word plus 14.
        const int wider = std::max(fm.horizontalAdvance(QStringLiteral("Урон")),
                                   fm.horizontalAdvance(QStringLiteral("тагера")));
        QVERIFY(qAbs(FBox->Column(5)->Width() - (wider + 14)) <= 1);
        // The caption breaks into two words, one per line, so the header needs room for at least
        // two text lines.
        QVERIFY(FBox->TreeList()->Header()->Height() >= 2 * fm.height());

        // A cell text plus 15 that is wider wins.
        const QString longText = QStringLiteral("a very long cell text indeed");
        QStringList t = Texts("x");
        // Index 4 is column 5, the same column whose caption width was checked above.
        t[4] = longText;
        Add(FBox, 1, true, t);
        FBox->CalcResizeColumns();
        QCOMPARE(FBox->Column(5)->Width(), fm.horizontalAdvance(longText) + 15);
    }

    // The main window makes it on its tagger parameter page with the 127
    // kit rows and translates it with itself; the page's button stays
    // hidden and nothing fills the rows.
    void mainWindowFillsItsHiddenPage()
    {
        // This test builds a whole main window with its own table and leaves FBox alone. The
        // program home must begin before the form is made and end after the inner block has
        // destroyed it.
        tlx::testing::TProgramHome home;
        home.Begin();
        ReadVersionInfo();
        {
            TMainForm form;
            QVERIFY(form.Initialize());
            TTLXTagerParamsListBox *table = form.TLXTagerParamsListBox();
            QVERIFY(table);
            QCOMPARE(table->parentWidget(), form.tbsParamsComplect);
            QCOMPARE(table->TreeList()->RootNodeCount(), 127);
            QCOMPARE(Row(table, table->TreeList()->GetFirst()),
                     QStringList({"ID 1", "", "", "", "", "", "", "", "", "", "", "", ""}));
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(table->Column(2)->Text(), QStringLiteral("Обоймы"));
            QVERIFY(form.btnLeftPanel_ParamsComplect->isHidden());
        }
        home.End();
    }

private:
    TTLXTagerParamsListBox *FBox = nullptr;
};

// The macro supplies main with the application object that widgets need. The moc include after it
// is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTagerParamsControls)
#include "test_tager_params_controls.moc"
