// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/olecompoundfile.h"
#include "formats/ole/xlstext.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The sink's separator shown as "~" so that expectations stay readable.
QString readable(const QByteArray &utf8)
{
    return QString::fromUtf8(utf8).replace(QChar(0x200B), QLatin1Char('~'));
}

struct XlsRun
{
    int result = -1;
    QString text;
};

XlsRun runWorkbook(const SBStreamHolder &workbook)
{
    QByteArray utf8;
    TextAccumSink sink(&utf8);
    XlsTextProvider provider(workbook);
    XlsRun out;
    out.result = provider.writeText(&sink, nullptr);
    out.text = readable(utf8);
    return out;
}

// The workbook stream ("Workbook", else "Book") of a fixture below ole/office.
XlsRun runFixture(const QString &relative)
{
    const QByteArray bytes = testutil::readFile(testutil::fixture("ole/office/" + relative));
    EXPECT_FALSE(bytes.isEmpty()) << relative;
    OLECompoundFile file(SBStreamHolder(new SBMemoryStream_(bytes)));
    EXPECT_TRUE(file.isValid()) << relative;
    const OLEDirEntry *entry = file.findEntry("Workbook");
    if (!entry)
        entry = file.findEntry("Book");
    return runWorkbook(file.openEntry(entry));
}

QByteArray record(quint16 type, const QByteArray &body)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint16>(type, out.data());
    qToLittleEndian<quint16>(quint16(body.size()), out.data() + 2);
    return out + body;
}

QByteArray bof8()
{
    QByteArray body(16, '\0');
    qToLittleEndian<quint16>(0x0600, body.data());
    qToLittleEndian<quint16>(0x0010, body.data() + 2);
    return record(0x0809, body);
}

} // namespace

TEST(XlsText, CraftedBiff8RecordsGiveTheirCellTexts)
{
    // Shared strings continuing over two CONTINUE records (runs of "beta" and the wide
    // characters of "delta"), RK, NUMBER, BOOLERR, FORMULA with STRING, MULRK, a wide
    // LABEL, records shorter than their fields and a record of the longest BIFF8 length.
    const XlsRun r = runFixture("crafted/crafted8.xls");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text, QString::fromUtf8("alpha | ~delta | ~"
                                        "100\n~1.00 | ~"
                                        "123456789.00\n~#DIV/0!~ | ~TRUE~ | ~"
                                        "\n~ | ~pear | ~TRUE~ | ~"
                                        "1\n~2 | ~3 | ~"
                                        "beta\n~gamma | ~ | ~"
                                        "Ωmega\n~"
                                        "5\n~"
                                        "after\n~"));
}

TEST(XlsText, Biff5LabelsThroughTheCodePageAndTheirContinuation)
{
    // The CONTINUE holds three bytes more than are missing; only the missing ones count.
    // A record of 2,081 bytes ends a BIFF5 workbook: "hidden" after it is not read.
    const XlsRun r = runFixture("crafted/biff5.xls");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text, QString::fromUtf8("Привет | ~2.05 | ~абвг\n~деёжзи | ~-7 | ~"));
}

TEST(XlsText, EncryptedAndForeignStreams)
{
    const XlsRun encrypted = runFixture("crafted/filepass.xls");
    EXPECT_EQ(encrypted.result, 0);
    EXPECT_EQ(encrypted.text, "visible | ~");

    const XlsRun notBof = runFixture("crafted/notbof.xls");
    EXPECT_EQ(notBof.result, 2);
    EXPECT_EQ(notBof.text, QString());

    EXPECT_EQ(runWorkbook(SBStreamHolder()).result, 0);
}

TEST(XlsText, LibreOfficeWorkbookGivesItsCells)
{
    // Two sheets; LibreOffice stores the boolean as the number 1. The line break stands
    // behind the first cell of each new row, the first cell of a sheet included.
    const XlsRun r = runFixture("biff8.xls");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text, "apples | ~42 | ~quinces\n~2.50 | ~marmalade\n~1 | ~");
}

