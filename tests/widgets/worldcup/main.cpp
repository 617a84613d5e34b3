#include <cstdlib>
#include <ctime>

#include "../../support/TestMain.h"

// Kickoffs carry their own UTC offsets: the tests run in a zone far from UTC, so that a reading that
// takes the machine's zone instead shows.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    return runTests(argc, argv, {TestStart::Application::core, {}, {}});
}
