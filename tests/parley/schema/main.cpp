#include "../../support/TestMain.h"

// The canonical export is read back by python3 through QProcess, which wants an application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::core, {}, {}});
}
