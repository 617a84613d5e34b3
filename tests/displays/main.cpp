#include <gtest/gtest.h>

#include <QCoreApplication>

// The interface-test switch reads the application's arguments, so every run has an application object.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
