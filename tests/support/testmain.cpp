#include <QApplication>
#include <gtest/gtest.h>

// Every test program gets one QApplication (offscreen unless told otherwise) so widget and
// image tests can run beside plain ones.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
