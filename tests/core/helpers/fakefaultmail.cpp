// Stand-in for the crash-report sender: appends one line with its arguments to the
// file named by TRX_FAKE_FAULTMAIL_LOG, then ends.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const char *log = std::getenv("TRX_FAKE_FAULTMAIL_LOG");
    if (!log)
        return 1;
    std::string line = "argc=" + std::to_string(argc);
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    line += "\n";
    FILE *f = std::fopen(log, "a");
    if (!f)
        return 1;
    std::fputs(line.c_str(), f);
    std::fclose(f);
    return 0;
}
