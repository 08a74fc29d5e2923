#pragma once
// The codec for 8-bit legacy text (the "C-string codec"). Text is UTF-8 inside the
// system; this codec is used only where an 8-bit legacy form is read or written.
// Its name is a setting; the default is "Windows-1251".

#include <QByteArray>
#include <QString>

namespace plat {

QString cStringCodecName();
// Sets the codec by name; an unknown name falls back to the locale's codec.
void setCStringCodecName(const QString &name);
// True when the named codec is available.
bool hasCodec(const QString &name);

QString fromCString(const QByteArray &bytes);
QString fromCString(const char *text);
QByteArray toCString(const QString &text);

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int hexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return int(c - 'A') + 10;
    return -1;
}

} // namespace plat
