/*
 * Checks how the model of a dock's elements stores a list, reports changes and splits the list
 * into items and widgets. Storing a list emits a signal each time, while the separate callback
 * fires when the new list differs from the one held, and the tests count the two side by side.
 */
#include <gtest/gtest.h>

#include "dock/items/DockItemsModel.h"
#include "platform/JsonCoding.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

DockItem app(const std::string& name) {
    return DockItem(name, "/usr/share/applications/" + name + ".desktop", DockItemType::application);
}

AnyDockWidget spacer() {
    return AnyDockWidget(SpacerWidget{Uuid::generate(), SpacerConfiguration{}});
}

// Counts signal and callback separately. Both are attached after the model has its first elements,
// so filling it is not counted. The handlers hold this object's address, so it must stay where it
// was built.
struct ModelFixture {
    explicit ModelFixture(std::vector<DockElement> elements) : model(std::move(elements)) {
        QObject::connect(&model, &DockItemsModel::elementsChanged, [this] { ++announcements; });
        model.itemsDidChange = [this] { ++callbacks; };
    }
    DockItemsModel model;
    int announcements = 0;
    int callbacks = 0;
};

TEST(DockItemsModel, AnnouncesEveryStoreButCallsBackOnlyForRealChanges) {
    const DockItem a = app("a"), b = app("b");
    ModelFixture f({a, b});

    f.model.setElements({a, b});
    EXPECT_EQ(f.announcements, 1);
    EXPECT_EQ(f.callbacks, 0);

    f.model.setElements({b, a});
    EXPECT_EQ(f.announcements, 2);
    EXPECT_EQ(f.callbacks, 1);

    // The copy keeps its id and differs in the badge alone, so the callback that follows shows
    // that elements are compared by content and not by id.
    DockItem badged = b;
    badged.notificationCount = 3;
    f.model.setElements({badged, a});
    EXPECT_EQ(f.callbacks, 2);

    f.model.setElements({badged});
    EXPECT_EQ(f.callbacks, 3);
    ASSERT_EQ(f.model.elements().size(), 1u);
    EXPECT_EQ(f.model.elements()[0].id(), b.id);
}

TEST(DockItemsModel, ReorderingAsRemovalAndInsertionCallsBackTwice) {
    const DockItem a = app("a"), b = app("b"), c = app("c");
    ModelFixture f({a, b, c});
    // This is a copy, so erasing from it leaves the model alone until the list is stored. The
    // stores are [b, c] and then [b, c, a]: each differs from the one before, which makes two
    // callbacks where storing a finished reordering makes one.
    auto list = f.model.elements();
    const DockElement moved = list[0];
    list.erase(list.begin());
    f.model.setElements(list);
    list.push_back(moved);
    f.model.setElements(list);
    EXPECT_EQ(f.callbacks, 2);
    EXPECT_EQ(f.model.elements().back().id(), a.id);
}

TEST(DockItemsModel, FiltersItemsAndWidgetsInOrder) {
    const DockItem first = app("first"), second = app("second");
    const AnyDockWidget w1 = spacer(), w2 = spacer();
    const DockItemsModel model(std::vector<DockElement>{w1, first, w2, second});

    const auto items = model.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, first.id);
    EXPECT_EQ(items[1].id, second.id);
    const auto widgets = model.widgets();
    ASSERT_EQ(widgets.size(), 2u);
    EXPECT_EQ(widgets[0].id(), w1.id());
    EXPECT_EQ(widgets[1].id(), w2.id());
}

TEST(DockItemsModel, BuildsFromItemsWithoutWindowOrCallback) {
    // The element type is spelled out to select the constructor that takes plain items and not
    // mixed elements.
    const DockItemsModel empty(std::vector<DockItem>{});
    EXPECT_TRUE(empty.elements().empty());
    EXPECT_TRUE(empty.items().empty());
    EXPECT_TRUE(empty.widgets().empty());
    EXPECT_FALSE(empty.itemsDidChange);
    EXPECT_TRUE(empty.window.expired());

    const DockItem a = app("a");
    const DockItemsModel model(std::vector<DockItem>{a});
    ASSERT_EQ(model.elements().size(), 1u);
    EXPECT_TRUE(model.elements()[0].isItem());
}

}  // namespace
}  // namespace wharfside
