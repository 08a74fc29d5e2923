// Python's own email test messages, parsed here and compared with what Python's email
// package finds in them (tests/fixtures/mail/make_reference.py writes the reference).

#include "mail/mailcharset.h"
#include "mail/mime/mimemessage.h"
#include "tests/common/testutil.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The directory is tied to one Python version, so the reference has to be made from the same
// release's messages.
const char *const PythonData = "/usr/lib/python3.11/test/test_email/data";

// Mail lines end in CR LF, while files on disk may use a bare LF.
QByteArray toCrlf(QByteArray raw)
{
    // Folding to LF first keeps an existing CR LF from becoming CR CR LF: "a\r\nb\n" turns into
    // "a\nb\n", then "a\r\nb\r\n".
    raw.replace("\r\n", "\n");
    raw.replace("\n", "\r\n");
    return raw;
}

std::string typeName(CMimeHeader::MediaType t)
{
    // Indexed by the enumerator's value without a range check, so the order must follow MediaType,
    // and a new enumerator needs its name here.
    static const char *const names[] = {"text",        "image",     "audio",   "video",
                                        "application", "multipart", "message", "other"};
    return names[int(t)];
}

} // namespace

TEST(MimeCorpus, PythonMessagesMatchPythonsReading)
{
    const QByteArray json = testutil::readFile(testutil::fixture("mail/pyemail_reference.json"));
    const QJsonObject reference = QJsonDocument::fromJson(json).object();
    // Unreadable JSON yields an empty object, and the loop below would then pass without checking
    // anything.
    ASSERT_EQ(reference.size(), 47);
    ASSERT_TRUE(QDir(PythonData).exists()) << "scripts/install-deps installs libpython3.11-testsuite";

    for (auto it = reference.begin(); it != reference.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Each key of the reference is a file name in PythonData; its value is an array with one
        // object per leaf, in order.
        const QByteArray raw = toCrlf(testutil::readFile(QString(PythonData) + "/" + it.key()));
        ASSERT_FALSE(raw.isEmpty());
        CMimeMessage msg;
        ASSERT_GT(msg.Load(raw.constData(), raw.size()), 0);
        std::vector<CMimeBody *> leaves;
        const int count = msg.GetLeafParts(leaves);
        const QJsonArray expected = it.value().toArray();
        // Both sizes must agree before the loop, which indexes leaves and expected with the same
        // i.
        ASSERT_EQ(count, expected.size());
        ASSERT_EQ(int(leaves.size()), count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const QJsonObject want = expected.at(i).toObject();
            const CMimeBody *leaf = leaves[size_t(i)];
            EXPECT_EQ(typeName(leaf->GetMediaType()), want["type"].toString().toStdString());
            // A key absent from the reference reads as an empty string, so a part without a name
            // must give an empty value here.
            EXPECT_EQ(leaf->GetExtendedParameter("Content-Type", "name").value.toStdString(),
                      want["name"].toString().toStdString());
            EXPECT_EQ(leaf->GetExtendedParameter("Content-Disposition", "filename").value.toStdString(),
                      want["filename"].toString().toStdString());
        }
    }
}

TEST(MimeCorpus, NamedChecks)
{
    // The caller owns the message because the leaf pointers taken from it later point into it.
    auto load = [](const char *name, CMimeMessage &msg) {
        const QByteArray raw = toCrlf(testutil::readFile(QString(PythonData) + "/" + name));
        return msg.Load(raw.constData(), raw.size());
    };
    {
        // The file is named only in Content-Disposition: still a file name of the part.
        CMimeMessage msg;
        ASSERT_GT(load("msg_04.txt", msg), 0);
        std::vector<CMimeBody *> leaves;
        ASSERT_EQ(msg.GetLeafParts(leaves), 2);
        EXPECT_FALSE(leaves[0]->HasName());
        EXPECT_EQ(partFileName(*leaves[0]), "msg.txt");
        QByteArray text;
        leaves[1]->GetContent(text);
        EXPECT_EQ(text, "a simple kind of mirror\r\nto reflect upon our own\r\n");
    }
    {
        // Content-Type "name" and Content-Disposition "filename" differ; the base64 bitmap
        // decodes to its full size.
        CMimeMessage msg;
        ASSERT_GT(load("msg_26.txt", msg), 0);
        std::vector<CMimeBody *> leaves;
        ASSERT_EQ(msg.GetLeafParts(leaves), 2);
        EXPECT_EQ(leaves[1]->GetName(), "clock.bmp,69c");
        EXPECT_EQ(leaves[1]->GetFilename(), "clock.bmp");
        EXPECT_EQ(leaves[1]->GetParameter("Content-Type", "access"), "&03");
        QByteArray bmp;
        // Stops here on a short result, since the header bytes are indexed below.
        ASSERT_EQ(leaves[1]->GetContent(bmp), 630);
        EXPECT_TRUE(bmp.startsWith("BM"));
        // A bitmap stores its file size little-endian from byte 2. The two low bytes suffice here:
        // 630 is 0x0276, so 0x76 | 0x02 << 8, where the shift binds first.
        EXPECT_EQ(quint8(bmp[2]) | quint8(bmp[3]) << 8, 630);
    }
    {
        // The declared boundary never comes: the body stays the content of one leaf.
        CMimeMessage msg;
        ASSERT_GT(load("msg_31.txt", msg), 0);
        std::vector<CMimeBody *> leaves;
        ASSERT_EQ(msg.GetLeafParts(leaves), 1);
        // With no parts split off, the message itself is the leaf, not a copy.
        EXPECT_EQ(leaves[0], &msg);
        EXPECT_TRUE(msg.content().contains("message 2"));
    }
}
