/*
 * Prepares the process during static initialisation, by registering meta types and picture
 * resources, and answers questions about a user setting and program versions. The version is
 * compiled as a small record into a named ELF section. The same record type serves to read that
 * section back from a file on disk, so writer and reader must keep one layout. The setting is read
 * on first use and then kept in an atomic.
 */
#include "gui/common/registrations.h"

#include "core/commontypes.h"
#include "core/filefiltermask.h"
#include "core/heavyfiles.h"
#include "core/indexreport.h"
#include "core/msgsender.h"
#include "core/settingsfiles.h"
#include "core/vfsloc.h"
#include "gui/version.h"
#include "indexing/indexdata.h"
#include "indexing/notifyinfo.h"
#include "ipc/procmessage.h"
#include "search/qkxsearchresult.h"

#include <QFile>
#include <QMetaType>

#include <atomic>
#include <cstring>
#include <elf.h>

namespace {

// The version the build put into the program: found by section name in the file, so
// any of our program files can be asked without running it.
struct VersionNote
{
    // The eight bytes include the closing zero. With four 16-bit words after them the record is 16
    // bytes without padding, and it is read from a file as raw bytes.
    char magic[8];
    quint16 words[4];
};

extern "C" {
// The section name here must equal kSection in versionStringOfFile. The used attribute keeps the
// record in the object file even where nothing refers to it.
__attribute__((section(".trovarex.version"), used)) const VersionNote trx_version_note = {
    {'T', 'R', 'X', 'V', 'E', 'R', '1', '\0'},
    {TRX_VERSION_MAJOR, TRX_VERSION_MINOR, TRX_VERSION_PATCH, TRX_VERSION_BUILD}};
}

// -1 means not read yet, 0 off and 1 on.
std::atomic<int> g_caseSensitive{-1};

// The initialiser is there for its side effect: it makes the registration run before main.
[[maybe_unused]] const QStringList kRegistered = registerSearchProgramTypes();

// Reads count bytes at offset, bounded by what the file holds.
bool readAt(QFile &file, quint64 offset, void *out, qint64 count)
{
    // The first test keeps the subtraction from wrapping below zero, and no sum of offset and
    // count is formed that could overflow. With a file of 100 bytes, offset 90 and count 16, 16 is
    // more than the 10 left, so the read is refused.
    if (offset > quint64(file.size()) || quint64(count) > quint64(file.size()) - offset)
        return false;
    return file.seek(qint64(offset)) && file.read(static_cast<char *>(out), count) == count;
}

QString versionText(const VersionNote &note)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(note.words[0])
        .arg(note.words[1])
        .arg(note.words[2])
        .arg(note.words[3]);
}

} // namespace

QStringList registerSearchProgramTypes()
{
    // Each module registers its own types from its header; calling the functions here
    // makes sure the program holds them all, whichever headers its files include.
    vfs::registerLocationTypes();
    cmnt::registerCommonTypes();
    fnotif::registerNotifyTypes();
    registerFilterTypes();
    registerHeavyFilesType();
    snd::registerProcMessageTypes();
    registerIndexDataTypes();
    search::registerSearchResultTypes();
    registerWinMsgTypes();
    registerIndexReportTypes();
    // This list is written by hand and not collected from the calls above, so a newly registered
    // type must be added here as well.
    return {"vfs::VFSLoc",
            "vfs::VFSLocCPtr",
            "vfs::VFSLocQVector",
            "vfs::VFSLocQList",
            "vfs::VFSTypedRefQVector",
            "vfs::VFSTypedRefQList",
            "vfs::VFSShortcutQList",
            "cmnt::FolderStateListTypeCPtr",
            "QUuid",
            "cmnt::IndexId",
            "cmnt::IndexIdList",
            "cmnt::NodeId",
            "cmnt::NodeIdList",
            "fnotif::NotifyInfo",
            "fnotif::NotifyInfoCPtr",
            "FileFilterMask",
            "FileFilterMaskCPtr",
            "IndexState",
            "WalkFinishStatus",
            "HeavyFiles",
            "ProgressNodeInfoCPtr",
            "snd::ProcMessage",
            "snd::ProcMessageCPtr",
            "snd::ProcReturnMessageCPtr",
            "IndexDataBaseStorageList",
            "IndexDataBaseCPtr",
            "QKXSearchEngineResult",
            "CommonSearchResult",
            "MailSearchResult",
            "WinMsg",
            "WinMsgCPtr"};
}

bool isCaseSensitiveSearchEnabled()
{
    if (g_caseSensitive.load() == -1) {
        SettingsPtr settings = userSettings();
        const int value = settings->value(QStringLiteral("PLUGINS/CaseSensitiveSearchEnabled"), 0).toInt();
        // Only the value 1 switches the option on; a missing key, or a number such as 2, is stored
        // as 0.
        g_caseSensitive.store(value == 1 ? 1 : 0);
    }
    return g_caseSensitive.load() != 0;
}

void resetCaseSensitiveSearchCache()
{
    g_caseSensitive.store(-1);
}

QString versionStringOfFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    Elf64_Ehdr header;
    // The read comes first, so the header's fields are looked at only once they are filled. The
    // entry size must match because the section table is stepped through in units of Elf64_Shdr,
    // and the name table's index must lie inside that table.
    if (!readAt(file, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shstrndx == SHN_UNDEF || header.e_shstrndx >= header.e_shnum)
        return QString();
    Elf64_Shdr names;
    // This entry describes the string table; each section's sh_name is an offset into it.
    if (!readAt(file, header.e_shoff + quint64(header.e_shstrndx) * sizeof(Elf64_Shdr), &names, sizeof names))
        return QString();
    static const char kSection[] = ".trovarex.version";
    for (quint32 i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!readAt(file, header.e_shoff + quint64(i) * sizeof(Elf64_Shdr), &section, sizeof section))
            return QString();
        char name[sizeof kSection] = {};
        // The comparison takes in the closing zero, 18 bytes in all, so a longer name that merely
        // begins the same does not match. A name that cannot be read in full only skips its
        // section.
        if (section.sh_name >= names.sh_size ||
            !readAt(file, names.sh_offset + section.sh_name, name, sizeof name) ||
            std::memcmp(name, kSection, sizeof kSection) != 0)
            continue;
        VersionNote note;
        // A larger section is accepted and only its first 16 bytes are used. Once the name has
        // matched, a bad record ends the search with an empty string.
        if (section.sh_size < sizeof note || !readAt(file, section.sh_offset, &note, sizeof note) ||
            std::memcmp(note.magic, "TRXVER1", 8) != 0)
            return QString();
        return versionText(note);
    }
    return QString();
}

QString fileVersionString()
{
    // The note compiled into this program is what its file carries: no need to read it.
    return versionText(trx_version_note);
}

// The compiled-in pictures, registered before main like the types.
int qInitResources_gui();
namespace {
// The function is declared outside the unnamed namespace because a declaration inside would name a
// different function, local to this source.
[[maybe_unused]] const int kResources = qInitResources_gui();
}
