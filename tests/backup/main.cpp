#include "../support/TestMain.h"

// Icons are painted and encoded as PNG: the application object is needed.
int main(int argc, char** argv) {
    return wharfside::testing::runTests(argc, argv, {});
}
