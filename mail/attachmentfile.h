#pragma once
// Files that hold attachment contents for the format readers. They are made in a private
// folder (mode 0700) of this process below the temporary folder, each under a new name
// created exclusively, so a name taken from a mail ("../x", "/etc/y", "..") never reaches
// outside the folder and never replaces or removes a file that is not ours.

#include <QByteArray>
#include <QString>

namespace mailtemp {

// Writes content to a new file named after the last path component of attachmentName
// (a number is added before the extension when that name is taken). Gives the file's
// path, or an empty string when it cannot be written.
QString writeAttachmentFile(const QString &attachmentName, const QByteArray &content);

// Deletes a file that writeAttachmentFile made and gives true; any other path is left
// alone and gives false.
bool removeAttachmentFile(const QString &path);

// The private folder (made on first use); empty when it cannot be made.
QString attachmentFolder();

// The file name a given attachment name is stored under before any number is added.
QString safeFileName(const QString &attachmentName);

} // namespace mailtemp
