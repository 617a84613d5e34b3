#pragma once

#include <gtest/gtest.h>

#include <QVariant>
#include <memory>
#include <optional>
#include <string>

#include "../../support/Spin.h"
#include "widgets/clock/ClockPage.h"
#include "widgets/clock/ClockPageHost.h"

namespace wharfside::testing {

// One clock page in the clocks' profile, run by its host, and read back by script.
class ClockPageFixture : public ::testing::Test {
  protected:
    // Loads and waits until the page has run its start-up.
    void open(const ClockConfiguration& configuration, DockOrientation orientation, double iconSize) {
        start(ClockPage::buildPage(configuration, orientation, iconSize));
        ASSERT_TRUE(spinUntil([&] { return host->hasFinishedInitialLoad(); }, 30000));
    }
    void start(const std::string& html) {
        host = std::make_unique<ClockPageHost>([this] { ++taps; });
        host->load(html);
    }
    // The script's value; a null QVariant when it gave none in time.
    QVariant evaluate(const QString& script) {
        // A late answer writes into what it owns.
        const auto result = std::make_shared<std::optional<QVariant>>();
        host->evaluate(script, [result](const QVariant& value) { *result = value; });
        spinUntil([&] { return result->has_value(); }, 10000);
        return result->value_or(QVariant());
    }
    QString text(const QString& selector) {
        return evaluate("document.querySelector('" + selector + "').textContent").toString();
    }

    void TearDown() override { host.reset(); }

    std::unique_ptr<ClockPageHost> host;
    int taps = 0;
};

}  // namespace wharfside::testing
