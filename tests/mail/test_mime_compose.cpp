// Composing: the encoders (their limits and length bounds) and whole messages written
// and read back, by our parser and by Python's email package as an independent reader.

#include "mail/mime/mimecode.h"
#include "mail/mime/mimemessage.h"
#include "tests/common/testutil.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Encodes with the coder's bound as capacity; the output must fit it whole.
QByteArray encodeWith(CMimeCodeBase &coder, const QByteArray &in)
{
    coder.setInput(in.constData(), in.size());
    const qint64 bound = coder.encodedLength();
    QByteArray out(int(bound) + 16, '#');
    const qint64 n = coder.encode(out.data(), bound);
    EXPECT_LE(n, bound);
    EXPECT_EQ(out.mid(int(bound)), QByteArray(16, '#')) << "written past the capacity";
    // A larger buffer gives nothing more: the bound held.
    QByteArray wide(int(bound) * 2 + 64, '\0');
    EXPECT_EQ(coder.encode(wide.data(), wide.size()), n);
    return out.left(int(n));
}

QByteArray decodeWith(CMimeCodeBase &coder, const QByteArray &in)
{
    coder.setInput(in.constData(), in.size());
    return coder.decoded();
}

QList<QByteArray> linesOf(const QByteArray &text)
{
    return text.split('\n');
}

QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(random.bounded(256));
    return b;
}

// Text with the things quoted-printable must escape: "=", non-ASCII, blanks at line
// ends, a dot alone on a line, long lines with and without blanks.
QByteArray awkwardText()
{
    QByteArray t = "Grüße, 1 + 1 = 2\r\n"
                   "trailing blank \r\n"
                   ".\r\n"
                   "tab at the end\t\r\n";
    t += QByteArray(180, 'x') + "\r\n";
    for (int i = 0; i < 40; ++i)
        t += "wörter ";
    t += "\r\nlast line without end";
    return t;
}

QString unfolded(const QByteArray &value)
{
    QString s = QString::fromUtf8(value);
    return s.replace(QRegularExpression(QStringLiteral("\r\n[ \t]+")), QStringLiteral(" "));
}

} // namespace

