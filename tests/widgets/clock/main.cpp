#include <QtGlobal>

#include "../../support/ModelTestStart.h"
#include "../../support/TestMain.h"

// The web engine's own code frees some objects with a size other than the one they were made with,
// which the address sanitizer would stop at; our code keeps the check through the other programs.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

// The clock's pages run in the web engine: without a GPU, and without its sandbox, which cannot
// start as root or inside the test's own namespaces.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv,
                    {TestStart::Application::widgets,
                     [] {
                         prepareModel();
                         qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
                         qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
                     },
                     {}});
}
