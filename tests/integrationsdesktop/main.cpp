/*
 * Hands the tests to the X server runner with prepareModel.
 */
#include "../desktop/XProgramTestMain.h"
#include "../support/ModelTestStart.h"

int main(int argc, char** argv) {
    return wharfside::testing::runTestsOnXServer(argc, argv, wharfside::testing::prepareModel);
}
