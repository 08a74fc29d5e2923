// Indexing report types: the walk-result mapping, a new progress record, and the
// folder-state list's stream form, truncated streams included.
#include "core/indexreport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QMetaType>

namespace {

TEST(IndexReport, WalkFinishStatusMapsToIndexState)
{
    const struct
    {
        qint32 status;
        IndexState state;
    } cases[] = {{0, IndexState::Completed}, {1, IndexState::Stopped}, {2, IndexState::Aborted},
                 {3, IndexState::Failed},    {5, IndexState::Failed},  {-1, IndexState::Failed}};
    for (const auto &c : cases)
        EXPECT_EQ(indexStateOf(WalkFinishStatus(c.status)), c.state) << c.status;
}

TEST(IndexReport, NewProgressRecordIsEmpty)
{
    const ProgressNodeInfo info;
    EXPECT_TRUE(info.currentObject.isEmpty());
    EXPECT_TRUE(info.lastIndexedObject.isEmpty());
    EXPECT_EQ(info.processedSize, 0);
    EXPECT_EQ(info.processedObjects, 0);
    EXPECT_EQ(info.skippedObjects, 0);
    EXPECT_TRUE(info.indexId.isNull());
}

TEST(IndexReport, TypesAreRegisteredUnderTheirNames)
{
    for (const char *name : {"IndexState", "WalkFinishStatus", "ProgressNodeInfoCPtr",
                             "cmnt::FolderStateListTypeCPtr", "FolderStateListTypeCPtr"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
}

cmnt::FolderStateListType sample()
{
    vfs::VFSLoc home("file", "home");
    vfs::VFSLoc docs(home, vfs::VFSLocElement(QByteArray(), "docs"));
    vfs::VFSLoc mail("mbox", "inbox");
    return {qMakePair(home, false), qMakePair(docs, true), qMakePair(mail, true)};
}

QByteArray encode(const cmnt::FolderStateListType &list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    cmnt::writeFolderStates(out, list);
    return bytes;
}

cmnt::FolderStateListType decode(const QByteArray &bytes)
{
    QDataStream in(bytes);
    cmnt::FolderStateListType list{qMakePair(vfs::VFSLoc("x", "stale"), true)};
    cmnt::readFolderStates(in, list);
    return list;
}

TEST(IndexReport, FolderStatesRoundTrip)
{
    const auto list = sample();
    const QByteArray bytes = encode(list);
    // count, then per pair the location and one flag byte
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("00000003"));
    const auto back = decode(bytes);
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].first.toEscapedText(), list[i].first.toEscapedText());
        EXPECT_EQ(back[i].second, list[i].second);
    }
    EXPECT_TRUE(decode(encode({})).isEmpty());
}

TEST(IndexReport, TruncatedFolderStatesKeepTheCompletePairs)
{
    const auto list = sample();
    const QByteArray two = encode(list.mid(0, 2));
    QByteArray bytes = encode(list);
    // Everything of the first two pairs, and the first bytes of the third.
    const QByteArray cut = bytes.left(two.size() + 3);
    const auto back = decode(cut);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].first.toEscapedText(), list[1].first.toEscapedText());
    // A count far beyond what follows reads what is there and allocates nothing for it.
    QByteArray huge = bytes;
    huge.replace(0, 4, QByteArray::fromHex("ffffffff"));
    EXPECT_EQ(decode(huge).size(), 3);
    EXPECT_TRUE(decode(QByteArray()).isEmpty());
}

} // namespace
