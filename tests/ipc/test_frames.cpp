// The frame bytes against fixtures written by tests/fixtures/ipc/make_frames.py, and
// how short or cut frames are decoded.
#include "core/commontypes.h"
#include "ipc/procmessage.h"
#include "tests/common/testutil.h"

#include <QIODevice>
#include <gtest/gtest.h>

namespace {

// Turns the hex text of one fixture into raw frame bytes, so the same file serves both as the
// expected encoding and as input for the decoders.
QByteArray hexFixture(const char *name)
{
    const QByteArray text =
        testutil::readFile(testutil::fixture(QStringLiteral("ipc/") + QLatin1String(name)));
    return testutil::fromHex(text.constData());
}

const cmnt::IndexId kOne(QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")));
const cmnt::IndexId kTwo(QUuid(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}")));

} // namespace

TEST(Frames, RequestAndReplyBytesMatchFixtures)
{
    snd::ProcMessage start(0);
    {
        QDataStream s(&start.payload(), QIODevice::WriteOnly);
        // The version must be set before the first write, because it decides how Qt types are laid
        // out. With another version the payload could differ from the fixture although the frame
        // code is unchanged.
        s.setVersion(snd::kStreamVersion);
        s << cmnt::IndexIdList{kOne, kTwo};
    }
    const QByteArray request = snd::encodeRequest(start, false);
    // An empty fixture stops the test here, before its bytes are compared or decoded.
    ASSERT_FALSE(hexFixture("request_start_two_ids.hex").isEmpty());
    EXPECT_EQ(testutil::toHex(request), testutil::toHex(hexFixture("request_start_two_ids.hex")));
    EXPECT_EQ(testutil::toHex(snd::encodeRequest(snd::ProcMessage(10), true)),
              testutil::toHex(hexFixture("request_get_state.hex")));

    EXPECT_EQ(testutil::toHex(snd::encodeReply(0, QString(), nullptr)),
              testutil::toHex(hexFixture("reply_ok.hex")));
    snd::ProcMessage paused(0);
    // The length is given because the data starts with zero bytes; without it QByteArray would
    // stop at the first one and hold nothing. The four bytes are a big-endian qint32 with the
    // value 6.
    paused.setPayload(QByteArray("\0\0\0\x06", 4));
    EXPECT_EQ(testutil::toHex(snd::encodeReply(0, QString(), &paused)),
              testutil::toHex(hexFixture("reply_state_paused.hex")));
    // A null last argument leaves out the return message, while a pointer adds one even if the
    // text is empty. The receiver sees the difference as hasReturn.
    EXPECT_EQ(testutil::toHex(snd::encodeReply(snd::kStatusUndecodable, "Unknown error (1)", nullptr)),
              testutil::toHex(hexFixture("reply_error_1.hex")));

    // And back: the receiver reads what the fixture holds.
    const snd::DecodedRequest back = snd::decodeRequest(hexFixture("request_start_two_ids.hex"));
    ASSERT_TRUE(back.ok);
    EXPECT_FALSE(back.replyWanted);
    EXPECT_EQ(back.message.number(), 0);
    EXPECT_EQ(back.message.payload(), start.payload());
    const snd::DecodedReply state = snd::decodeReply(hexFixture("reply_state_paused.hex"));
    ASSERT_TRUE(state.ok);
    ASSERT_TRUE(state.hasReturn);
    EXPECT_EQ(state.returned.payload(), paused.payload());
}

// A request is decoded whole before anything is answered; every short or cut frame
// gets an error text and nothing to emit.
TEST(Frames, ShortAndCutRequestsAreRefused)
{
    const QByteArray whole = snd::encodeRequest(snd::ProcMessage(0), false);
    snd::ProcMessage withPayload(5);
    withPayload.setPayload("0123456789");
    const QByteArray long_ = snd::encodeRequest(withPayload, false);
    // The number in the error text tells how far decoding came. Frames of 0 and 1 bytes give 1, a
    // frame of 2 bytes gives 2, and cuts at 4 or 7 bytes or one byte before the payload's end give
    // 3.
    const struct
    {
        QByteArray frame;
        const char *error;
    } cases[] = {
        {QByteArray(), "Unknown error (1)"},
        {QByteArray(1, '\0'), "Unknown error (1)"},
        {QByteArray(2, '\0'), "Unknown error (2)"},
        {whole.left(4), "Unknown error (3)"},                // ends after reply-wanted
        {whole.left(7), "Unknown error (3)"},                // inside the number
        {long_.left(long_.size() - 1), "Unknown error (3)"}, // payload one byte short
    };
    for (const auto &c : cases) {
        const snd::DecodedRequest d = snd::decodeRequest(c.frame);
        // The frame size is printed on failure because it tells which row of the table failed.
        EXPECT_FALSE(d.ok) << c.frame.size();
        EXPECT_EQ(d.error, QLatin1String(c.error)) << c.frame.size();
    }
    // The length field is never trusted: a wrong one changes nothing.
    QByteArray wrongLength = long_;
    wrongLength[0] = '\x7f';
    const snd::DecodedRequest d = snd::decodeRequest(wrongLength);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.message.payload(), QByteArray("0123456789"));
}

TEST(Frames, ShortAndCutRepliesFail)
{
    snd::ProcMessage big(0);
    big.setPayload(QByteArray(40000, 'x')); // length field wraps past 32,769 bytes
    const QByteArray withReturn = snd::encodeReply(0, QString(), &big);
    // A reply that can't be read to its end gives one fixed text, whether it is empty or lacks its
    // last 10 bytes. A reply that arrives whole with an error status gives the text the other side
    // sent, so ok is false there too.
    const struct
    {
        QByteArray frame;
        bool ok;
        const char *error;
    } cases[] = {
        {QByteArray(), false, "Input stream is empty"},
        {QByteArray(1, '\0'), false, "Input stream is empty"},
        {QByteArray(2, '\0'), false, "Input stream is empty"},
        {snd::encodeReply(0, QString(), nullptr), true, ""},
        {snd::encodeReply(0xFFFF, "Unknown error (2)", nullptr), false, "Unknown error (2)"},
        {withReturn.left(withReturn.size() - 10), false, "Input stream is empty"},
        {withReturn, true, ""},
    };
    for (const auto &c : cases) {
        const snd::DecodedReply r = snd::decodeReply(c.frame);
        EXPECT_EQ(r.ok, c.ok) << c.frame.size();
        EXPECT_EQ(r.error, QLatin1String(c.error)) << c.frame.size();
    }
    // All 40,000 bytes come back, so the payload's size can't have been taken from the wrapped
    // length field.
    EXPECT_EQ(snd::decodeReply(withReturn).returned.payload().size(), 40000);
}

TEST(Frames, MessageReadAtStreamEndStaysAsItWas)
{
    // Both values differ from those of a fresh message, so a read that reset the object instead of
    // leaving it alone would show.
    snd::ProcMessage m(7);
    m.setPayload("keep");
    QByteArray empty;
    QDataStream s(&empty, QIODevice::ReadOnly);
    s >> m;
    EXPECT_EQ(m.number(), 7);
    EXPECT_EQ(m.payload(), QByteArray("keep"));
}
