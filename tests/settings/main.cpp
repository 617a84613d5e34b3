#include "../support/TestMain.h"

// Views and windows need the application object.
int main(int argc, char** argv) {
    return wharfside::testing::runTests(argc, argv, {});
}
