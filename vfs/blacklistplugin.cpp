/*
 * Recognises a few file types by comparing the start of a stream with a fixed signature table. The
 * first match decides: an entry without a MIME type ends with "nothing to extract", while one with
 * a type yields a node that carries it and has no items.
 */
#include "vfs/blacklistplugin.h"

#include <cstring>

VFSProvider *BlackListPlugin::createProvider()
{
    return new BlackListProvider(this);
}

VFSPlugin *createBlackListPlugin()
{
    return new BlackListPlugin;
}

const BlackListSignature *blackListSignatures()
{
    // Fonts come before PostScript: "%!PS-AdobeFont" must never count as a document.
    static const BlackListSignature table[] = {
        {0, 0, "%!PS-AdobeFont", nullptr},
        {6, 0, "%!PS-AdobeFont", nullptr}, // behind a 6-byte segment header
        {0, 0, "STARTFONT ", nullptr},
        {0, 0, "StartFontMetrics", nullptr},
        {0, 0, "*PPD-Adobe:", nullptr},
        {0, 0, "%!PS-Adobe-", "application/postscript"},
        {0, 0, "#!/bin/", nullptr},
        {0, 0, "#!/usr/", nullptr},
        {0, 0, "#!/opt/", nullptr},
        {0, 0, "#! /bin/", nullptr},
        {0, 0, "#! /usr/", nullptr},
        {0, 0, "#! /opt/", nullptr},
        {0, 0, "\x8AMNG\r\n\x1A\n", "video/x-mng"},
        {0, 0, nullptr, nullptr},
    };
    return table;
}

int BlackListProvider::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                                 VFSNode **node)
{
    *node = nullptr;
    if (stream.isNull() || !parent || !owner)
        return VFS_UNSUPPORTED;
    // Must cover the furthest signature end, now 20 bytes (offset 6 plus 14 characters).
    char head[128];
    const qint64 n = stream->read(head, sizeof head);
    if (n < 0)
        return VFS_READ_ERROR;
    if (n == 0)
        return VFS_NOT_APPLICABLE;
    for (const BlackListSignature *s = blackListSignatures(); s->signature; ++s) {
        const qint64 length = s->length ? s->length : qint64(std::strlen(s->signature));
        // The length test comes first, so memcmp never looks past the bytes read.
        if (n < s->offset + length || std::memcmp(head + s->offset, s->signature, size_t(length)) != 0)
            continue;
        // The node can keep the bare MIME pointer because the table is static.
        if (!s->mimeType)
            return VFS_NOTHING_TO_EXTRACT;
        *node = new BlackListNode(this, parent, owner, name, s->mimeType);
        return VFS_OK;
    }
    return VFS_NOT_APPLICABLE;
}

int BlackListNode::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    return VFS_ITEM_NONE;
}
