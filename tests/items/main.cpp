#include "../support/TestMain.h"

// The picker and its tiles are widgets.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    return runTests(argc, argv, {TestStart::Application::widgets, {}, {}});
}
