#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::fputs("Kelvara cannot convert yet: the start-up is not built.\n", stderr);
    return 0;
}
