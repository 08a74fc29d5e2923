// Parsing of whole messages: messages written by Python's email package, the edge cases
// of headers, parameters and multipart bodies, and broken or hostile input.

#include "mail/mailcharset.h"
#include "mail/mime/mimemessage.h"
#include "tests/common/testutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

QByteArray generated(const char *name)
{
    return testutil::readFile(testutil::fixture(QString("mail/generated/") + name));
}

// Passes the size along with the pointer, so zero bytes inside the data do not end it. The result
// is the number of bytes the parser used, which the tests compare with the size or with an offset
// in the data.
qint64 load(CMimeBody &body, const QByteArray &data)
{
    return body.Load(data.constData(), data.size());
}

// Display form of a header value: line folds removed, as RFC 5322 unfolds.
QString unfolded(const QString &s)
{
    // Works on a copy because remove() edits in place. Only the CR LF goes; the blank that starts
    // the continuation stays, so "first\r\n second" becomes "first second".
    QString r = s;
    return r.remove(QStringLiteral("\r\n"));
}

// Collects the undivided entities in message order, which the tests rely on when they index the
// result. The pointers lead into the tree of body, so body must outlive the list.
std::vector<CMimeBody *> leavesOf(CMimeBody &body)
{
    std::vector<CMimeBody *> leaves;
    body.GetLeafParts(leaves);
    return leaves;
}

} // namespace

TEST(MimeMessages, PythonWrittenMessagesReadAsPythonReadsThem)
{
    // The JSON object is keyed by message file name. Each value holds the three decoded header
    // fields and a "parts" array with one entry per expected leaf, in the same order.
    const QJsonObject expected =
        QJsonDocument::fromJson(testutil::readFile(testutil::fixture("mail/generated/expected.json")))
            .object();
    // Guards the loop below: a missing or unparsable file yields an empty object, and the test
    // would then pass without having checked anything.
    ASSERT_EQ(expected.size(), 4);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject want = it.value().toObject();
        CMimeMessage msg;
        ASSERT_GT(load(msg, generated(it.key().toLatin1().constData())), 0);
        for (const char *field : {"From", "To", "Subject"})
            EXPECT_EQ(unfolded(fieldToQString(msg, field)).toStdString(),
                      want[field].toString().toStdString())
                << field;
        const std::vector<CMimeBody *> leaves = leavesOf(msg);
        const QJsonArray parts = want["parts"].toArray();
        // Must stop the test on a mismatch, because the loop indexes leaves with positions taken
        // from parts.
        ASSERT_EQ(int(leaves.size()), parts.size());
        for (int i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject part = parts.at(i).toObject();
            const CMimeBody &leaf = *leaves[size_t(i)];
            // GetMainType() keeps the spelling used in the message, so it is lowered before the
            // comparison with the lower-case type in the JSON.
            EXPECT_EQ(leaf.GetMainType().toLower().toStdString(), part["type"].toString().toStdString());
            EXPECT_EQ(partFileName(leaf).toStdString(), part["filename"].toString().toStdString());
            // Parts with expected text are compared after conversion from their own charset. The
            // others are compared by length, except embedded messages, for which no length is
            // checked.
            if (part.contains("text")) {
                const QString text = charsetToQString(leaf.GetCharset(), leaf.content());
                EXPECT_EQ(text, part["text"].toString()) << text.toStdString();
            } else if (part["type"].toString() != "message") {
                EXPECT_EQ(leaf.GetContentLength(), part["size"].toInt());
            }
        }
    }
}

TEST(MimeMessages, EmbeddedMessageIsOneLeafWithItsText)
{
    CMimeMessage msg;
    ASSERT_GT(load(msg, generated("nested.eml")), 0);
    const std::vector<CMimeBody *> leaves = leavesOf(msg);
    ASSERT_EQ(leaves.size(), 4u);
    // The embedded message is not opened into parts of its own: it counts as one leaf, and its
    // header lines are found in its content.
    EXPECT_EQ(leaves[2]->GetMediaType(), CMimeHeader::Message);
    EXPECT_TRUE(leaves[2]->parts().empty());
    EXPECT_TRUE(leaves[2]->content().contains("Subject: Weitergeleitet"));
    QByteArray png;
    leaves[3]->GetContent(png);
    ASSERT_EQ(png.size(), 256);
    // The attachment holds each byte value once, in ascending order, so a decoder that loses or
    // alters any value is caught. The cast is needed where char is signed: byte 200 would
    // otherwise compare as -56.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(quint8(png[i]), i);
}

