/*
 * Resolves character set names to static tables of code points and uses them to turn 8-bit text
 * into characters for a sink. Names are normalised both when they are registered and when they are
 * looked up, so spelling variants meet at one key. One registry serves all mappers: the first
 * mapper to be constructed builds and fills it, and the release by the last one deletes it, with
 * registryLock guarding the pointer and the user count. A mapper keeps the result of its latest
 * setCodePage call, and map and write work from that result alone.
 */
#include "formats/ole/codepages.h"

#include "formats/ole/ccontainers.h"
#include "formats/ole/codepagetables.h"
#include "vfs/textsink.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex registryLock;
CodePageRegistry *registryInstance = nullptr;
int registryUsers = 0;

const int maxNameLength = 1024;

} // namespace

std::string CodePageRegistry::normalise(const char *name)
{
    std::string out;
    if (!name)
        return out;
    for (const char *p = name; *p && out.size() < size_t(maxNameLength); ++p) {
        char c = *p;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            out += c;
        else if (c >= 'a' && c <= 'z')
            out += char(c - 'a' + 'A');
    }
    return out;
}

// insert is handed the buffer of a local string, so the table needs its own key copy, made by
// strKeyCopy and released with std::free. Values get no free callback because they point to static
// tables.
CodePageRegistry::CodePageRegistry()
{
    names_ = StrHashTable::create(127, 256, hashMul31, strKeyCompare, strKeyCopy, std::free, nullptr);
}

CodePageRegistry::~CodePageRegistry()
{
    StrHashTable::destroy(names_);
}

CodePageLookup CodePageRegistry::lookup(const char *name) const
{
    if (!name)
        return CodePageLookup::identity();
    std::string key = normalise(name);
    // These names need no table, since their bytes are the code points. A name without any ASCII
    // letter or digit, such as "--", normalises to nothing and lands here too, whereas an unknown
    // name comes out as unmapped.
    if (key.empty() || key == "ASCII" || key == "USASCII" || key == "LATIN1" || key == "ISO88591")
        return CodePageLookup::identity();
    StrHashNode *n = StrHashTable::find(names_, key.c_str());
    if (!n)
        return CodePageLookup::unmapped();
    return CodePageLookup::of(static_cast<const uint32_t *>(n->value));
}

void CodePageRegistry::registerName(const uint32_t *table, const char *name)
{
    if (!table || !name)
        return;
    std::string key = normalise(name);
    if (key.empty())
        return;
    // Tables are static data: a replaced one is not freed.
    StrHashTable::insert(names_, key.c_str(), const_cast<uint32_t *>(table));
}

// Number 1251 becomes reachable as CP1251, WINDOWS1251 and IBM1251. The first form is the one
// setCodePage asks for.
void CodePageRegistry::registerNumber(const uint32_t *table, int number)
{
    char name[32];
    for (const char *form : {"cp-%d", "windows-%d", "ibm-%d"}) {
        std::snprintf(name, sizeof name, form, number);
        registerName(table, name);
    }
}

