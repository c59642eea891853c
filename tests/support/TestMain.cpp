#include <QCoreApplication>
#include <clocale>
#include <csignal>
#include <gtest/gtest.h>

// The media library keeps a few objects of its own version answer for the whole run; that is
// no leak of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libmediainfo.so\n";
}

int main(int argc, char **argv)
{
    // Wide-character conversions (MediaInfo) need a UTF-8 locale; the program ignores SIGPIPE.
    std::setlocale(LC_ALL, "C.UTF-8");
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
