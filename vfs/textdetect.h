#pragma once
// Telling text from binary by a sample, and which encoding and mark-up it has.

#include <QtGlobal>

class QTextCodec;

// Encoding codes of detectTextEncoding.
enum TextEncoding {
    TextNotText = 0,
    Text7Bit = 1,
    TextUtf8 = 2,
    TextUtf8Bom = 3,
    TextUtf16LE = 4,
    TextUtf16BE = 5,
    TextLocal8Bit = 6,
};

// Mark-up found by detectMarkup.
enum TextMarkup {
    MarkupNone = 0,
    MarkupHtml = 1,
    MarkupXml = 2,
};

// Counters of one statistics record of a sample.
struct TextStatistics
{
    quint32 total = 0;
    quint32 whitespace = 0; // TAB, LF, CR, space
    quint32 control = 0;    // every other code point below 0x20
    quint32 del = 0;        // 0x7F
    quint32 high = 0;       // above 0x7F

    void count(uint cp);
};

// Score of a record: 1.0 for text that looks best; 0.32 for an empty record.
float textScore(const TextStatistics &s);

// Scores a sample as text and sets *code to its encoding (TextEncoding); a score below
// 0.4 makes the code 0. Leaves *code alone for a null sample, length 0 or null code.
float detectTextEncoding(const unsigned char *sample, unsigned length, int *code);

// Whether a sample of the given encoding is HTML, XML or plain text.
int detectMarkup(const unsigned char *sample, unsigned length, int code);

// The 8-bit code page that stands for the system's legacy "local" code page: the
// platform's legacy codec setting.
QTextCodec *localCodePage();
