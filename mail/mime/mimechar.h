#pragma once
// Character classes of Internet message text, shared by the coders and the parser.
// Bytes of 128 and more belong to none of the classes.

namespace mimechar {

// Hex digit value in either case; -1 when the byte is not one. Mail in the wild writes
// lower-case quoted-printable and %-escapes, so both cases decode.
inline int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

inline bool isControl(unsigned char c)
{
    return c < 32 || c == 127;
}

inline bool isSpace(unsigned char c)
{
    return (c >= 9 && c <= 13) || c == 32;
}

inline bool isPrintable(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

inline bool isPunctuation(unsigned char c)
{
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '/':
    case '?':
    case '^':
    case '_':
    case '`':
    case '{':
    case '|':
    case '}':
    case '~':
        return true;
    default:
        return false;
    }
}

inline bool isSpecial(unsigned char c)
{
    switch (c) {
    case '"':
    case '(':
    case ')':
    case ',':
    case '.':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case '\\':
    case ']':
    case '@':
        return true;
    default:
        return false;
    }
}

// Capital letters only: lower-case hex is accepted where it is read, not here.
inline bool isHexDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

inline bool isNonAscii(unsigned char c)
{
    return c >= 128;
}

inline bool isToken(unsigned char c)
{
    return isNonAscii(c) || (c > 32 && !isSpecial(c));
}

inline bool isDelimiter(unsigned char c)
{
    return isSpace(c) || isSpecial(c);
}

} // namespace mimechar
