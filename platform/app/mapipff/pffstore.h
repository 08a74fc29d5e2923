#pragma once
// One Outlook data file (.pst, .ost) read through libpff into the in-memory store form of
// the message-store layer: the folder tree at once, a folder's contents rows when first
// listed, each message's properties, recipients and attachments when it is first opened.

#include "platform/mapimemory.h"

#include <QString>

namespace pffstore {

// The store of the file at path, or null with a reason. Folders whose tables libpff
// cannot read are kept, failing on their own.
std::shared_ptr<mapi::mem::StoreData> readStore(const QString &path, QString *error);

// A text per folder (its name, sub-folders and messages with their times), to tell which
// folders changed between two readings of a file.
QMap<QByteArray, QByteArray> folderSignatures(const mapi::mem::StoreData &store);

// 8-bit text of a Windows code page (0 or an unknown one: Western European).
QString decode8Bit(const QByteArray &bytes, uint32_t codePage);

// The value of one property entry as the file stores it (property type and bytes),
// strings as Unicode, 8-bit ones read with the code page; false for a type not read.
bool entryValue(uint32_t id, uint32_t type, const QByteArray &data, uint32_t codePage, mapi::PropValue &value);

// The plain body made for a message that carries only HTML.
QString htmlBodyText(const QString &html);

// The folders to report as parents of a change: those whose signature differs, and those
// that came or went.
QList<QByteArray> changedFolders(const QMap<QByteArray, QByteArray> &before,
                                 const QMap<QByteArray, QByteArray> &after);

// The 16-byte key naming the store of a path in the stores table.
QByteArray instanceKeyOf(const QString &path);

} // namespace pffstore
