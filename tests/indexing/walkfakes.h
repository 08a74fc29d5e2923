#pragma once
// Scripted plug-ins for the walk's tests. They join the process-wide registry in slots
// that the indexing tests never fill otherwise:
//   "Thunderbird" - a location plug-in over trees of scripted nodes (mail items and
//                   attachments among them), found by the root id;
//   "pdf"         - recognises streams starting "%FAKEPDF" into a node with one text;
//   "7zip"        - recognises streams starting "ARC1" likewise, as a reader that needs
//                   only part of its stream; one starting "PACK" into an archive of one
//                   member, "inner.tar", whose text is "packed words".

#include "vfs/vfsplugin.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>

namespace walkfakes {

struct Spec;
using SpecPtr = QSharedPointer<Spec>;

struct Item
{
    int kind = VFS_ITEM_TEXT;
    QByteArray name;
    QByteArray text;  // text items
    QByteArray bytes; // stream items
    SpecPtr child;    // child items
};

struct Spec
{
    enum Class { Plain, MailItem, MailAttachment };
    QByteArray name;
    QByteArray mime = "text/plain";
    qint64 size = 10;
    qint64 mtime = 1200000000000;
    bool container = false;
    Class cls = Plain;
    QList<Item> items;
};

// Roots of the "Thunderbird" plug-in by id.
void setRoot(const QByteArray &id, const SpecPtr &root);
SpecPtr makeSpec(const QByteArray &name, const QList<Item> &items, bool container = false);
Item text(const QByteArray &name, const QByteArray &value);
Item child(const SpecPtr &spec);
Item stream(const QByteArray &bytes);

// Makes sure the fakes are registered (they register at static initialisation).
bool registered();

} // namespace walkfakes
