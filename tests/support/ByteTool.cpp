// A tiny tool for the runner's tests: does what its arguments say, in order, with exact bytes.
//   out:<text>      write text; \n \r \t \\ and \xHH are escapes
//   fill:<n>:<c>    write n copies of the character c
//   sleep:<ms>      sleep
//   waitq           read standard input until a 'q' byte or its end, then write "got q\r\n"
//   closeout        close standard output and error, keep running
//   signal:<n>      raise signal n
//   exit:<code>     exit with code
//   pwd             write the current folder and "\r\n"
//   pgroup          write "own group\r\n" when the tool leads its own process group
//   sigpipe         write "SIGPIPE default\r\n" or "SIGPIPE ignored\r\n"
//   args            write every further argument as [arg] "\r\n", then stop
// Without arguments it writes "no arguments\r\n".
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

static void writeAll(const std::string &s)
{
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(1, s.data() + done, s.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

static std::string unescape(const char *p)
{
    std::string r;
    for (; *p; ++p) {
        if (*p != '\\' || !p[1]) {
            r += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case 'n':
            r += '\n';
            break;
        case 'r':
            r += '\r';
            break;
        case 't':
            r += '\t';
            break;
        case 'x': {
            char hex[3] = {p[1], p[1] ? p[2] : '\0', 0};
            r += char(std::strtol(hex, nullptr, 16));
            p += 2;
            break;
        }
        default:
            r += *p;
        }
    }
    return r;
}

int main(int argc, char **argv)
{
    if (argc < 2)
        writeAll("no arguments\r\n");
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!std::strncmp(a, "out:", 4)) {
            writeAll(unescape(a + 4));
        } else if (!std::strncmp(a, "fill:", 5)) {
            char *rest = nullptr;
            long n = std::strtol(a + 5, &rest, 10);
            char c = (rest && *rest == ':' && rest[1]) ? rest[1] : 'x';
            writeAll(std::string(size_t(n), c));
        } else if (!std::strncmp(a, "sleep:", 6)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(a + 6)));
        } else if (!std::strcmp(a, "waitq")) {
            char c = 0;
            while (::read(0, &c, 1) == 1 && c != 'q') {
            }
            writeAll("got q\r\n");
        } else if (!std::strcmp(a, "closeout")) {
            ::close(1);
            ::close(2);
        } else if (!std::strncmp(a, "signal:", 7)) {
            std::raise(std::atoi(a + 7));
        } else if (!std::strcmp(a, "pwd")) {
            char dir[PATH_MAX];
            if (::getcwd(dir, sizeof dir))
                writeAll(std::string(dir) + "\r\n");
        } else if (!std::strcmp(a, "pgroup")) {
            if (::getpgrp() == ::getpid())
                writeAll("own group\r\n");
        } else if (!std::strcmp(a, "sigpipe")) {
            struct sigaction sa {
            };
            ::sigaction(SIGPIPE, nullptr, &sa);
            writeAll(sa.sa_handler == SIG_IGN ? "SIGPIPE ignored\r\n" : "SIGPIPE default\r\n");
        } else if (!std::strcmp(a, "args")) {
            for (++i; i < argc; ++i)
                writeAll(std::string("[") + argv[i] + "]\r\n");
        } else if (!std::strncmp(a, "exit:", 5)) {
            return std::atoi(a + 5);
        }
    }
    return 0;
}
