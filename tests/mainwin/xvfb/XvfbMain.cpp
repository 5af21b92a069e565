#include <QApplication>
#include <gtest/gtest.h>

// On the X server the test runs under (xvfb-run), not offscreen: the
// clicks come through the server as a person's would.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
