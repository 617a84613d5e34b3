#include <gtest/gtest.h>

#include "controls/CountedText.h"

namespace wharfside::testing {
namespace {

// The noun agrees with the count, one and minus one alone taking the singular.
TEST(CountedText, TheNounAgreesWithTheCount) {
    const std::pair<long long, const char*> cases[] = {{0, "0 items"},  {1, "1 item"},    {2, "2 items"},
                                                       {-1, "-1 item"}, {11, "11 items"}, {21, "21 items"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(countedText(count, "item", "items"), text) << count;
}

}  // namespace
}  // namespace wharfside::testing