TEST(MimeMessages, HeaderFieldEdgeCases)
{
    const QByteArray data = " stray continuation\r\n"
                            "\tanother\r\n"
                            "Subject: first line\r\n second line\r\n"
                            "no colon here\r\n"
                            "X-Spaced : value\r\n"
                            "Subject: duplicate\r\n"
                            "Empty:\r\n"
                            "\r\n"
                            "body";
    CMimeMessage msg;
    // The whole input is used, body included. The two leading continuation lines have no field to
    // continue and are dropped without failing the header.
    ASSERT_EQ(load(msg, data), data.size());
    const auto &f = msg.fields();
    // The five are the folded Subject, the line without a colon, "X-Spaced ", the second Subject
    // and Empty. Duplicates are kept as fields of their own.
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0].GetName(), "Subject");
    EXPECT_EQ(f[0].GetValue(), "first line\r\n second line"); // the fold is kept
    EXPECT_EQ(f[1].GetName(), "");
    EXPECT_EQ(f[1].GetValue(), "no colon here");
    EXPECT_EQ(f[2].GetName(), "X-Spaced ");
    // The blank before the colon stays part of the name, so a lookup without it finds nothing.
    // Null means no such field, while a field that is present but empty, as "Empty" below, gives
    // "".
    EXPECT_EQ(msg.GetFieldValue("X-Spaced"), nullptr);
    // Lookup ignores case and returns the first of several fields with one name, here not
    // "duplicate".
    EXPECT_STREQ(msg.GetFieldValue("subject"), "first line\r\n second line");
    EXPECT_STREQ(msg.GetFieldValue("Empty"), "");
    EXPECT_EQ(msg.content(), "body");
    // Without a Content-Type field the type falls back to text.
    EXPECT_EQ(msg.GetMediaType(), CMimeHeader::Text);
    EXPECT_EQ(msg.GetMainType(), "text");

    CMimeMessage bare;
    // 13 is the empty header's CR LF plus 11 bytes of body. The argument is a temporary that is
    // gone after this statement, so reading the content below also needs the body to hold its own
    // copy.
    ASSERT_EQ(load(bare, "\r\nonly a body"), 13);
    EXPECT_TRUE(bare.fields().empty());
    EXPECT_EQ(bare.content(), "only a body");

    // Setting a field that exists under another case replaces the first match in place: the count
    // stays 5 and nothing is appended.
    msg.SetFieldValue("SUBJECT", "replaced");
    EXPECT_STREQ(msg.GetFieldValue("Subject"), "replaced");
    EXPECT_EQ(msg.fields().size(), 5u);
}

TEST(MimeMessages, MediaTypes)
{
    struct Case
    {
        const char *contentType;
        CMimeHeader::MediaType type;
        const char *main;
    };
    // The enum value is chosen without regard to case, but the main type comes back as written, up
    // to the slash: "Image/GIF" gives CMimeHeader::Image and "Image". Types outside the known ones
    // map to Other and still return their text.
    const Case cases[] = {
        {"text/plain", CMimeHeader::Text, "text"},
        {"TEXTUAL/x", CMimeHeader::Text, "TEXTUAL"}, // "text" is its prefix
        {"Image/GIF", CMimeHeader::Image, "Image"},
        {"application/pdf; name=a.pdf", CMimeHeader::Application, "application"},
        {"Multipart/Mixed; boundary=x", CMimeHeader::Multipart, "Multipart"},
        {"message/rfc822", CMimeHeader::Message, "message"},
        {"model/vrml", CMimeHeader::Other, "model"},
    };
    for (const Case &c : cases) {
        CMimeHeader h;
        h.SetFieldValue("Content-Type", c.contentType);
        EXPECT_EQ(h.GetMediaType(), c.type) << c.contentType;
        EXPECT_EQ(h.GetMainType(), c.main) << c.contentType;
    }
}

TEST(MimeMessages, Parameters)
{
    struct Case
    {
        const char *value;
        const char *param;
        QByteArray want;
    };
    // A missing, an empty and an unterminated value all come back as an empty array, so a caller
    // cannot tell them apart. Parameter names match without regard to case, quotes are stripped,
    // and bytes above 127 pass through unchanged up to the next ";".
    const Case cases[] = {
        {"text/plain; charset=utf-8", "charset", "utf-8"},
        {"text/plain; CHARSET=\"koi8-r\"", "charset", "koi8-r"},
        {"application/x; name1=a; name=b", "name", "b"},        // a longer name is skipped
        {"application/x; name=\"a;b.txt\"", "name", "a;b.txt"}, // ";" inside quotes
        {"application/x; name=\"never closed", "name", ""},     // missing
        {"application/x; name=report.final.pdf", "name", "report.final.pdf"},
        {"application/x; name = spaced", "name", ""}, // value starts at a blank
        {"application/x; name=\"\"", "name", ""},     // empty counts as missing
        {"application/x; filename=x", "name", ""},
        {"application/x", "name", ""},
        {"application/x; name=caf\xc3\xa9.txt; x=1", "name", "caf\xc3\xa9.txt"},
    };
    for (const Case &c : cases) {
        CMimeHeader h;
        h.SetFieldValue("Content-Type", c.value);
        EXPECT_EQ(h.GetParameter("Content-Type", c.param), c.want) << c.value;
    }
}

