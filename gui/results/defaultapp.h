#pragma once
// The desktop's default application for a file type, as the freedesktop.org lists name
// it ("mimeapps.list" of the user and the system, then "mimeinfo.cache"): the result
// pages label their "Open" entry with it.

#include <QString>

namespace trxgui {

// The display name ("Name" of its desktop entry) of the default application for the MIME
// type; empty when none is set or its entry cannot be read.
QString defaultApplicationName(const QString &mimeType);

// "Open with <name>" for a file by the MIME type of its lower-cased suffix; empty when no
// default application is known.
QString openWithLabel(const QString &fileName);

} // namespace trxgui
