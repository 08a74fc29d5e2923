#pragma once
// The PDF library behind a narrow seam: only pdfengine.cpp sees its headers.

#include "vfs/sbstream.h"

#include <functional>
#include <memory>

class ErrorJournal;
class TextSink;
class VFSNode;

namespace pdfengine {

// The library's process-wide configuration, made once on first call (any thread).
// False when it could not be made.
bool ensureConfiguration();

// Where the library's messages go; null drops them.
void setErrorJournal(ErrorJournal *journal);

class Document;

struct DocumentDeleter
{
    void operator()(Document *document) const;
};
using DocumentPtr = std::unique_ptr<Document, DocumentDeleter>;

// Opens a document over a random-access stream of known size, without passwords.
// Null only when no document object could be made.
DocumentPtr open(const SBStreamHolder &stream);
bool isOk(const Document *document);
// True when the document did not open because it needs a password.
bool needsPassword(const Document *document);
int pageCount(Document *document);
// Writes the text of every page in reading order, as UTF-8, without page breaks.
// mustStop is asked between pages and while a page is read: once it answers true the
// reading ends with the text so far. False when the text device could not be made.
bool writeText(Document *document, TextSink *sink, const std::function<bool()> &mustStop = {});

} // namespace pdfengine