TEST(MimeMessages, Rfc2231AndEncodedFileNames)
{
    struct Case
    {
        const char *header;
        QString name;
    };
    // Covers the ways a file name can be written. In the starred form the charset comes before the
    // first quote mark, so %E4 under iso-8859-1 becomes the two UTF-8 bytes C3 A4. Numbered pieces
    // are joined in order. When both headers carry a name, the one in Content-Type wins. The
    // literal for the encoded-word case is split after \xbc because the "c" that follows is a hex
    // digit and would be read as part of the escape.
    const Case cases[] = {
        {"Content-Disposition: attachment; filename*=utf-8''%E2%82%AC%20rate.txt\r\n",
         QString::fromUtf8("\xe2\x82\xac rate.txt")},
        {"Content-Disposition: attachment; filename*=iso-8859-1'de'M%E4rz.txt\r\n",
         QString::fromUtf8("M\xc3\xa4rz.txt")},
        {"Content-Disposition: attachment; filename*0=\"long \"; filename*1=\"name.txt\"\r\n",
         "long name.txt"},
        {"Content-Type: application/pdf; name=\"=?utf-8?q?B=C3=BCcher.pdf?=\"\r\n",
         QString::fromUtf8("B\xc3\xbc"
                           "cher.pdf")},
        {"Content-Type: application/pdf; name=\"a.pdf\"\r\nContent-Disposition: attachment; "
         "filename=b.pdf\r\n",
         "a.pdf"},
        {"Content-Type: application/pdf\r\n", ""},
    };
    for (const Case &c : cases) {
        // The extra CR LF is the blank line that closes the header, which leaves a part with
        // fields and an empty body.
        const QByteArray data = QByteArray(c.header) + "\r\n";
        CMimeBody part;
        ASSERT_GT(load(part, data), 0);
        EXPECT_EQ(partFileName(part), c.name) << c.header;
    }
}

TEST(MimeMessages, MultipartStructure)
{
    // Preamble kept, epilogue ignored, a nested boundary that begins with the outer one
    // does not split the outer entity, and a missing closing delimiter ends at the data.
    const QByteArray data = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                            "preamble\r\n"
                            "--b\r\n"
                            "Content-Type: multipart/alternative; boundary=\"b-inner\"\r\n\r\n"
                            "--b-inner\r\nContent-Type: text/plain\r\n\r\none\r\n"
                            "--b-inner\r\nContent-Type: text/html\r\n\r\n<p>two</p>\r\n"
                            "--b-inner--\r\n"
                            "--b \r\n"
                            "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                            "thr=65e\r\n"
                            "--b--\r\n"
                            "epilogue\r\n";
    CMimeMessage msg;
    const qint64 used = load(msg, data);
    // The closing delimiter counts as used together with its line end, so the parse stops exactly
    // where the epilogue starts.
    EXPECT_EQ(used, data.indexOf("epilogue"));
    EXPECT_EQ(msg.content(), "preamble\r\n");
    ASSERT_EQ(msg.parts().size(), 2u);
    const std::vector<CMimeBody *> leaves = leavesOf(msg);
    // Two leaves come from the nested multipart/alternative and one from the plain part after it.
    // That part is found although its delimiter line, "--b ", ends in a blank.
    ASSERT_EQ(leaves.size(), 3u);
    // The line end before a delimiter belongs to the delimiter, so it is not in the content.
    EXPECT_EQ(leaves[0]->content(), "one");
    EXPECT_EQ(leaves[1]->content(), "<p>two</p>");
    // content() is already decoded: in "thr=65e" the sequence =65 stands for "e".
    EXPECT_EQ(leaves[2]->content(), "three");

    const QByteArray open = "Content-Type: multipart/mixed; boundary=z\r\n\r\n--z\r\n\r\nlast part";
    CMimeMessage unclosed;
    EXPECT_EQ(load(unclosed, open), open.size());
    ASSERT_EQ(unclosed.parts().size(), 1u);
    EXPECT_EQ(unclosed.parts()[0]->content(), "last part");
    EXPECT_EQ(unclosed.content(), ""); // the first delimiter follows the header at once

    // With an empty boundary the line "--" would look like a delimiter. The body must not be split
    // at it, and all the data still counts as used.
    const QByteArray noBoundary = "Content-Type: multipart/mixed; boundary=\"\"\r\n\r\n--\r\nbody";
    CMimeMessage empty;
    EXPECT_EQ(load(empty, noBoundary), noBoundary.size());
    EXPECT_TRUE(empty.parts().empty());
    EXPECT_EQ(leavesOf(empty).size(), 1u); // its body is kept as one leaf

    CMimeMessage trimmed;
    ASSERT_GT(load(trimmed, data), 0);
    // A borrowed pointer that only tells DeletePart which part to remove; it is not read
    // afterwards. The part removed is the multipart/alternative, together with its two leaves.
    CMimeBody *first = trimmed.parts()[0].get();
    trimmed.DeletePart(first);
    EXPECT_EQ(trimmed.parts().size(), 1u);
}

