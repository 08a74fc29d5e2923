// Transfer decoders, encoded words and the coder registry.

#include "mail/mime/mimecode.h"

#include <gtest/gtest.h>

namespace {

QByteArray decodeWith(CMimeCodeBase &coder, const QByteArray &in, qint64 capacity = -1)
{
    coder.setInput(in.constData(), in.size());
    QByteArray out(int(qMax<qint64>(coder.decodedLength(), 0)) + 1, '\0');
    const qint64 cap = capacity < 0 ? coder.decodedLength() : qMin(capacity, coder.decodedLength());
    const qint64 n = coder.decode(out.data(), cap);
    EXPECT_LE(n, cap);
    return out.left(int(n));
}

struct Case
{
    const char *in;
    QByteArray out;
};

} // namespace

TEST(MimeCodecs, QuotedPrintable)
{
    const Case cases[] = {
        {"a=3Db", "a=b"},      {"caf=E9", "caf\xe9"},
        {"caf=e9", "caf\xe9"}, // lower-case hex is read as hex
        {"x=4a=4A", "xJJ"},    {"soft=\r\nbreak", "softbreak"},
        {"a=Zb", "aZb"},                       // "=" before a non-hex byte is dropped
        {"a=4G", "a4G"},                       // only a full hex pair is an escape
        {"end=4", "end"},                      // a truncated escape ends decoding
        {"end=", "end"},       {"a_b", "a_b"}, // underscores are spaces only in words
    };
    for (const Case &c : cases) {
        CMimeCodeQP qp;
        EXPECT_EQ(decodeWith(qp, c.in), c.out) << c.in;
    }
}

TEST(MimeCodecs, Base64)
{
    const Case cases[] = {
        {"aGVsbG8=", "hello"},
        {"aGVs\r\nbG8=", "hello"},
        {"aGVsbA==", "hell"},
        {"aGVsbG8", "hello"},       // a last group of three gives two bytes
        {"aGVsbA", "hell"},         // of two, one byte
        {"aGVsb", "hel"},           // of one, nothing
        {"aGVs \r\nbG8=", "hello"}, // a blank at a line end no longer truncates
        {"aGVs\tbG8*=", "hello"},
        {"aGVsbG8=aGVsbG8=", "hello"}, // padding ends the data
        {"", ""},
    };
    for (const Case &c : cases) {
        CMimeCodeBase64 b64;
        EXPECT_EQ(decodeWith(b64, c.in), c.out) << c.in;
    }
    CMimeCodeBase64 b64;
    EXPECT_EQ(decodeWith(b64, "aGVsbG8=", 3), "hel"); // never past the capacity
}

TEST(MimeCodecs, EncodedWords)
{
    struct WordCase
    {
        const char *in;
        QByteArray out;
        QByteArray charset;
    };
    const WordCase cases[] = {
        // RFC 2047 section 8.
        {"=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>", "Keith Moore <moore@cs.utk.edu>", "US-ASCII"},
        {"=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?= <keld@dkuug.dk>", "Keld J\xf8rn Simonsen <keld@dkuug.dk>",
         "ISO-8859-1"},
        {"=?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>", "Andr\xe9 Pirard <PIRARD@vm1.ulg.ac.be>",
         "ISO-8859-1"},
        {"=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\r\n "
         "=?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?=",
         "If you can read this you understand the example.", "ISO-8859-1"},
        {"Nathaniel Borenstein <nsb@thumper.bellcore.com> (=?iso-8859-8?b?7eXs+SDv4SDp7Oj08A==?=)",
         "Nathaniel Borenstein <nsb@thumper.bellcore.com> (\xed\xe5\xec\xf9 \xef\xe1 \xe9\xec\xe8\xf4\xf0)",
         "iso-8859-8"},
        {"(=?ISO-8859-1?Q?a?=)", "(a)", "ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a?= b)", "(a b)", "ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)", "(ab)", "ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)", "(ab)", "ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a?=\r\n    =?ISO-8859-1?Q?b?=)", "(ab)", "ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a_b?=)", "(a b)", "ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)", "(a b)", "ISO-8859-1"},
        // Our own edge cases.
        {"  Re: =?utf-8?q?x?=", "  Re: x", "utf-8"}, // text before a word keeps its blanks
        {"=?utf-8?Q?a=5Fb_c?=", "a_b c", "utf-8"},   // an escaped underscore stays one
        {"=?utf-8?b?aGVsbG8", "hello", "utf-8"},     // no closing "?=": to the end
        {"=?koi8-r?b?8NLJ18XU?= =?utf-8?q?=C3=A9?=", "\xf0\xd2\xc9\xd7\xc5\xd4\xc3\xa9", "koi8-r"},
        {"=?us-ascii*en?q?Keith?=", "Keith", "us-ascii"},     // RFC 2231 language dropped
        {"=?utf-8?x?abc?= tail", "=?utf-8?x?abc?= tail", ""}, // unknown letter: plain text
        {"a =?broken", "a =?broken", ""},
        {"plain text", "plain text", ""},
        {"", "", ""},
    };
    for (const WordCase &c : cases) {
        auto coder = MimeCoderRegistry::headerCoder("X-Unknown-Field");
        EXPECT_EQ(decodeWith(*coder, c.in), c.out) << c.in;
        EXPECT_EQ(coder->charset(), c.charset) << c.in;
    }
}

TEST(MimeCodecs, RegistryChoosesByName)
{
    struct NameCase
    {
        const char *name;
        const char *in;
        QByteArray out;
    };
    const NameCase cases[] = {
        {"base64", "aGk=", "hi"},
        {"BASE64", "aGk=", "hi"},
        {"Base64 ", "aGk=", "hi"}, // trailing blank trimmed
        {" quoted-printable\t", "a=3Db", "a=b"},
        {"Quoted-Printable", "a=3Db", "a=b"},
        {"7bit", "a=3Db", "a=3Db"},
        {"8bit", "aGk=", "aGk="},
        {"x-uuencode", "aGk=", "aGk="},
        {"", "aGk=", "aGk="},
        {nullptr, "aGk=", "aGk="},
    };
    for (const NameCase &c : cases) {
        auto coder = MimeCoderRegistry::transferCoder(c.name);
        EXPECT_EQ(decodeWith(*coder, c.in), c.out) << (c.name ? c.name : "(null)");
    }

    EXPECT_NE(dynamic_cast<CFieldCodeText *>(MimeCoderRegistry::headerCoder("subject").get()), nullptr);
    EXPECT_NE(dynamic_cast<CFieldCodeAddress *>(MimeCoderRegistry::headerCoder("RESENT-REPLY-TO").get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<CFieldCodeParameter *>(MimeCoderRegistry::headerCoder("Content-Disposition").get()),
        nullptr);
    auto other = MimeCoderRegistry::headerCoder("");
    EXPECT_EQ(dynamic_cast<CFieldCodeText *>(other.get()), nullptr);
    EXPECT_FALSE(other->isFoldPoint(','));
}
