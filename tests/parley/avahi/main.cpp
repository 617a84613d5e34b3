#include "../../support/TestMain.h"

// Peers, the program and avahi-browse run through QProcess, which wants an application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::core, {}, {}});
}
