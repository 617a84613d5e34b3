#include "../support/TestMain.h"

// The page's tests need the application object.
int main(int argc, char** argv) {
    return wharfside::testing::runTests(argc, argv, {});
}
