/*
 * Checks how a slot publishes its current source in the shared runtime registry. Installing a
 * source replaces the offered object, the end of the current one withdraws it, and asking for a
 * shared source while none is current makes and installs a fallback.
 */
#include <gtest/gtest.h>

#include <memory>

#include "widgets/core/SharedSourceSlot.h"

namespace wharfside {
namespace {

struct SlotSource {
    int number = 0;
};

// What the slot offers assistants for a source: its number.
struct NumberedObject final : WidgetRuntimeObject {
    explicit NumberedObject(int n) : number(n) {}
    int number;
};

int offeredNumber() {
    const auto object =
        WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::worldCupLiveMatchService);
    // -1 stands for no offer. The cast relies on the slot's callback, which makes a NumberedObject
    // for this role.
    return object ? static_cast<NumberedObject&>(*object).number : -1;
}

TEST(SharedSourceSlot, OffersTheInstalledSourceUntilItEndsOrAnotherTakesItsPlace) {
    int offers = 0;
    SharedSourceSlot<SlotSource> slot(WidgetRuntimeRole::worldCupLiveMatchService, [&](SlotSource& source) {
        ++offers;
        return std::make_shared<NumberedObject>(source.number);
    });
    SlotSource first{1}, second{2};
    slot.made(&first);
    slot.install(&first);
    EXPECT_EQ(offeredNumber(), 1);
    slot.made(&second);
    slot.install(&second);
    EXPECT_EQ(offeredNumber(), 2);
    slot.ended(&first);
    EXPECT_EQ(offeredNumber(), 2) << "an earlier source that ends takes nothing away";
    EXPECT_EQ(slot.current(), &second);
    EXPECT_EQ(&slot.shared([] { return new SlotSource{9}; }), &second);
    slot.ended(&second);
    EXPECT_EQ(offeredNumber(), -1);
    EXPECT_EQ(slot.current(), nullptr);

    auto fallback = std::unique_ptr<SlotSource>(&slot.shared([] { return new SlotSource{3}; }));
    EXPECT_EQ(fallback->number, 3);
    EXPECT_EQ(offeredNumber(), 3) << "the fallback is installed";
    slot.install(nullptr);
    EXPECT_EQ(&slot.shared([] { return new SlotSource{4}; }), fallback.get()) << "made once";
    // One offer each for first, second and the fallback; asking for the fallback again made none.
    EXPECT_EQ(offers, 3);
}

}  // namespace
}  // namespace wharfside
