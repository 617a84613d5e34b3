#include <gtest/gtest.h>

#include <QCoreApplication>

// MainQueue posts to the application object, so every run of the tests has one.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
