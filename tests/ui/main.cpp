// Widget test entry: a QApplication under the offscreen platform.
#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    // A test that closes a main window must not quit the application: a quit
    // makes every later modal loop (exec) return at once.
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
