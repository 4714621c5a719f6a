// The device list of the settings editors and the walker that greys their
// settings areas.

#include "ui/widgets/adaptor_controls.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <QtTest>

using namespace tlx;

// Checks the device list as a table of two columns and the walker that switches a settings area.
// The list tests add records, keep the nodes they get back and look at the result through the tree
// or a lookup by number. The last test needs no list: it runs SetSettingsEnabled over a small
// widget tree, off and on again.
class TestAdaptorListBox : public QObject
{
    Q_OBJECT

private slots:
    void rowsShowNameAndStateText();
    void getAdaptorFindsTheFirstRowOfANumber();
    void oneRowAtATimeAndChangesReported();
    void settingsAreaIsGreyedAndRestored();
};

void TestAdaptorListBox::rowsShowNameAndStateText()
{
    auto *list = TCustomControlTable::Create<TTLXAdaptorListBox>();
    std::unique_ptr<TTLXAdaptorListBox> owner(list);
    QCOMPARE(list->TreeList()->Header()->ColumnCount(), 2);
    QCOMPARE(list->ColAdaptorState()->Alignment(), Qt::AlignHCenter);
    QCOMPARE(list->TreeList()->Header()->AutoSizeIndex(), list->ColAdaptorState()->Index());
    QVERIFY(!list->ColAdaptorName()->Resizable());

    // The state text is looked up by the row's State: aslNone gives the empty entry, aslOffline
    // the second, aslOnline the third.
    list->AdaptorStateName = {QString(), QStringLiteral("Не в сети"), QStringLiteral("В сети")};
    PVirtualNode group = list->AddAdaptor({0, QStringLiteral("[Все комплекты]"), aslNone, 0});
    PVirtualNode kit = list->AddAdaptor({1, QStringLiteral("ID 1"), aslOffline, 0});
    TTLXVirtualStringTree *tree = list->TreeList();
    QCOMPARE(tree->Text(group, 0), QStringLiteral("[Все комплекты]"));
    QCOMPARE(tree->Text(group, 1), QString());
    QCOMPARE(tree->Text(kit, 1), QStringLiteral("Не в сети"));
    // Written into the record directly: the tree asks for the text again at each call, so no row
    // has to be rebuilt.
    list->AdaptorData(kit)->State = aslOnline;
    QCOMPARE(tree->Text(kit, 1), QStringLiteral("В сети"));
}

void TestAdaptorListBox::getAdaptorFindsTheFirstRowOfANumber()
{
    std::unique_ptr<TTLXAdaptorListBox> list(TCustomControlTable::Create<TTLXAdaptorListBox>());
    PVirtualNode first = list->AddAdaptor({-4, QStringLiteral("yellow"), aslNone, 0});
    list->AddAdaptor({7, QStringLiteral("seven"), aslOffline, 1});
    list->AddAdaptor({-4, QStringLiteral("again"), aslNone, 2});
    // A value that is not null, so the lookup is seen to set the node itself: the first of the two
    // rows numbered -4 on a hit, null for the unknown -1. It is compared, not followed.
    PVirtualNode node = reinterpret_cast<PVirtualNode>(1);
    QVERIFY(list->GetAdaptor(-4, node));
    QCOMPARE(node, first);
    QVERIFY(!list->GetAdaptor(-1, node));
    QCOMPARE(node, nullptr);
}

void TestAdaptorListBox::oneRowAtATimeAndChangesReported()
{
    std::unique_ptr<TTLXAdaptorListBox> list(TCustomControlTable::Create<TTLXAdaptorListBox>());
    int changes = 0;
    list->OnChange = [&](QObject *) { ++changes; };
    PVirtualNode a = list->AddAdaptor({1, QStringLiteral("ID 1"), aslOffline, 0});
    PVirtualNode b = list->AddAdaptor({2, QStringLiteral("ID 2"), aslOffline, 1});
    list->SelectAdaptor(a);
    list->SelectAdaptor(b);
    // One event for each selection: moving from a to b is reported once, not once for the row left
    // and once for the new one.
    QCOMPARE(changes, 2);
    QCOMPARE(list->TreeList()->FocusedNode(), b);
    QCOMPARE(list->TreeList()->SelectedCount(), 1);
    QCOMPARE(list->TreeList()->selectionMode(), QAbstractItemView::SingleSelection);
}

void TestAdaptorListBox::settingsAreaIsGreyedAndRestored()
{
    QWidget area;
    auto *caption = new QLabel(QStringLiteral("caption"), &area);
    auto *panel = new QFrame(&area);
    auto *inner = new QLabel(QStringLiteral("inner"), panel);
    auto *box = new QCheckBox(panel);
    auto *scroll = new QScrollArea(&area);
    auto *content = new QWidget;
    auto *lineBox = new QCheckBox(content);
    scroll->setWidget(content);
    auto *slider = new QSlider(&area);

    // Labels are recoloured and stay enabled unless they are in this list, which makes them switch
    // like controls.
    SetSettingsEnabled(&area, false, {caption});
    QVERIFY(!caption->isEnabled()); // a label treated as a control
    QCOMPARE(inner->palette().color(QPalette::WindowText), QColor(0x64, 0x64, 0x64));
    // isEnabled() would be false here because the panel is off; isEnabledTo(panel) leaves the
    // panel's own state out and shows inner's flag alone.
    QVERIFY(inner->isEnabledTo(panel)); // recoloured, not disabled itself
    QVERIFY(!panel->isEnabled());
    QVERIFY(!box->isEnabled());
    QVERIFY(!slider->isEnabled());
    // The scroll area is switched as a whole; its lines keep their own state.
    QVERIFY(!scroll->isEnabled());
    QVERIFY(lineBox->isEnabledTo(content));

    SetSettingsEnabled(&area, true, {caption});
    QVERIFY(caption->isEnabled());
    QCOMPARE(inner->palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(box->isEnabled());
    QVERIFY(lineBox->isEnabled());
}

QTEST_MAIN(TestAdaptorListBox)
#include "test_adaptor_controls.moc"
