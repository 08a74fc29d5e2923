#pragma once
// The back end of the Notes objects: a Notes data folder whose databases are DXL
// exports. The folder is the setting "LOTUS/data_dir" (default "~/lotus/notes/data",
// where the Linux client keeps it); its notes.ini answers readSetting (and "UserName"
// the user's hierarchical name); database "mail/ann.nsf" is the file "mail/ann.dxl" (or
// "mail/ann.nsf.dxl") below it, whatever server is named.
// How Notes' properties map onto the export: the primary identifier is the document's
// UNID, the secondary one its note id; time A is "modified", time B "created"; a
// document's folders are the values of its "$FolderRefs" item (folder names, aliases or
// folder UNIDs); outline entries linking to a folder have kind 2187, to a view 2186.
// A MIME body ("rawitemdata" of type 19, or "mime") is read with the session flag on
// as rich text (type 1), off as a MIME part (type 25); its text is the part's decoded
// bytes, one character each, for the reader to decode from the part's character set.
// A date-time moves by seconds.
// A file that is damaged or hostile (an internal DTD subset, entity declarations or
// references, a base64 block above the limit, nesting too deep, a cut file) opens as
// no database, with one line in the error journal per version of the file.

#include "mail/lotus/nxobjects.h"

class ErrorJournal;

namespace lotus {
namespace nx {
namespace dxl {

struct Limits
{
    qint64 maxFileBytes = qint64(1) << 30;
    qint64 maxBase64Chars = qint64(64) << 20; // one encoded block
    int maxDepth = 256;
    int maxItemsPerDocument = 20000;
};
// The process's limits; tests lower them.
Limits &limits();

// Where the messages of the back end go; null (the default) drops them.
void setJournal(ErrorJournal *journal);
ErrorJournal *journal();

// The parsed exports alive in the process: an export is parsed again when it changes,
// and the older parse lives on only while an open document or view still reads it.
int liveParses();

// A session over a data folder.
NRef<Session> openSession(const QString &dataDir);
// The folder of the setting "LOTUS/data_dir" in user.ini.
QString dataDirFromSettings();

// A DXL date-time ("20140808T131833,00-04", "20140808", "T131833,00") as a local
// automation date; false when the text is none of these.
bool parseDxlDateTime(const QString &text, double &oleDays);
// Milliseconds since 1970 UTC as a local automation date, and back.
double oleDateFromMs(qint64 ms);
qint64 msFromOleDate(double days);

} // namespace dxl
} // namespace nx
} // namespace lotus
