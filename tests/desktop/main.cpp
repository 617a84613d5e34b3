/*
 * Passes the arguments to runTestsOnXServer and returns its result as exit code.
 */
#include "XProgramTestMain.h"

int main(int argc, char** argv) {
    return wharfside::testing::runTestsOnXServer(argc, argv);
}
