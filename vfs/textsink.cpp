#include "vfs/textsink.h"

#include <QChar>

TextSink::~TextSink() = default;

bool TextSink::isValidCodePoint(uint cp)
{
    if (cp > 0x10FFFF)
        return false;
    const uint low = cp & 0xFFFF;
    if (low == 0xFFFE || low == 0xFFFF)
        return false;
    if (cp >= 0xFDD0 && cp <= 0xFDEF)
        return false;
    return cp < 0xD800 || cp > 0xDFFF;
}

void textSinkAppendUtf8(QByteArray &out, uint cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp <= 0x10FFFF) {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

uint textSinkLowerCase(uint cp)
{
    return QChar::toLower(cp);
}

void XMLFilterSink::emit(uint cp)
{
    if (cp == '<')
        m_inner->putChar(' ');
    switch (m_state) {
    case 0:
        if (cp == '<')
            m_state = 1;
        else
            m_inner->putChar(cp);
        break;
    case 1:
        m_state = cp == '?' ? 2 : cp == '!' ? 5 : 4;
        break;
    case 2:
        m_state = cp == '?' ? 3 : 2;
        break;
    case 3:
        m_state = cp == '>' ? 0 : 2;
        break;
    case 4:
        m_state = cp == '>' ? 0 : 4;
        break;
    case 5:
        m_state = cp == '-' ? 6 : cp == '>' ? 0 : 4;
        break;
    case 6:
        m_state = cp == '-' ? 7 : cp == '>' ? 0 : 4;
        break;
    case 7:
        m_state = cp == '-' ? 8 : 7;
        break;
    case 8:
        m_state = cp == '-' ? 9 : 7;
        break;
    case 9:
        m_state = cp == '>' ? 0 : 7;
        break;
    }
}
