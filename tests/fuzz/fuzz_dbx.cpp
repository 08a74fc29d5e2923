// libFuzzer entry for the .dbx reader; built and run by hand with scripts/fuzz-dbx, never
// in the test run. The input is a whole file: everything the store reads from a folder
// list or a folder file is read from it, and every failure must be a DbxException.
#include "mail/stores/dbx.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    try {
        DbxFileHeader header(in);
        for (int root : {DbxFileHeader::FolderRoot, DbxFileHeader::MessageRoot}) {
            const int count =
                root == DbxFileHeader::FolderRoot ? DbxFileHeader::FolderCount : DbxFileHeader::MessageCount;
            try {
                DbxTree tree(in, header.word(root), header.word(count));
                for (quint32 i = 0; i < tree.count(); ++i) {
                    try {
                        DbxMessageInfo info(in, tree.valueAt(i));
                        info.text(3);
                        info.text(7);
                        if (info.has(4))
                            DbxMessageText(in, info.value(4));
                    } catch (const DbxException &) {
                    }
                }
            } catch (const DbxException &) {
            }
        }
    } catch (const DbxException &) {
    }
    return 0;
}
