#include "../support/TestMain.h"

// The device tests run a faked host name service on a private bus, through QProcess.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::core, {}, {}});
}
