#include "../../support/TestMain.h"

// The tests start peers and tools through QProcess and spin the main loop for the inbox, which want
// an application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::core, {}, {}});
}
