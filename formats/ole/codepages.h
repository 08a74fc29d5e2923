#pragma once
// Single-byte character sets by name: bytes 0x80..0xFF to Unicode code points.

#include <cstdint>
#include <string>

struct StrHashTable;
class TextSink;

// What a name resolves to: a 128-entry table, the identity (ASCII, Latin-1) or the
// unmapped marker (no code point for any byte from 0x80 up).
struct CodePageLookup
{
    enum Kind { Identity, Unmapped, Table };
    Kind kind = Identity;
    const uint32_t *table = nullptr; // bytes 0x80..0xFF, 0 = undefined; only for Table

    static CodePageLookup identity() { return {}; }
    static CodePageLookup unmapped() { return {Unmapped, nullptr}; }
    static CodePageLookup of(const uint32_t *t) { return {Table, t}; }
};

// Process-wide while at least one CodePageMapper lives; built in full on first use.
class CodePageRegistry
{
public:
    // "windows_1251" -> "WINDOWS1251": ASCII letters upper-cased, digits kept, the rest
    // dropped, at most 1,024 characters kept.
    static std::string normalise(const char *name);

    CodePageLookup lookup(const char *name) const;
    void registerName(const uint32_t *table, const char *name);
    void registerNumber(const uint32_t *table, int number);

    // Reference counting of the process-wide registry (under one lock).
    static CodePageRegistry *acquire();
    static void release();
    // The registry while one is built, else null; for tests.
    static CodePageRegistry *current();

    ~CodePageRegistry();
    CodePageRegistry(const CodePageRegistry &) = delete;
    CodePageRegistry &operator=(const CodePageRegistry &) = delete;

private:
    CodePageRegistry();
    void registerAll();

    StrHashTable *names_ = nullptr;
};

// Writes 8-bit text through a code page into a sink.
class CodePageMapper
{
public:
    explicit CodePageMapper(TextSink *sink);
    ~CodePageMapper();
    CodePageMapper(const CodePageMapper &) = delete;
    CodePageMapper &operator=(const CodePageMapper &) = delete;

    // Selects code page N ("cp-N"); false (and the unmapped marker) when unknown.
    bool setCodePage(unsigned number);
    const CodePageLookup &current() const { return lookup_; }

    // The code point of one byte; 0 when it has none.
    uint32_t map(uint8_t byte) const;
    // Each byte as its code point; a zero byte or an unmapped one becomes a separator.
    // A null pointer writes one separator.
    void write(const char *bytes, int length);

private:
    TextSink *sink_;
    CodePageRegistry *registry_;
    CodePageLookup lookup_;
};
