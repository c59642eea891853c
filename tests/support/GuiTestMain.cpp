/*
 * Runs the Google Test suites inside a QApplication, with a C UTF-8 locale, SIGPIPE ignored and
 * offscreen rendering by default.
 */
#include <QApplication>
#include <clocale>
#include <csignal>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
