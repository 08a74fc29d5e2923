// Prints, for each argument, the time parseRfc822Date gives for it, one per line, then
// the zone offset: the date tests run it with different TZ settings.

#include "mail/maildate.h"

#include <QString>
#include <clocale>
#include <cstdio>

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    for (int i = 1; i < argc; ++i)
        std::printf("%lld\n", static_cast<long long>(parseRfc822Date(QString::fromUtf8(argv[i]))));
    std::printf("%d\n", MailDateTime::zoneOffset);
    return 0;
}
