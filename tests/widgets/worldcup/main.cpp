#include <cstdlib>
#include <ctime>

#include "../../desktop/XSession.h"
#include "../../support/TestMain.h"

// Kickoffs carry their own UTC offsets: the tests run in a zone far from UTC, so that a reading that
// takes the machine's zone instead shows. The desktop run puts the views on a private X server.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    const auto prepare = [] {
        const char* desktop = std::getenv("WHARFSIDE_WORLDCUP_DESKTOP");
        if (!desktop || !*desktop) return;
        if (XSession::shared().start()) setenv("QT_QPA_PLATFORM", "xcb", 1);
    };
    return runTests(argc, argv, {TestStart::Application::widgets, prepare, {}});
}
