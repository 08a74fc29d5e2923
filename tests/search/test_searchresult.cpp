/*
 * Builds search results by hand, without an index, and checks the rules their users depend on. A
 * copy shares its data with the original until one of its setters is called. The presence of mail
 * texts decides whether a hit is a mail. The modification time goes in as milliseconds and comes
 * out as a UTC time in whole seconds. The last test checks that the types are known to Qt's meta
 * type system by name and survive a trip through QVariant.
 */
#include "search/qkxsearchresult.h"

#include <gtest/gtest.h>

#include <QMetaType>
#include <QVariant>

namespace {

vfs::VFSLoc fileLoc(const char *path)
{
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), QString::fromUtf8(path));
    return loc;
}

} // namespace

TEST(SearchResult, NullResultDefaults)
{
    const QKXSearchEngineResult r;
    EXPECT_TRUE(r.isNull());
    EXPECT_TRUE(r.fromIndex());
    EXPECT_FALSE(r.isMail());
    EXPECT_FALSE(r.pathOnly());
    EXPECT_EQ(r.size(), 0);
    EXPECT_EQ(r.relevance(), 0.0);
    EXPECT_TRUE(r.location().isEmpty());
    EXPECT_TRUE(r.snippet().isEmpty());
    EXPECT_FALSE(r.dateTime().isValid());
}

TEST(SearchResult, DateTimeDropsMillisecondsAndZeroIsNoTime)
{
    QKXSearchEngineResult r(fileLoc("/a.txt"), "text/plain", 5, 1210933389999, 50.0, false, SearchSnippet(),
                            true);
    // The 999 ms are cut off, not rounded: 1210933389999 gives 10:23:09, not 10:23:10.
    EXPECT_EQ(r.dateTime(), QDateTime(QDate(2008, 5, 16), QTime(10, 23, 9), Qt::UTC));
    EXPECT_EQ(r.dateTime().timeSpec(), Qt::UTC);
    r.setModifiedMs(0);
    EXPECT_FALSE(r.dateTime().isValid());
}

TEST(SearchResult, WriteToCopyLeavesOriginal)
{
    const SearchSnippet snippet("a <B>b</B>", {"a", "b"}, {"<WORD>", "<WORD>"});
    const QKXSearchEngineResult first(fileLoc("/d/a.txt"), "text/plain", 10, 1000, 75.5, true, snippet,
                                      false);
    QKXSearchEngineResult second = first;
    EXPECT_TRUE(second.sharesDataWith(first));

    // This first write has to detach the copy. The two setters after it then change data that only
    // the copy holds, so the original keeps 75.5 and its empty subject.
    second.setRelevance(12.0);
    second.setSubject("changed");
    second.setLocation(fileLoc("/d/b.txt"));
    EXPECT_FALSE(second.sharesDataWith(first));
    EXPECT_EQ(first.relevance(), 75.5);
    EXPECT_TRUE(first.subject().isEmpty());
    EXPECT_EQ(first.location(), fileLoc("/d/a.txt"));
    EXPECT_EQ(first.snippet().text, snippet.text);
    EXPECT_EQ(second.relevance(), 12.0);
    // False was given to the constructor of the original, while the default is true, so this shows
    // that detaching copied the flag.
    EXPECT_FALSE(second.fromIndex());
}

TEST(SearchResult, KindFollowsMailTextsNotMimeType)
{
    CommonSearchResult common;
    common.mimeType = "message/rfc822";
    // Larger than 2,147,483,647, so the size would not survive a step through a signed 32-bit
    // integer.
    common.size = 3000000000LL;
    common.relevance = 100.0;
    common.fromIndex = true;

    // Mail MIME type but no mail texts: the result must count as a file.
    const QKXSearchEngineResult file =
        QKXSearchEngineResult::fromHit(fileLoc("/m.eml"), common, MailSearchResult());
    EXPECT_FALSE(file.isMail());
    EXPECT_FALSE(file.isNull());
    EXPECT_EQ(file.size(), 3000000000LL);

    MailSearchResult mail;
    mail.from = "ann@example.org";
    mail.to = "bob@example.org";
    mail.subject = "Minutes";
    mail.attachmentName = "minutes.pdf";
    const QKXSearchEngineResult m = QKXSearchEngineResult::fromHit(fileLoc("/m.eml"), common, mail);
    EXPECT_TRUE(m.isMail());
    EXPECT_EQ(m.from(), mail.from);
    EXPECT_EQ(m.to(), mail.to);
    EXPECT_EQ(m.subject(), mail.subject);
    EXPECT_EQ(m.attachmentName(), mail.attachmentName);
    EXPECT_EQ(m.mimeType(), common.mimeType);
}

TEST(SearchResult, RegisteredForQueuedSignals)
{
    // The lookup goes by name because a queued connection also finds its argument types by name.
    for (const char *name : {"QKXSearchEngineResult", "CommonSearchResult", "MailSearchResult"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;

    CommonSearchResult c;
    c.snippet = SearchSnippet("x", {"x"}, {"<WORD>"});
    const QVariant v = QVariant::fromValue(c);
    const CommonSearchResult back = v.value<CommonSearchResult>();
    EXPECT_EQ(back.snippet.tokens, QStringList{"x"});
    EXPECT_TRUE(back.fromIndex);
}
