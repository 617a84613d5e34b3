/*
 * Runs this folder's tests through the shared runTests entry point.
 */
#include "../support/TestMain.h"

int main(int argc, char** argv) {
    return wharfside::testing::runTests(argc, argv, {});
}
