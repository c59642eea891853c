#include "platform/Process.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    kelvara::InitProcessSignals(); // a tool that has gone away must not end the program
    QApplication app(argc, argv);
    std::fputs("Kelvara cannot convert yet: the start-up is not built.\n", stderr);
    return 0;
}
