// Damaged messages: a fixed-seed series of mutations of real messages must parse without
// a fault (the sanitizers watch) and keep the parser's promises.

#include "mail/mailcharset.h"
#include "mail/maildate.h"
#include "mail/mime/mimemessage.h"
#include "tests/common/testutil.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Applies one to four random edits to its own copy, so the caller's message stays intact for the
// next round. The loop also stops once the data is empty, since the position is taken modulo its
// size.
QByteArray mutate(QByteArray data, std::mt19937 &rng)
{
    // Pieces of message syntax, so that insertions hit line ends, delimiters, encoded words and
    // parameters more often than random bytes would.
    const char *const inserts[] = {"\r\n", "\r\n--", "=?utf-8?b?", "?=", "\"", ";", "=", "\r\n\r\n", "--"};
    const int ops = 1 + int(rng() % 4);
    for (int i = 0; i < ops && !data.isEmpty(); ++i) {
        const int at = int(rng() % uint(data.size()));
        switch (rng() % 5) {
        case 0:
            data[at] = char(rng());
            break;
        case 1:
            data.remove(at, int(rng() % 64));
            break;
        case 2:
            data.insert(at, inserts[rng() % (sizeof inserts / sizeof *inserts)]);
            break;
        case 3:
            // mid() returns a copy cut off at the end of the data, so up to 199 bytes of the
            // message can be repeated inside itself.
            data.insert(at, data.mid(int(rng() % uint(data.size())), int(rng() % 200)));
            break;
        default:
            data.truncate(at);
            break;
        }
    }
    return data;
}

} // namespace

TEST(MimeMutations, DamagedMessagesParseSafely)
{
    const char *const seeds[] = {"utf8.eml", "nested.eml", "koi8r.eml", "utf16.eml",
                                 "hostile_deep_nesting.eml"};
    // One generator runs through all seeds and rounds, so a failing round can be repeated only by
    // running those before it.
    std::mt19937 rng(20011);
    for (const char *seed : seeds) {
        const QByteArray original = testutil::readFile(testutil::fixture(QString("mail/generated/") + seed));
        ASSERT_FALSE(original.isEmpty()) << seed;
        for (int round = 0; round < 300; ++round) {
            const QByteArray data = mutate(original, rng);
            CMimeMessage msg;
            const qint64 used = msg.Load(data.constData(), data.size());
            ASSERT_LE(used, data.size()) << seed << " round " << round;
            // -1 is an accepted result, yet even then the message must offer at least one leaf.
            ASSERT_GE(used, -1);
            std::vector<CMimeBody *> leaves;
            ASSERT_GE(msg.GetLeafParts(leaves), 1);
            for (CMimeBody *leaf : leaves) {
                // The results are dropped on purpose: these calls only drive the decoders over
                // damaged names, charsets and dates.
                partFileName(*leaf);
                charsetToQString(leaf->GetCharset(), leaf->content());
                leaf->GetMediaType();
            }
            fieldToQString(msg, "Subject");
            mailDateOf(msg);
        }
    }
}
