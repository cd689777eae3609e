/*
 * These tests build NSToolbarMain directly and check what it offers: its fixed settings, the items
 * it makes for an identifier and the row that populate() puts on the bar. Items come either from
 * itemForItemIdentifier, which makes a new one on each request, or from populate(), which fills
 * the bar once and can be called again without effect. Both leave their traces in myItems, whose
 * size the tests count. The last test needs a real, shown window, because positions exist only
 * after layout.
 */
#include "app/toolbar.h"
#include "appenvironment.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

QStringList identifiersOf(const QList<NSToolbarItem*>& items) {
    QStringList ids;
    for (NSToolbarItem* i : items) ids << i->ItemIdentifier();
    return ids;
}

// Eight entries, six buttons and two flexible spaces. The same list stands for the allowed
// identifiers, the default ones and the populated bar, so a reordering in one of them alone fails
// a test.
const QStringList defaultOrder = {"loadfiles",     "loadfolders", NSToolbarFlexibleSpaceItemIdentifier,
                                  "changenow",     "revertchanges", NSToolbarFlexibleSpaceItemIdentifier,
                                  "clearlist",     "unselectall"};

}  // namespace

TEST(NSToolbarMain, ConstructorSettingsAndIdentifierLists) {
    NSToolbarMain bar;
    EXPECT_EQ(bar.identifier(), "my_application_mainToolbar");
    EXPECT_FALSE(bar.allowsUserCustomization());
    EXPECT_FALSE(bar.isMovable());
    EXPECT_EQ(bar.displayMode(), 1);
    EXPECT_EQ(bar.sizeMode(), 2);
    EXPECT_EQ(bar.centeredItemIdentifier(), "unselectall");
    EXPECT_EQ(bar.AllowEdit, defaultOrder);
    EXPECT_EQ(bar.ItemIdentifiers, defaultOrder);
    // The lists themselves, not copies.
    EXPECT_EQ(&bar.toolbarAllowedItemIdentifiers(), &bar.AllowEdit);
    EXPECT_EQ(&bar.toolbarDefaultItemIdentifiers(), &bar.ItemIdentifiers);
    EXPECT_TRUE(bar.items().isEmpty());
}

TEST(NSToolbarMain, ItemsByIdentifier) {
    const appenv::BuildResources icons;
    NSToolbarMain bar;
    struct Expected {
        const char* id;
        const char* text;
        int height;
    };
    // Load Files is the one button 33 high; the other five are 23. All six are 52 wide.
    const Expected expected[] = {{"loadfiles", "Load Files", 33},       {"loadfolders", "Load Folders", 23},
                                 {"changenow", "Change Now", 23},       {"revertchanges", "Revert Changes", 23},
                                 {"clearlist", "Clear List", 23},       {"unselectall", "Unselect All", 23}};
    for (const Expected& e : expected) {
        NSToolbarItem* item = bar.itemForItemIdentifier(e.id, true);
        // A fatal check, since the lines below dereference the item.
        ASSERT_NE(item, nullptr) << e.id;
        EXPECT_EQ(item->ItemIdentifier(), e.id);
        EXPECT_EQ(item->Label(), e.text);
        EXPECT_EQ(item->PaletteLabel(), e.text);
        EXPECT_EQ(item->ToolTip(), e.text);
        EXPECT_TRUE(item->Enabled());
        auto* button = qobject_cast<NSToolbarButton*>(item->View());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->frameSize(), QSize(52, e.height));
        EXPECT_TRUE(button->autoRaise());
        EXPECT_FALSE(item->Image().isNull()) << e.id;
    }
    // The loop accepts NSToolbarButton and its subclasses alike, so the concrete class is checked
    // here for three of the buttons.
    EXPECT_NE(qobject_cast<NSToolbarLoadFiles*>(bar.itemForItemIdentifier("loadfiles", true)->View()), nullptr);
    EXPECT_NE(qobject_cast<NSToolbarrevertchange*>(bar.itemForItemIdentifier("revertchanges", true)->View()), nullptr);
    EXPECT_NE(qobject_cast<NSToolbarUnSelectAll*>(bar.itemForItemIdentifier("unselectall", true)->View()), nullptr);

    // Identifiers are matched exactly here; none is made for the system's own items.
    EXPECT_EQ(bar.itemForItemIdentifier(NSToolbarFlexibleSpaceItemIdentifier, true), nullptr);
    EXPECT_EQ(bar.itemForItemIdentifier("LoadFiles", true), nullptr);
    EXPECT_EQ(bar.itemForItemIdentifier("", false), nullptr);
}

TEST(NSToolbarMain, EachRequestMakesANewItemWithItsOwnButton) {
    NSToolbarMain bar;
    NSToolbarItem* a = bar.itemForItemIdentifier("loadfiles", true);
    NSToolbarItem* b = bar.itemForItemIdentifier("loadfiles", false);
    EXPECT_NE(a, b);
    EXPECT_NE(a->View(), b->View());
    // Two requests leave four entries, so each button item accounts for two.
    EXPECT_EQ(bar.myItems.size(), 4u);
}

TEST(NSToolbarMain, PopulateShowsTheItemsInOrderOnce) {
    NSToolbarMain bar;
    bar.populate();
    bar.populate();
    EXPECT_EQ(identifiersOf(bar.items()), defaultOrder);
    // Six button items at two entries each make 12. The two spaces add none, and neither does the
    // second populate().
    EXPECT_EQ(bar.myItems.size(), 12u);
}

// Unselect All stands in the middle of the bar, the other items keep their order to its left.
TEST(NSToolbarMain, TheCentredItemStandsInTheMiddle) {
    QMainWindow window;
    // On the heap because addToolBar hands the bar to the window, which deletes it.
    auto* bar = new NSToolbarMain;
    bar->populate();
    window.addToolBar(Qt::TopToolBarArea, bar);
    for (const int width : {900, 1400}) {
        window.resize(width, 400);
        window.show();
        QApplication::processEvents();
        const auto centreX = [&](QWidget* w) { return w->mapTo(bar, w->rect().center()).x(); };
        QList<int> xs;
        QWidget* centred = nullptr;
        for (NSToolbarItem* item : bar->items()) {
            // The flexible spaces pass through here as well, so they too need a visible view with
            // a position.
            ASSERT_TRUE(item->View()->isVisible()) << item->ItemIdentifier().toStdString();
            xs << centreX(item->View());
            if (item->ItemIdentifier() == bar->centeredItemIdentifier()) centred = item->View();
        }
        ASSERT_NE(centred, nullptr);
        // Three pixels of play cover integer rounding: at a width of 901 the middle is taken as
        // 450.
        EXPECT_NEAR(centreX(centred), bar->width() / 2, 3) << width;
        for (int i = 1; i < xs.size(); ++i) EXPECT_LT(xs[i - 1], xs[i]) << width << " item " << i;
    }
}