void CodePageRegistry::registerAll()
{
    using namespace cptables;
    registerName(koi8r, "koi8-r");
    registerName(koi8r, "koi8");
    for (const char *n : {"koi8-u", "koi8-ru", "koi8-uni", "ISO-IR-111"})
        registerName(koi8ext, n);

    struct Iso
    {
        int part;
        const uint32_t *table;
    };
    // Part 1 is not listed because lookup answers it as the identity before it consults the table.
    // Part 2 is stored under ISO88592 and 88592.
    const Iso iso[] = {{2, iso8859_2},   {3, iso8859_3},   {4, iso8859_4},   {5, iso8859_5},
                       {6, iso8859_6},   {7, iso8859_7},   {8, iso8859_8},   {9, iso8859_9},
                       {10, iso8859_10}, {11, iso8859_11}, {13, iso8859_13}, {14, iso8859_14},
                       {15, iso8859_15}};
    char name[32];
    for (const Iso &i : iso) {
        std::snprintf(name, sizeof name, "iso-8859-%d", i.part);
        registerName(i.table, name);
        std::snprintf(name, sizeof name, "8859-%d", i.part);
        registerName(i.table, name);
    }

    struct Latin
    {
        const char *suffix;
        const uint32_t *table;
    };
    // Latin numbers differ from ISO part numbers from 5 on: "latin5" is part 9 and "latin6" is
    // part 10. Both "9" and "0" lead to part 15.
    const Latin latin[] = {{"2", iso8859_2},  {"3", iso8859_3},  {"4", iso8859_4},
                           {"5", iso8859_9},  {"6", iso8859_10}, {"7", iso8859_13},
                           {"8", iso8859_14}, {"9", iso8859_15}, {"0", iso8859_15}};
    for (const char *prefix : {"latin", "iso-latin"}) {
        for (const Latin &l : latin) {
            std::snprintf(name, sizeof name, "%s%s", prefix, l.suffix);
            registerName(l.table, name);
        }
    }

    struct Numbered
    {
        int number;
        const uint32_t *table;
    };
    const Numbered numbered[] = {
        {437, cp437},   {737, cp737},   {775, cp775},   {850, cp850},   {852, cp852},
        {855, cp855},   {857, cp857},   {860, cp860},   {861, cp861},   {862, cp862},
        {863, cp863},   {864, cp864},   {865, cp865},   {866, cp866},   {869, cp869},
        {874, cp874},   {1250, cp1250}, {1251, cp1251}, {1252, cp1252}, {1253, cp1253},
        {1254, cp1254}, {1255, cp1255}, {1256, cp1256}, {1257, cp1257}, {1258, cp1258}};
    for (const Numbered &n : numbered)
        registerNumber(n.table, n.number);

    struct Mac
    {
        const char *number;
        const char *name;
        const uint32_t *table;
    };
    // The numbers carry the "cp" prefix, so setCodePage(10000) finds macroman; no "windows" or
    // "ibm" form is registered for these.
    const Mac mac[] = {{"cp10000", "macroman", macroman},         {"cp10006", "macgreek", macgreek},
                       {"cp10007", "maccyrillic", maccyrillic},   {"cp10029", "maclatin2", maclatin2},
                       {"cp10079", "macicelandic", macicelandic}, {"cp10081", "macturkish", macturkish}};
    for (const Mac &m : mac) {
        registerName(m.table, m.number);
        registerName(m.table, m.name);
    }
}

CodePageRegistry *CodePageRegistry::acquire()
{
    // The lock is held while the tables are registered, so a second thread cannot receive a
    // half-filled registry.
    std::lock_guard<std::mutex> guard(registryLock);
    if (!registryInstance) {
        registryInstance = new CodePageRegistry();
        registryInstance->registerAll();
        registryUsers = 1;
    } else {
        ++registryUsers;
    }
    return registryInstance;
}

void CodePageRegistry::release()
{
    std::lock_guard<std::mutex> guard(registryLock);
    // With two users the first release only lowers the count to 1, and the next one deletes. A
    // call with no registry built deletes a null pointer and leaves the count at 0.
    if (registryUsers <= 1) {
        delete registryInstance;
        registryInstance = nullptr;
        registryUsers = 0;
    } else {
        --registryUsers;
    }
}

// Takes no reference, so the pointer lasts only as long as some mapper keeps the registry alive.
CodePageRegistry *CodePageRegistry::current()
{
    std::lock_guard<std::mutex> guard(registryLock);
    return registryInstance;
}

// ---- CodePageMapper ----

CodePageMapper::CodePageMapper(TextSink *sink) : sink_(sink), registry_(CodePageRegistry::acquire()) {}

CodePageMapper::~CodePageMapper()
{
    CodePageRegistry::release();
}

bool CodePageMapper::setCodePage(unsigned number)
{
    char name[32];
    // Only the low 16 bits count: 66787 (65536 + 1251) selects "cp-1251". The result replaces
    // lookup_ even on failure, so the previous code page does not stay in force.
    std::snprintf(name, sizeof name, "cp-%u", number & 0xFFFFu);
    lookup_ = registry_->lookup(name);
    return lookup_.kind != CodePageLookup::Unmapped;
}

uint32_t CodePageMapper::map(uint8_t byte) const
{
    if (byte < 0x80)
        return byte;
    switch (lookup_.kind) {
    case CodePageLookup::Identity:
        return byte;
    case CodePageLookup::Unmapped:
        return 0;
    case CodePageLookup::Table:
        // Tables start at byte 0x80, so byte 0xC0 reads entry 64. ASCII bytes have returned above
        // and cannot give a negative index.
        return lookup_.table[byte - 0x80];
    }
    return 0;
}

void CodePageMapper::write(const char *bytes, int length)
{
    if (!sink_)
        return;
    if (!bytes) {
        sink_->separator();
        return;
    }
    for (int i = 0; i < length; ++i) {
        // Where char is signed, a byte such as 0xE0 is negative; the cast restores 0..255 before
        // it is mapped.
        auto b = uint8_t(bytes[i]);
        uint32_t cp = b ? map(b) : 0;
        if (cp)
            sink_->putChar(cp);
        else
            sink_->separator();
    }
}
