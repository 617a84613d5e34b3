#include "../../support/TestMain.h"

// The probe, key-script and openssl tests run child processes through QProcess, which wants an
// application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::core, {}, {}});
}
