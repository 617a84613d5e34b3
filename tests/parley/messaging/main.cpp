#include <cstdlib>

#include "../../support/TestMain.h"

// The transport's diagnostic trail is read once per process, so this whole program runs with it on
// and the tests read the lines it records. The python3 peer runs through QProcess, which
// wants an application object.
int main(int argc, char** argv) {
    setenv("PARLEY_TRANSPORT_DIAGNOSTICS", "1", 1);
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::core, {}, {}});
}
