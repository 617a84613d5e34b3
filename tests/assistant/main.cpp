#include "../support/TestMain.h"

// The bridge hands requests to the main queue and the peer tests run child processes: both want an
// application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::core, {}, {}});
}
