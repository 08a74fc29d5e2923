/* A stand-in for the archive library with no formats, for the load checks: built in
   variants that differ in interface type, version and exports. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#define EXPORT __attribute__((visibility("default")))

/* vt tells which union member is valid. The three reserved fields place the union at offset 8. */
typedef struct
{
    uint16_t vt;
    uint16_t reserved[3];
    union {
        uint32_t ulVal;
        uint64_t uhVal;
        void *ptr;
    } u;
} PropVariant;

EXPORT int32_t GetNumberOfMethods(uint32_t *count)
{
    *count = 0;
    return 0;
}

EXPORT int32_t GetNumberOfFormats(uint32_t *count)
{
    *count = 0;
    return 0;
}

EXPORT int32_t GetHandlerProperty2(uint32_t index, uint32_t prop, PropVariant *value)
{
    (void)index;
    (void)prop;
    value->vt = 0;
    return 0;
}

#ifndef FAKE_NO_CREATE
/* Leaving this out with FAKE_NO_CREATE gives a library that lacks the export. Where present it
   clears the output and returns a negative value, so no object is ever handed out. */
EXPORT int32_t CreateObject(const void *clsid, const void *iid, void **out)
{
    (void)clsid;
    (void)iid;
    *out = 0;
    return (int32_t)0x80004002u;
}
#endif

EXPORT int32_t GetModuleProp(uint32_t prop, PropVariant *value)
{
    value->vt = 19;
    /* Property 0 gives the interface type; any other gives the major version in the upper 16 bits,
       so 23 would become 23 * 65536 = 1507328. */
    value->u.ulVal = prop == 0 ? FAKE_INTERFACE_TYPE : ((uint32_t)FAKE_MAJOR << 16);
    return 0;
}

EXPORT wchar_t *SysAllocString(const wchar_t *text)
{
    size_t n = wcslen(text);
    uint32_t *block = malloc(sizeof(uint32_t) + (n + 1) * sizeof(wchar_t));
    if (!block)
        return 0;
    /* The byte length, without the terminator, sits just before the returned text. With a
       four-byte wchar_t, "ab" stores 8. */
    block[0] = (uint32_t)(n * sizeof(wchar_t));
    memcpy(block + 1, text, (n + 1) * sizeof(wchar_t));
    return (wchar_t *)(block + 1);
}

EXPORT void SysFreeString(wchar_t *text)
{
    /* Steps back over the length to the address malloc gave. */
    if (text)
        free((uint32_t *)text - 1);
}

EXPORT uint32_t SysStringByteLen(wchar_t *text)
{
    return text ? ((uint32_t *)text)[-1] : 0;
}

EXPORT int32_t VariantClear(PropVariant *value)
{
    if (value->vt == 8)
        SysFreeString(value->u.ptr);
    /* Clearing the tag keeps a second call from freeing the string again. */
    value->vt = 0;
    return 0;
}
