/*
 * Fixes the binary contract between the program and the 7-Zip library: result codes, interface
 * ids, the variant layout and the virtual tables. A caller opens an IInArchive on an IInStream,
 * reads item properties as PropVariant values and extracts through IArchiveExtractCallback, which
 * supplies an output stream for an item. Declaration order, argument types and field sizes must
 * stay as they are, because slots and offsets follow from them and the linker does not notice a
 * mismatch.
 */
#pragma once
// Our own declarations of the COM-style interfaces of the 7-Zip library, as far as we
// use them. They sit in the global namespace under the library's own names so that
// the run-time type checks of the sanitizers agree with the library's type info.
// On this build IUnknown has no virtual destructor, HRESULT and ULONG are 32 bits,
// BSTRs are wchar_t strings owned by the library's allocator, PROPVARIANT is 16 bytes.

#include <cstddef>
#include <cstdint>

using HRESULT = std::int32_t;
using PROPID = std::uint32_t;
using VARTYPE = std::uint16_t;
using BSTR = wchar_t *;

namespace sz {

constexpr HRESULT kOk = 0;
// Positive, so a test for negative results lets it through; compare with kOk where full success is
// needed.
constexpr HRESULT kFalse = 1;
// COM failure codes have the top bit set, so the cast turns them into negative numbers.
constexpr HRESULT kNoInterface = HRESULT(0x80004002u);
constexpr HRESULT kFail = HRESULT(0x80004005u);
constexpr HRESULT kOutOfMemory = HRESULT(0x8007000Eu);

// Variant types used here.
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_FILETIME = 64,
};

struct Guid
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    unsigned char data4[8];
};
bool operator==(const Guid &a, const Guid &b);
inline bool operator!=(const Guid &a, const Guid &b)
{
    return !(a == b);
}

// 23170F69-40C1-278A-0000-00GG00II0000
constexpr Guid libraryIid(unsigned char group, unsigned char iface)
{
    // The group lands in data4[3] and the interface in data4[5]: libraryIid(0x06, 0x60) gives
    // 23170F69-40C1-278A-0000-000600600000.
    return Guid{0x23170F69u, 0x40C1, 0x278A, {0, 0, 0, group, 0, iface, 0, 0}};
}

// COM's own fixed id, which does not follow the library's pattern.
constexpr Guid IID_IUnknown{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr Guid IID_ISequentialOutStream = libraryIid(0x03, 0x02);
constexpr Guid IID_IInStream = libraryIid(0x03, 0x03);
constexpr Guid IID_IStreamGetSize = libraryIid(0x03, 0x06);
constexpr Guid IID_IArchiveOpenCallback = libraryIid(0x06, 0x10);
constexpr Guid IID_IArchiveExtractCallback = libraryIid(0x06, 0x20);
constexpr Guid IID_IArchiveOpenVolumeCallback = libraryIid(0x06, 0x30);
constexpr Guid IID_IInArchive = libraryIid(0x06, 0x60);

struct FileTime
{
    // The halves form one count of 100-nanosecond steps, high * 2^32 + low: high 1 and low 0 is
    // about 429.5 seconds.
    std::uint32_t low;
    std::uint32_t high;
};

struct PropVariant
{
    // Tells which union member is valid; reading another one gives meaningless bits.
    VARTYPE vt;
    std::uint16_t reserved1;
    std::uint16_t reserved2;
    std::uint16_t reserved3;
    union {
        std::int8_t cVal;
        std::uint8_t bVal;
        std::int16_t iVal;
        std::uint16_t uiVal;
        std::int32_t lVal;
        std::uint32_t ulVal;
        std::int64_t hVal;
        std::uint64_t uhVal;
        // COM writes true as -1, so test for nonzero rather than for 1.
        std::int16_t boolVal;
        BSTR bstrVal;
        FileTime filetime;
    };
};
// Two bytes of vt and six reserved put the union at offset 8, and its widest members add 8. A
// larger member would break the size.
static_assert(sizeof(PropVariant) == 16, "the library's PROPVARIANT is 16 bytes");

} // namespace sz

// Interfaces: slots in the library's order; nothing is ever deleted through them.
struct IUnknown
{
    // On success the result carries a reference that the caller has to release.
    virtual HRESULT QueryInterface(const sz::Guid &iid, void **out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    // Protected, so that delete through an interface pointer does not compile; a virtual one would
    // add slots after Release() and shift the methods of the derived interfaces.
    ~IUnknown() = default;
};

struct ISequentialInStream : IUnknown
{
    // May deliver fewer bytes than asked for; kOk with zero processed marks the end.
    virtual HRESULT Read(void *data, std::uint32_t size, std::uint32_t *processed) = 0;

protected:
    ~ISequentialInStream() = default;
};

struct IInStream : ISequentialInStream
{
    virtual HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition) = 0;

protected:
    ~IInStream() = default;
};

struct IStreamGetSize : IUnknown
{
    virtual HRESULT GetSize(std::uint64_t *size) = 0;

protected:
    ~IStreamGetSize() = default;
};

struct ISequentialOutStream : IUnknown
{
    virtual HRESULT Write(const void *data, std::uint32_t size, std::uint32_t *processed) = 0;

protected:
    ~ISequentialOutStream() = default;
};

struct IArchiveOpenCallback : IUnknown
{
    // Takes pointers, unlike the method of the same name in IProgress, which takes the total by
    // value.
    virtual HRESULT SetTotal(const std::uint64_t *files, const std::uint64_t *bytes) = 0;
    virtual HRESULT SetCompleted(const std::uint64_t *files, const std::uint64_t *bytes) = 0;

protected:
    ~IArchiveOpenCallback() = default;
};

struct IArchiveOpenVolumeCallback : IUnknown
{
    virtual HRESULT GetProperty(PROPID propId, sz::PropVariant *value) = 0;
    virtual HRESULT GetStream(const wchar_t *name, IInStream **stream) = 0;

protected:
    ~IArchiveOpenVolumeCallback() = default;
};

struct IProgress : IUnknown
{
    virtual HRESULT SetTotal(std::uint64_t total) = 0;
    virtual HRESULT SetCompleted(const std::uint64_t *completed) = 0;

protected:
    ~IProgress() = default;
};

struct IArchiveExtractCallback : IProgress
{
    // Sixth slot, after three from IUnknown and two from IProgress. For an item it comes before
    // PrepareOperation() and SetOperationResult(); a null stream skips the item's data.
    virtual HRESULT GetStream(std::uint32_t index, ISequentialOutStream **stream, std::int32_t askMode) = 0;
    virtual HRESULT PrepareOperation(std::int32_t askMode) = 0;
    virtual HRESULT SetOperationResult(std::int32_t result) = 0;

protected:
    ~IArchiveExtractCallback() = default;
};

struct IInArchive : IUnknown
{
    // maxCheckStart bounds how far into the stream the library searches for the start of an
    // archive.
    virtual HRESULT Open(IInStream *stream, const std::uint64_t *maxCheckStart,
                         IArchiveOpenCallback *callback) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT GetNumberOfItems(std::uint32_t *count) = 0;
    virtual HRESULT GetProperty(std::uint32_t index, PROPID propId, sz::PropVariant *value) = 0;
    virtual HRESULT Extract(const std::uint32_t *indices, std::uint32_t count, std::int32_t testMode,
                            IArchiveExtractCallback *callback) = 0;
    // The library's table goes on after this slot. Leaving off the tail shifts nothing, whereas a
    // gap further up would.
    virtual HRESULT GetArchiveProperty(PROPID propId, sz::PropVariant *value) = 0;

protected:
    ~IInArchive() = default;
};