TEST(MimeEncoders, QuotedPrintableRoundTripsWithinItsLines)
{
    const struct
    {
        const char *what;
        QByteArray in;
        bool header;
    } cases[] = {
        {"text", awkwardText(), false},
        {"binary", randomBytes(3000, 7), false},
        {"short lines after blanks", QByteArray(QByteArray(2, 'a') + ' ' + QByteArray(72, 'b')).repeated(40),
         false},
        {"blanks everywhere", QByteArray("a b\tc ").repeated(300), false},
        {"header mode", "a b\r\nc=d \xe9", true},
        {"empty", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CMimeCodeQP coder(c.header);
        const QByteArray encoded = encodeWith(coder, c.in);
        for (const QByteArray &line : linesOf(encoded)) {
            EXPECT_LE(line.size(), 77) << line.constData(); // 76 and the CR
            for (char ch : line)
                EXPECT_TRUE((ch >= '!' && ch <= '~') || ch == ' ' || ch == '\t' || ch == '\r') << int(ch);
            EXPECT_FALSE(line.endsWith(" \r") || line.endsWith("\t\r")) << line.constData();
        }
        CMimeCodeQP decoder(c.header);
        EXPECT_EQ(decodeWith(decoder, encoded), c.in);
        if (c.header) {
            EXPECT_FALSE(encoded.contains('\n'));
        }
    }
    // The escapes themselves.
    const struct
    {
        QByteArray in, out;
    } exact[] = {
        {"a=b", "a=3Db"},
        {"caf\xe9", "caf=E9"},
        {"end ", "end=20"},
        {"x \r\ny", "x=20\r\ny"},
        {"a\r\n.\r\nb", "a\r\n=2E\r\nb"},
        {"a.b", "a.b"},
        {"lone\nLF", "lone=0ALF"},
    };
    for (const auto &e : exact) {
        CMimeCodeQP coder;
        EXPECT_EQ(encodeWith(coder, e.in), e.out) << e.in.constData();
    }
    // A long line is broken softly after its last blank.
    CMimeCodeQP coder;
    const QByteArray words = QByteArray(60, 'a') + " " + QByteArray(30, 'b');
    EXPECT_EQ(encodeWith(coder, words), QByteArray(60, 'a') + " =\r\n" + QByteArray(30, 'b'));
}

TEST(MimeEncoders, Base64LinesAndBounds)
{
    for (int n : {0, 1, 2, 3, 56, 57, 58, 1000, 4099}) {
        SCOPED_TRACE(n);
        const QByteArray in = randomBytes(n, quint32(n));
        CMimeCodeBase64 coder(true);
        const QByteArray encoded = encodeWith(coder, in);
        // Python's and Qt's base64 in lines of 76 characters, each ended by CR LF.
        const QByteArray flatText = in.toBase64();
        QByteArray expected;
        for (int i = 0; i < flatText.size(); i += 76)
            expected += flatText.mid(i, 76) + "\r\n";
        EXPECT_EQ(encoded, expected);
        CMimeCodeBase64 decoder;
        EXPECT_EQ(decodeWith(decoder, encoded), in);
        CMimeCodeBase64 flat(false);
        EXPECT_EQ(encodeWith(flat, in), in.toBase64());
    }
}

TEST(MimeEncoders, SevenBitWrapsLongLinesBeforeABlank)
{
    QByteArray words;
    for (int i = 0; i < 60; ++i)
        words += "word" + QByteArray::number(i) + ' ';
    const QByteArray in = words + "\r\n" + QByteArray(100, 'n') + " tail\r\nshort";
    CMimeCode7bit coder;
    const QByteArray out = encodeWith(coder, in);
    // Unbreakable runs stay whole; every other line holds at most 75 characters.
    for (const QByteArray &line : linesOf(out)) {
        const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        if (!bare.contains(QByteArray(100, 'n'))) {
            EXPECT_LE(bare.size(), 75) << bare.constData();
        }
    }
    // The blank begins the continuation line, so removing the inserted breaks gives the
    // input back; decoding is the identity.
    QByteArray joined = out;
    joined.replace("\r\n ", " ");
    EXPECT_EQ(joined, in);
    EXPECT_EQ(decodeWith(coder, out), out);
    EXPECT_TRUE(out.contains(QByteArray(100, 'n') + "\r\n tail"));
}

TEST(MimeEncoders, EncodedWordsStayWithinSeventyFiveCharacters)
{
    const QByteArray subject = QString::fromUtf8("Grüße aus Köln – Prüfbericht für das zweite Quartal, "
                                                 "mit einer Betreffzeile, die länger ist als ein Wort")
                                   .toUtf8();
    const QByteArray cyrillic = QString::fromUtf8("Съешь же ещё этих мягких французских булок").toUtf8();
    const struct
    {
        QByteArray in;
        const char *charset;
        char letter; // the letter the header coder chooses
    } cases[] = {
        {subject, "utf-8", 'Q'},  // mostly ASCII
        {cyrillic, "utf-8", 'B'}, // mostly not
        {"caf\xe9 cr\xe8me", "iso-8859-1", 'Q'},
        {cyrillic, "a-rather-long-name-for-a-character-set-utf-8", 'B'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.charset);
        auto coder = MimeCoderRegistry::headerCoder("Subject");
        coder->setCharset(c.charset);
        const QByteArray encoded = encodeWith(*coder, c.in);
        const QList<QByteArray> words = encoded.split(' ');
        if (c.in.size() > 40) {
            EXPECT_GE(words.size(), 2); // long values take several words
        }
        for (const QByteArray &w : words) {
            EXPECT_LE(w.size(), CMimeEncodedWord::MaxWord) << w.constData();
            EXPECT_TRUE(w.startsWith("=?" + QByteArray(c.charset) + '?' + c.letter + '?')) << w.constData();
            EXPECT_TRUE(w.endsWith("?=")) << w.constData();
            // UTF-8 words hold whole characters, so each word decodes alone.
            if (QByteArray(c.charset) == "utf-8") {
                CMimeEncodedWord one;
                const QByteArray alone = decodeWith(one, w);
                EXPECT_EQ(QString::fromUtf8(alone).toUtf8(), alone);
            }
        }
        auto decoder = MimeCoderRegistry::headerCoder("Subject");
        EXPECT_EQ(decodeWith(*decoder, encoded), c.in);
        EXPECT_EQ(decoder->charset(), QByteArray(c.charset));
    }
    // Without a character set a value is written unchanged.
    auto plain = MimeCoderRegistry::headerCoder("Subject");
    EXPECT_EQ(encodeWith(*plain, subject), subject);
}

TEST(MimeEncoders, AddressFieldsFoldAfterCommasAndKeepTheirBlanks)
{
    const QByteArray to =
        QString::fromUtf8("\"Jörg Müller\" <joerg@example.org>,  Zoë Ångström <zoe@example.org>, "
                          "plain@example.org")
            .toUtf8();
    auto coder = MimeCoderRegistry::headerCoder("To");
    coder->setCharset("utf-8");
    const QByteArray encoded = encodeWith(*coder, to);
    EXPECT_EQ(encoded.count("\r\n\t"), 2) << encoded.constData();
    EXPECT_TRUE(encoded.contains(" <zoe@example.org>,\r\n\tplain@example.org")) << encoded.constData();
    for (char ch : encoded)
        EXPECT_LT(uchar(ch), 128);
    auto decoder = MimeCoderRegistry::headerCoder("To");
    // Read back, the folds unfold into one blank each.
    QString expected = QString::fromUtf8(to);
    expected.replace(QStringLiteral(",  "), QStringLiteral(", "));
    EXPECT_EQ(unfolded(decodeWith(*decoder, encoded)), expected);
}

// A message with non-ASCII header fields, a text part, a binary attachment read from a
// file and an attached message is written and read back: by our parser, part for part,
// and by Python's email package.
TEST(MimeCompose, MessageWithAttachmentsRoundTrips)
{
    QTemporaryDir dir;
    const QByteArray binary = randomBytes(5000, 42);
    const QString attachmentPath = dir.path() + QString::fromUtf8("/Prüfbericht.pdf");
    ASSERT_TRUE(testutil::writeFile(attachmentPath, binary));
    const QByteArray subject =
        QString::fromUtf8("Grüße aus Köln – der Prüfbericht für das zweite Quartal").toUtf8();
    const QByteArray from = QString::fromUtf8("Jörg Müller <joerg@example.org>").toUtf8();
    const QByteArray to = QString::fromUtf8("ann@example.org, Zoë <zoe@example.org>").toUtf8();
    const QByteArray text = awkwardText();

    CMimeMessage inner;
    inner.SetFieldValue("From", "bob@example.org");
    inner.SetFieldValue("To", "ann@example.org");
    inner.SetFieldValue("Subject", "Forwarded note");
    inner.SetContentType("text/plain", nullptr);
    inner.SetCharset("us-ascii");
    inner.SetContent("The inner note.\r\n");

    CMimeMessage message;
    message.SetFieldValue("From", from.constData(), "utf-8");
    message.SetFieldValue("To", to.constData(), "utf-8");
    message.SetFieldValue("Subject", subject.constData(), "utf-8");
    message.SetDate(2024, 2, 29, 13, 5, 9);
    message.SetFieldValue("MIME-Version", "1.0");
    message.SetBoundary();
    CMimeBody *body = message.AddPart();
    body->SetCharset("utf-8");
    body->SetFieldValue("Content-Transfer-Encoding", "quoted-printable");
    body->SetContent(text.constData(), text.size());
    CMimeBody *file = message.AddPart();
    file->SetContentType("application/pdf", "utf-8");
    ASSERT_TRUE(file->ReadContentFromFile(attachmentPath));
    file->SetFieldValue("Content-Transfer-Encoding", "base64");
    file->SetFieldValue("Content-Disposition",
                        QString::fromUtf8("attachment; filename=\"Prüfbericht.pdf\"").toUtf8(), "utf-8");
    CMimeBody *forwarded = message.AddPart();
    ASSERT_TRUE(forwarded->SetMessage(inner));

    const qint64 bound = message.GetLength();
    QByteArray stored(int(bound), '\0');
    const qint64 written = message.Store(stored.data(), bound);
    ASSERT_GT(written, 0);
    EXPECT_LE(written, bound);
    stored.truncate(int(written));
    for (char ch : stored)
        ASSERT_LT(uchar(ch), 128) << "the header and contents are 7-bit text";
    EXPECT_EQ(message.StoreToBytes(), stored);

    // Read back by our parser.
    CMimeMessage back;
    ASSERT_EQ(back.Load(stored.constData(), stored.size()), stored.size());
    EXPECT_EQ(QByteArray(back.GetFieldValue("Subject")), subject);
    EXPECT_EQ(back.GetField("Subject")->GetCharset(), "utf-8");
    EXPECT_EQ(QByteArray(back.GetFieldValue("From")), from);
    EXPECT_EQ(unfolded(back.GetFieldValue("To")), QString::fromUtf8(to));
    EXPECT_EQ(back.GetDate(), back.GetDate().isEmpty() ? "" : message.GetDate());
    EXPECT_EQ(back.GetMediaType(), CMimeHeader::Multipart);
    std::vector<CMimeBody *> leaves;
    ASSERT_EQ(back.GetLeafParts(leaves), 3);
    EXPECT_EQ(leaves[0]->content(), text);
    EXPECT_EQ(leaves[0]->GetCharset(), "utf-8");
    EXPECT_EQ(leaves[1]->content(), binary);
    EXPECT_EQ(leaves[1]->GetName(), QString::fromUtf8("Prüfbericht.pdf").toUtf8());
    EXPECT_EQ(leaves[1]->GetFilename(), QString::fromUtf8("Prüfbericht.pdf").toUtf8());
    EXPECT_EQ(leaves[1]->GetMediaType(), CMimeHeader::Application);
    EXPECT_EQ(leaves[2]->GetContentType(), "message/rfc822");
    CMimeMessage innerBack;
    ASSERT_GT(innerBack.Load(leaves[2]->content().constData(), leaves[2]->content().size()), 0);
    EXPECT_EQ(QByteArray(innerBack.GetFieldValue("Subject")), "Forwarded note");
    EXPECT_EQ(innerBack.content(), "The inner note.\r\n");

    // The attachment written back out is the file it was read from.
    const QString copy = dir.path() + "/copy.pdf";
    ASSERT_TRUE(leaves[1]->WriteContentToFile(copy));
    EXPECT_EQ(testutil::readFile(copy), binary);

    // Read by Python's email package.
    const QString script = testutil::fixture("mail/read-composed.py");
    QProcess python;
    python.start("python3", {script});
    ASSERT_TRUE(python.waitForStarted(30000));
    python.write(stored);
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QJsonObject seen = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(seen["subject"].toString(), QString::fromUtf8(subject));
    EXPECT_EQ(seen["from"].toArray()[0].toArray()[0].toString(), QString::fromUtf8("Jörg Müller"));
    EXPECT_EQ(seen["to"].toArray()[1].toArray()[0].toString(), QString::fromUtf8("Zoë"));
    EXPECT_EQ(seen["to"].toArray()[1].toArray()[1].toString(), "zoe@example.org");
    EXPECT_EQ(seen["date"].toString(), QString::fromLatin1(message.GetDate()));
    const QJsonArray parts = seen["leaves"].toArray();
    ASSERT_EQ(parts.size(), 3);
    // Python gives text parts with its own line ends.
    EXPECT_EQ(parts[0].toObject()["text"].toString(), QString::fromUtf8(text).replace("\r\n", "\n"));
    EXPECT_EQ(parts[1].toObject()["type"].toString(), "application/pdf");
    EXPECT_EQ(parts[1].toObject()["sha1"].toString(),
              QString::fromLatin1(QCryptographicHash::hash(binary, QCryptographicHash::Sha1).toHex()));
    EXPECT_EQ(parts[2].toObject()["text"].toString(), "The inner note.\n");
    EXPECT_EQ(seen["defects"].toInt(), 0);
}

TEST(MimeCompose, SettersAndFailures)
{
    // The type follows the name's extension, without case.
    const struct
    {
        const char *name, *type;
    } names[] = {{"a.PDF", "application/pdf"},      {"b.jpg", "image/jpeg"},
                 {"c.Tiff", "image/tiff"},          {"d.mp3", "audio/basic"},
                 {"e.mpeg", "video/mpeg"},          {"f.xls", "application/vnd.ms-excel"},
                 {"g", "application/octet-stream"}, {"h.tar.gz", "application/octet-stream"}};
    for (const auto &n : names) {
        CMimeBody part;
        part.SetName(n.name);
        // Quoted where the name is more than one token.
        const QByteArray written =
            QByteArray(n.name).contains('.') ? '"' + QByteArray(n.name) + '"' : QByteArray(n.name);
        EXPECT_EQ(part.GetContentType(), QByteArray(n.type) + "; name=" + written) << n.name;
        EXPECT_EQ(part.GetName(), n.name);
    }
    // Parameters are replaced in place, others kept.
    CMimeBody part;
    part.SetCharset("utf-8");
    EXPECT_EQ(part.GetContentType(), "text/plain; charset=utf-8");
    part.SetName("x.txt");
    part.SetCharset("iso-8859-1");
    EXPECT_EQ(part.GetContentType(), "text/plain; charset=iso-8859-1; name=\"x.txt\"");

    // Generated boundaries: the counter runs from 1 to 9 and starts again.
    const QRegularExpression form("^__=_Part_Boundary_00([1-9])_\\d{6}\\.\\d{6}$");
    QList<int> counters;
    for (int i = 0; i < 10; ++i) {
        CMimeMessage m;
        m.SetContentType("multipart/alternative");
        m.SetBoundary();
        EXPECT_TRUE(m.GetContentType().startsWith("multipart/alternative; boundary="));
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(m.GetBoundary()));
        ASSERT_TRUE(match.hasMatch()) << m.GetBoundary().constData();
        counters << match.captured(1).toInt();
    }
    for (int i = 1; i < counters.size(); ++i)
        EXPECT_EQ(counters[i], counters[i - 1] % 9 + 1);
    CMimeMessage plain;
    plain.SetContentType("text/plain");
    plain.SetBoundary("b1");
    EXPECT_EQ(plain.GetContentType(), "multipart/mixed; boundary=b1");

    // Dates in the local zone, with the day of the week.
    CMimeHeader h;
    h.SetDate(2024, 2, 29, 13, 5, 9);
    const QDateTime local(QDate(2024, 2, 29), QTime(13, 5, 9), Qt::LocalTime);
    const int offset = local.offsetFromUtc() / 60;
    EXPECT_EQ(h.GetDate(), QString::asprintf("Thu, 29 Feb 2024 13:05:09 %c%02d%02d", offset < 0 ? '-' : '+',
                                             qAbs(offset) / 60, qAbs(offset) % 60)
                               .toLatin1());
    h.SetDate(2024, 2, 30, 0, 0, 0); // no such day: nothing changes
    EXPECT_TRUE(h.GetDate().startsWith("Thu, 29 Feb"));

    // Parts without a boundary cannot be written; a short buffer fails without writing
    // past its end.
    CMimeMessage broken;
    broken.SetContentType("multipart/mixed");
    broken.AddPart()->SetContent("x");
    char buffer[4096];
    EXPECT_EQ(broken.Store(buffer, sizeof buffer), -1);
    CMimeMessage small;
    small.SetFieldValue("Subject", "a subject that does not fit");
    small.SetContent("body");
    QByteArray tight(20, '#');
    EXPECT_LE(small.Store(tight.data(), 10), 0);
    EXPECT_EQ(tight.mid(10), QByteArray(10, '#'));
    CMimeHeaderField field("Subject", "x");
    EXPECT_EQ(field.Store(tight.data(), 10), 0); // shorter than the name and 4 bytes

    // Writing a content: blocks of any size, an empty content makes an empty file, and
    // a link at the target is not followed.
    QTemporaryDir dir;
    CMimeBody data;
    const QByteArray bytes = randomBytes(1500, 3);
    data.SetContent(bytes.constData(), bytes.size());
    ASSERT_TRUE(data.WriteContentToFile(dir.path() + "/out.bin"));
    EXPECT_EQ(testutil::readFile(dir.path() + "/out.bin"), bytes);
    CMimeBody empty;
    ASSERT_TRUE(empty.WriteContentToFile(dir.path() + "/out.bin"));
    EXPECT_EQ(QFileInfo(dir.path() + "/out.bin").size(), 0);
    ASSERT_TRUE(testutil::writeFile(dir.path() + "/target", "keep"));
    ASSERT_TRUE(QFile::link(dir.path() + "/target", dir.path() + "/link"));
    EXPECT_FALSE(data.WriteContentToFile(dir.path() + "/link"));
    EXPECT_EQ(testutil::readFile(dir.path() + "/target"), "keep");
    EXPECT_FALSE(data.ReadContentFromFile(dir.path() + "/missing"));
}
