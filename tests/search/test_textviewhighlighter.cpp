/*
 * Checks how a highlighter built from a query marks matches in a text split into blocks. Each test
 * makes a highlighter, passes its blocks to matchText, which returns the match count, and then
 * reads the stored result through matches, matchesInBlock, nextMatch or markPositions. The first
 * test needs no text, since phrases and terms come from the query alone. Matches run from a block
 * and offset to a block and offset, while spans are the parts to mark within one block.
 */
#include "search/searchquery.h"
#include "search/textviewhighlighter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A highlighter of a query text as the search program makes it: parsed over the
// content field, without an index.
std::unique_ptr<TextViewHighlighter> highlighterOf(const QString &text, bool caseSensitive = false)
{
    // The query is local and is destroyed on return, so the tests use the highlighter after its
    // query has gone.
    SearchQuery query(nullptr, nullptr);
    query.setText(text);
    query.prepare({"c:text"}, {}, nullptr, false, 0.5, caseSensitive);
    return std::unique_ptr<TextViewHighlighter>(query.createTextHighlighter());
}

// Writes spans compactly, so "[0,3,c]" is a span of offsets 0 to 3, end exclusive, that continues
// a match from an earlier block. No spans give an empty string.
std::string spansText(const QList<HighlightSpan> &spans)
{
    std::string out;
    for (const HighlightSpan &s : spans)
        out += "[" + std::to_string(s.start) + "," + std::to_string(s.end) + (s.continuation ? ",c" : "") + "]";
    return out;
}

// Writes a match as startBlock:startOffset-endBlock:endOffset, with the end offset exclusive.
std::string matchText(const HighlightMatch &m)
{
    return std::to_string(m.startBlock) + ":" + std::to_string(m.startOffset) + "-" + std::to_string(m.endBlock) +
           ":" + std::to_string(m.endOffset);
}

} // namespace

TEST(TextViewHighlighter, PhrasesAndTermsOfTheQuery)
{
    auto h = highlighterOf("\"red apple\" pear \"red apple\" \"green tree\"~1 -plum");
    ASSERT_EQ(h->phrases().size(), 2) << "duplicates removed";
    EXPECT_EQ(h->phrases()[0].words, QStringList({"red", "apple"}));
    EXPECT_EQ(h->phrases()[0].slop, 0);
    EXPECT_EQ(h->phrases()[1].slop, 1);
    // The widest phrase sets the window: two words plus a slop of 1 give 3.
    EXPECT_EQ(h->windowSize(), 3);
    EXPECT_TRUE(h->terms().contains("pear"));
    EXPECT_TRUE(h->terms().contains("plum")) << "every term of the query is marked";
}

TEST(TextViewHighlighter, PhraseAcrossBlocksHasAContinuation)
{
    auto h = highlighterOf("\"quick fox\"");
    const QStringList blocks{"the quick", "fox jumps", "no match here"};
    EXPECT_EQ(h->matchText(blocks), 1);
    ASSERT_EQ(h->matches().size(), 1);
    // "quick" starts at offset 4 of block 0 and "fox" ends at offset 3 of block 1, so one match
    // yields a span in each block.
    EXPECT_EQ(matchText(h->matches()[0]), "0:4-1:3");
    EXPECT_EQ(spansText(h->matchesInBlock(0, blocks)), "[4,9]");
    EXPECT_EQ(spansText(h->matchesInBlock(1, blocks)), "[0,3,c]");
    EXPECT_EQ(spansText(h->matchesInBlock(2, blocks)), "");
}

TEST(TextViewHighlighter, SloppyPhraseInAnyOrderButNotFromAGap)
{
    auto h = highlighterOf("\"green tree\"~1");
    const QStringList reversed{"tree and green"};
    EXPECT_EQ(h->matchText(reversed), 1);
    // One word lies between "tree" and "green", which a slop of 1 allows even in reverse order.
    EXPECT_EQ(matchText(h->matches()[0]), "0:0-0:14");

    auto g = highlighterOf("\"green tree\"~1");
    // Starting at "and" is no match; at "green" the phrase needs "tree" within reach.
    EXPECT_EQ(g->matchText({"and green x y tree"}), 0);
}

TEST(TextViewHighlighter, TermInsideAPhraseGivesTwoMatchesAndOneSpan)
{
    auto h = highlighterOf("\"red apple\" apple");
    const QStringList blocks{"a red apple"};
    EXPECT_EQ(h->matchText(blocks), 2);
    // "red apple" covers 2 to 11 and "apple" 6 to 11; the overlap is merged so that no text is
    // marked twice.
    EXPECT_EQ(spansText(h->matchesInBlock(0, blocks)), "[2,11]");
}

TEST(TextViewHighlighter, NeighboursAndScrollMarks)
{
    auto h = highlighterOf("cat");
    const QStringList blocks{"cat", "dog", "dog", "cat cat"};
    ASSERT_EQ(h->matchText(blocks), 3);
    // Start from the first match, 0:0-0:3. The four variables are both input and output, so each
    // call continues from the match found before.
    int sb = 0, so = 0, eb = 0, eo = 3;
    ASSERT_TRUE(h->nextMatch(sb, so, eb, eo));
    EXPECT_EQ(sb, 3);
    EXPECT_EQ(so, 0);
    ASSERT_TRUE(h->nextMatch(sb, so, eb, eo));
    EXPECT_EQ(so, 4);
    EXPECT_FALSE(h->nextMatch(sb, so, eb, eo)) << "nothing after the last";
    EXPECT_EQ(so, 4) << "arguments unchanged";
    ASSERT_TRUE(h->previousMatch(sb, so, eb, eo));
    EXPECT_EQ(so, 0);
    EXPECT_EQ(sb, 3);

    EXPECT_EQ(h->markPositions(10, 40), QList<int>({10, 40})) << "blocks 0 and 3 of 4; the repeat is skipped";
    EXPECT_TRUE(h->markPositions(40, 40).isEmpty());

    auto one = highlighterOf("cat");
    one->matchText({"cat and cat"});
    EXPECT_EQ(one->markPositions(0, 100), QList<int>({0})) << "one block counts as two";
}

TEST(TextViewHighlighter, StopFlagAndEntities)
{
    auto h = highlighterOf("mail");
    std::atomic<char> stop{1};
    // A flag already set before the call stops matching before anything is counted.
    EXPECT_EQ(h->matchText({"mail mail"}, &stop), 0);
    stop = 0;
    auto e = highlighterOf("write");
    const QStringList blocks{"write to ann@example.org or ann@example.org", "see www.example.org", "write"};
    EXPECT_EQ(e->matchText(blocks, &stop), 2);
    EXPECT_EQ(e->emails().size(), 1) << "collected once";
    EXPECT_TRUE(e->emails().contains("ann@example.org"));
    EXPECT_TRUE(e->hostNames().contains("www.example.org"));
    EXPECT_EQ(e->blockCount(), 3);
}

TEST(TextViewHighlighter, OffsetsCountUtf16Units)
{
    // A character outside the BMP before the word: two UTF-16 units.
    auto h = highlighterOf("word");
    // The emoji takes offsets 0 and 1 and the space 2, so "word" spans 3 to 7. Counting code
    // points would give 2 to 6 and cut the wrong text.
    const QString block = QString::fromUtf8("\xF0\x9F\x98\x80 word");
    ASSERT_EQ(h->matchText({block}), 1);
    EXPECT_EQ(block.mid(h->matches()[0].startOffset, h->matches()[0].endOffset - h->matches()[0].startOffset),
              "word");
}
