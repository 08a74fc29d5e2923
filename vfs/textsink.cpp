/*
 * Supplies the code-point helpers of the sinks and the state machine that strips mark-up. The
 * filter holds back what follows a "<" until it is clear whether it is a tag, then sends either
 * the held text or spaces to the inner sink. State 0 is text, 1 follows a "<", 4 to 6 wait for the
 * ">" of a tag or declaration, 2 and 3 are in a processing instruction, and 7 to 9 in a comment.
 */
#include "vfs/textsink.h"

#include <QChar>

TextSink::~TextSink() = default;

bool TextSink::isValidCodePoint(uint cp)
{
    if (cp > 0x10FFFF)
        return false;
    // The last two values of every plane are noncharacters; the mask catches them all, as 0x1FFFE
    // gives 0xFFFE.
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
        // U+20AC comes out here as E2 82 AC.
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

void XMLFilterSink::releasePending()
{
    m_state = 0;
    m_inner->putChar('<');
    // Goes straight to the inner sink, so a "<" among the held characters is not tried as a tag
    // again.
    for (uint cp : m_pending)
        m_inner->putChar(cp);
    m_pending.clear();
    m_pendingOpens = 1;
}

void XMLFilterSink::dropPending()
{
    // "<a <b>" gives two spaces. The next state is left to the caller: 0 after a ">", 7 for a
    // comment.
    for (int i = 0; i < m_pendingOpens; ++i)
        m_inner->putChar(' ');
    m_pending.clear();
    m_pendingOpens = 1;
}

void XMLFilterSink::finish()
{
    if (m_state == 1 || m_state == 4 || m_state == 5 || m_state == 6)
        releasePending();
}

void XMLFilterSink::emit(uint cp)
{
    switch (m_state) {
    case 0:
        if (cp == '<')
            m_state = 1;
        else
            m_inner->putChar(cp);
        return;
    case 1:
        if (cp == '?') {
            // Processing instructions are not bounded: "<?" is never text.
            m_inner->putChar(' ');
            m_state = 2;
        } else if (cp == '!' || cp == '/' || QChar::isLetter(cp)) {
            m_pending.push_back(cp);
            m_state = cp == '!' ? 5 : 4;
        } else {
            // The character is run again from state 0, so in "<<b>" the first "<" becomes text and
            // the second opens the tag.
            releasePending();
            emit(cp);
        }
        return;
    case 4:
    case 5:
    case 6:
        // A tag or declaration waits for its ">".
        if (cp == '>') {
            dropPending();
            m_state = 0;
            return;
        }
        if (m_state == 6 && cp == '-') {
            // "<!--": a comment, however long.
            dropPending();
            m_state = 7;
            return;
        }
        // Only "-" directly after "<!" leads to 6, where a second one starts a comment; any other
        // character makes it a plain tag.
        m_state = m_state == 5 && cp == '-' ? 6 : 4;
        if (cp == '<')
            ++m_pendingOpens;
        m_pending.push_back(cp);
        if (m_pending.size() > size_t(kMaxTagLength))
            releasePending();
        return;
    }
    // Inside a processing instruction or a comment.
    if (cp == '<')
        m_inner->putChar(' ');
    // The end marks are followed by state: "?>" goes 2, 3, 0 and "-->" goes 7, 8, 9, 0.
    switch (m_state) {
    case 2:
        m_state = cp == '?' ? 3 : 2;
        break;
    case 3:
        m_state = cp == '>' ? 0 : 2;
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