TEST(XlsText, RecordsCutByTheStreamEndTheLoop)
{
    const QByteArray label = record(0x0204, QByteArray("\0\0\0\0\x0f\0\x02\0\0ok", 11));
    const QByteArray whole = bof8() + label;
    // A body cut short, a header cut short: the text before them stays.
    for (int cut : {1, 13}) {
        QByteArray bytes = whole + label.left(label.size() - cut);
        SBStreamHolder s(new SBMemoryStream_(bytes));
        BiffReader reader(s);
        ASSERT_TRUE(reader.open());
        QByteArray utf8;
        TextAccumSink sink(&utf8);
        EXPECT_FALSE(reader.run(&sink, nullptr)) << cut;
        EXPECT_EQ(readable(utf8), "ok | ~") << cut;
    }
}

TEST(XlsText, BofRecordsOfEachVersion)
{
    struct Case
    {
        quint16 type;
        QByteArray body;
        int version; // 0: refused
    };
    auto words = [](quint16 a, quint16 b, int extra) {
        QByteArray out(4 + extra, '\0');
        qToLittleEndian<quint16>(a, out.data());
        qToLittleEndian<quint16>(b, out.data() + 2);
        return out;
    };
    const Case cases[] = {
        {0x0009, words(2, 0x10, 0), BiffReader::Biff2},
        {0x0009, words(2, 0x100, 0), 0},
        {0x0209, words(0, 0x100, 2), BiffReader::Biff3},
        {0x0409, words(0, 0x40, 2), BiffReader::Biff4},
        {0x0409, words(0, 0x40, 0), 0}, // wrong length
        {0x0809, words(0x0500, 0x05, 4), BiffReader::Biff5},
        {0x0809, words(0x0600, 0x10, 12), BiffReader::Biff8},
        {0x0809, words(0x0007, 0x20, 0), BiffReader::Biff2},
        {0x0809, words(0x0800, 0x10, 4), 0},  // unknown BIFF version
        {0x0809, words(0x0600, 0x11, 4), 0},  // unknown document type
        {0x0809, words(0x0600, 0x10, 30), 0}, // longer than 32 bytes
        {0x0204, words(0, 0, 2), 0},
    };
    for (const Case &c : cases) {
        SBStreamHolder s(new SBMemoryStream_(record(c.type, c.body)));
        BiffReader reader(s);
        EXPECT_EQ(reader.open(), c.version != 0) << std::hex << c.type << " " << c.body.toHex().constData();
        if (c.version) {
            EXPECT_EQ(reader.version(), c.version);
        }
    }
}

TEST(XlsText, NumberTexts)
{
    EXPECT_EQ(biffNumberText(2.05), "2.05");
    EXPECT_EQ(biffNumberText(7), "7.00");
    EXPECT_EQ(biffNumberText(-0.125), "-0.13");
}

TEST(XlsText, ContinueOnlyContinuesTheRecordBeforeIt)
{
    // A LABEL that promises four characters but holds two; the CONTINUE after an
    // unrelated record (a drawing's, say) is not taken for the rest of the label.
    QByteArray label("\0\0\0\0\x0f\0\x04\0\0ab", 11);
    const QByteArray cont("\0cd", 3);
    for (bool between : {false, true}) {
        QByteArray bytes = bof8() + record(0x0204, label);
        if (between)
            bytes += record(0x00EC, QByteArray(8, '\0'));
        bytes += record(0x003C, cont);
        SBStreamHolder s(new SBMemoryStream_(bytes));
        BiffReader reader(s);
        ASSERT_TRUE(reader.open());
        QByteArray utf8;
        TextAccumSink sink(&utf8);
        EXPECT_TRUE(reader.run(&sink, nullptr));
        EXPECT_EQ(readable(utf8), between ? "ab | ~" : "ab | ~cd | ~") << between;
    }
}
