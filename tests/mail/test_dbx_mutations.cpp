// Damaged copies of the generated store files: every read fails cleanly or succeeds,
// never touches memory outside what it read.

#include "mail/stores/dbx.h"
#include "tests/mail/storefixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <sstream>

namespace {

// Reads everything the store would read from a folder list or a folder file.
int readAll(const std::string &bytes)
{
    int failures = 0;
    std::istringstream in(bytes);
    try {
        DbxFileHeader header(in);
        for (auto [root, count] : {std::pair<int, int>{DbxFileHeader::FolderRoot, DbxFileHeader::FolderCount},
                                   {DbxFileHeader::MessageRoot, DbxFileHeader::MessageCount}}) {
            if (!header.word(root) || !header.word(count))
                continue;
            try {
                DbxTree tree(in, header.word(root), header.word(count));
                for (quint32 i = 0; i < tree.count(); ++i) {
                    try {
                        DbxMessageInfo info(in, tree.valueAt(i));
                        info.text(2);
                        info.text(3);
                        info.text(7);
                        if (info.has(4))
                            DbxMessageText(in, info.value(4));
                    } catch (const DbxException &) {
                        ++failures;
                    }
                }
            } catch (const DbxException &) {
                ++failures;
            }
        }
    } catch (const DbxException &) {
        ++failures;
    }
    return failures;
}

} // namespace

TEST(DbxMutations, DamagedFilesFailOneObjectAtATime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(runFixtureScript(QStringLiteral("oe/make_dbx.py"), dir.path()));
    std::mt19937 random(20261217);
    int failures = 0;
    for (const char *name : {"/store/Folders.dbx", "/store/Inbox.dbx"}) {
        QFile f(dir.path() + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        ASSERT_EQ(readAll(original.toStdString()), 0);
        // Damage the part after the header, where the objects are.
        std::uniform_int_distribution<int> at(DbxFileHeader::Size, original.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int round = 0; round < 300; ++round) {
            std::string copy = original.toStdString();
            for (int n = 0; n < 4; ++n)
                copy[size_t(at(random))] = char(byte(random));
            failures += readAll(copy);
            // A cut file.
            failures += readAll(copy.substr(0, size_t(at(random))));
        }
    }
    EXPECT_GT(failures, 0);
}
