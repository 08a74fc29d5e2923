#pragma once
// Opening a found file or its folder with the desktop's default program. The file goes to
// QDesktopServices as a file URL, never through a command line. Before that, checks give
// the codes the Windows shell would have answered, so that each failure gets its own
// message: 2 no such file, 3 no such folder, 5 no read access, 31 no default program
// for the file's type; anything above 32 means the file was handed on.

#include "core/vfsloc.h"

#include <QString>

class QObject;

#include <functional>

namespace resultactions {

enum ShellCode {
    OpenFailed = 0, // the opener itself refused
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    NoAssociation = 31,
    Opened = 33,
};

// The file-system path of a plain file or folder location (local, network share,
// personal documents, a removable medium by its serial); empty for anything inside a
// file (an archive entry, a mail item), for other plug-ins and for a medium that is
// not mounted.
QString locationFilePath(const vfs::VFSLoc &location);

// Opens path (a file or a folder) with the desktop's default program for its type.
// Blocks on the file system and on xdg-mime: not for a GUI thread.
int shellExecute(const QString &path);
// The checks of shellExecute alone: Opened when the path may be handed on. Blocks.
int checkForOpening(const QString &path);

// shellExecute with its checks on a worker thread: on context's thread the path is handed
// to the desktop when they passed, and done gets the code. When wanted is given and says
// no (also run on the worker), nothing opens and done gets NotWanted. Nothing is called
// once context is gone.
constexpr int NotWanted = -1;
void shellExecuteAsync(QObject *context, const QString &path, std::function<void(int)> done,
                       std::function<bool(const QString &)> wanted = {});

// The message of a code of shellExecute, translated.
QString shellErrorMessage(int code);

// The desktop's default program for a MIME type as "xdg-mime query default" names it:
// empty when there is none, null when that cannot be told (no xdg-mime).
QString defaultProgram(const QString &mimeType);
// Tests put their own answer in place of xdg-mime; an empty function restores it. The
// lookup may be called on any thread.
void setDefaultProgramLookup(std::function<QString(const QString &)> lookup);

} // namespace resultactions