TEST(MimeMessages, BrokenInputFailsThatMessageOnly)
{
    // Cut in the middle of the header: no fields after the cut, no content.
    CMimeMessage cutHeader;
    EXPECT_EQ(load(cutHeader, generated("hostile_truncated_header.eml")), 0);
    EXPECT_EQ(cutHeader.GetContentLength(), 0);
    EXPECT_TRUE(cutHeader.parts().empty());

    // Cut inside the parts: what is there is read, the last part up to the end.
    const QByteArray cut = generated("hostile_truncated_body.eml");
    CMimeMessage cutBody;
    EXPECT_EQ(load(cutBody, cut), cut.size());
    EXPECT_GE(cutBody.parts().size(), 2u);
    EXPECT_EQ(unfolded(fieldToQString(cutBody, "From")),
              QString::fromUtf8("Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m <zoe@example.org>"));

    // Blanks, a zero byte and stray characters inside base64 are skipped; padding ends it.
    CMimeMessage b64;
    const QByteArray bad = generated("hostile_bad_base64.eml");
    EXPECT_EQ(load(b64, bad), bad.size());
    EXPECT_EQ(b64.content(), "hello world");

    // Nesting beyond the limit keeps the deeper body as the content of one leaf.
    CMimeMessage deep;
    const QByteArray nested = generated("hostile_deep_nesting.eml");
    // 12 is the length of the searched text: two line ends of 2 bytes each around the 8 bytes of
    // "--b199--". The parse has to stop right behind that line.
    EXPECT_EQ(load(deep, nested), nested.indexOf("\r\n--b199--\r\n") + 12);
    const std::vector<CMimeBody *> leaves = leavesOf(deep);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]->GetMediaType(), CMimeHeader::Multipart);
    EXPECT_TRUE(leaves[0]->content().contains("deep"));
    int depth = 0;
    // Walks down the first part of each level and counts the steps until a body has no parts. The
    // message itself is level 0, so the leaf sits exactly MaxNesting levels below it.
    for (const CMimeBody *b = &deep; !b->parts().empty(); b = b->parts()[0].get())
        ++depth;
    EXPECT_EQ(depth, CMimeBody::MaxNesting);
}

TEST(MimeMessages, HugeHeaderIsBoundedByTheData)
{
    // A megabyte of folded header and a field that never ends: read up to the data's end.
    QByteArray huge = "Subject: start";
    for (int i = 0; i < 50000; ++i)
        huge += "\r\n continued line ";
    CMimeMessage endless;
    // The last continuation has no line end, so the one field is never complete. Nothing is stored
    // and 0 bytes count as used, although about 900,000 bytes were given.
    EXPECT_EQ(load(endless, huge), 0);
    EXPECT_TRUE(endless.fields().empty());

    QByteArray many;
    for (int i = 0; i < 20000; ++i)
        many += "X-Field-" + QByteArray::number(i) + ": " + QByteArray(40, 'v') + "\r\n";
    CMimeMessage fields;
    // Unlike the endless field above, every line here is complete, so the missing blank line does
    // not cost any of the fields.
    EXPECT_EQ(load(fields, many), many.size()); // no blank line: the header takes it all
    EXPECT_EQ(fields.fields().size(), 20000u);

    // A header made of a lone CR, a lone LF, and a NUL.
    for (const QByteArray &odd :
         {QByteArray("\r"), QByteArray("\n"), QByteArray(1, '\0'), QByteArray("A:\r")}) {
        CMimeMessage m;
        // Only the upper limit matters here: the parser may use the odd byte or leave it, but must
        // not claim more than it was given. The NUL is built from a count and a character because
        // the literal "\0" would make an empty array.
        EXPECT_LE(load(m, odd), odd.size());
        EXPECT_EQ(m.GetContentLength(), 0);
    }
}
