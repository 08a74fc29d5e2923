#pragma once
// Cell texts of binary Excel workbooks (BIFF2 to BIFF8): numbers, booleans, error
// values and strings, one cell after another with a separator behind each.

#include "formats/frame/formatnodes.h"
#include "vfs/sbstream.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>

class CodePageMapper;

class BiffReader
{
public:
    enum Version { None = 0, Biff2, Biff3, Biff4, Biff5, Biff8 };

    explicit BiffReader(const SBStreamHolder &stream);
    ~BiffReader();
    BiffReader(const BiffReader &) = delete;
    BiffReader &operator=(const BiffReader &) = delete;

    // Reads and checks the first record (BOF); false when it is not an acceptable one.
    bool open();
    // The record loop; false on a read error, an over-long record or an encrypted
    // workbook. The text written so far stays in the sink.
    bool run(TextSink *sink, VFSNode *node);

    int version() const { return m_version; }
    int sharedStringCount() const { return m_shared.count(); }

private:
    enum Continuation { NoContinuation = 0, CellString16, CellString8, SharedStrings };

    // One XLUnicodeRichExtendedString, as far as the record holds it.
    struct StringPart
    {
        QByteArray utf16;     // the characters read, as UTF-16LE
        uint32_t missing = 0; // characters in the next record
        uint32_t extra = 0;   // formatting runs and extension bytes still to skip
        bool complete() const { return missing == 0 && extra == 0; }
    };

    bool handleRecord(uint16_t type, const QByteArray &body);
    void handleString(const QByteArray &body, int at);
    void handleContinue(const QByteArray &body);
    void handleSst(const QByteArray &body);
    // Parses the shared strings from offset at; sets the state when the record ends early.
    void parseSharedStrings(const QByteArray &body, int at);
    // Reads a string from at; false when its header does not fit in the record.
    static bool parseString(const QByteArray &body, int &at, StringPart &part);
    // Takes up to part.missing characters (after their flag byte) and the extra bytes.
    static void continueString(const QByteArray &body, int &at, StringPart &part);

    void cellPosition(const QByteArray &body);
    void cellSeparator();
    void writeNumber(double value);
    void writeWord(const char *word);
    void writeUtf16(const QByteArray &utf16);
    void writeRk(uint32_t rk);

    SBStreamHolder m_stream;
    TextSink *m_sink = nullptr;
    VFSNode *m_node = nullptr;
    int m_version = None;
    std::unique_ptr<CodePageMapper> m_mapper;

    QList<QByteArray> m_shared;
    uint32_t m_expected = 0;
    bool m_pendingOpen = false; // the pending string is not in the list yet
    StringPart m_pending;

    int m_state = NoContinuation;
    StringPart m_cell; // a continuing cell string: missing characters and extra bytes

    uint16_t m_lastRow = 0;
    uint16_t m_lastColumn = 0;
    bool m_newRow = false;
};

class XlsTextProvider : public MultiSinkNodeTextProvider
{
public:
    explicit XlsTextProvider(const SBStreamHolder &workbook) : m_workbook(workbook) {}
    // 0 without a stream; 2 when the first record is not an acceptable BOF; else 0.
    int writeText(TextSink *sink, VFSNode *node) override;

private:
    SBStreamHolder m_workbook;
};

// The text of one number: two decimals with the decimal point of the default locale.
QString biffNumberText(double value);
