#pragma once
// The MediaInfo library's C interface, loaded at run time so that a system without
// it still runs: the plug-in then has no handle and answers accordingly.

#include <cstddef>

namespace mediainfo {

enum StreamKind { General = 0, Video = 1, Audio = 2, Text = 3 };

struct Library
{
    void *(*create)();
    void (*destroy)(void *);
    const wchar_t *(*option)(void *, const wchar_t *, const wchar_t *);
    size_t (*open)(void *, const wchar_t *);
    void (*close)(void *);
    size_t (*count)(void *, int kind, size_t number);
    const wchar_t *(*get)(void *, int kind, size_t number, const wchar_t *parameter, int info, int search);
};

// The library, loaded on first use by its shared-object name; null when it cannot be
// loaded or lacks a call.
const Library *library();
// Deletes a handle of the library, except once the process has begun to exit: the
// library's own static objects, made when it was loaded, may already be gone then (a
// provider the registry still holds goes in the static destruction after them).
void destroy(const Library *lib, void *handle);
// Tests name a library that does not exist to see the plug-in without one.
void setLibraryName(const char *soname);

} // namespace mediainfo
