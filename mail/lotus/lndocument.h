#pragma once
// What the reader reads of an open Notes document: item texts, recipient lists, the
// body, the two time stamps, the running maximum of the change check, the attachment
// count and names, and the base's last-check time. Calls through a null document
// throw nx::ComError(kPointer); failed calls are left to the caller.

#include "mail/lotus/nxobjects.h"

#include <QString>
#include <QStringList>

namespace lotus {

class LotusNotesBase;

// The text of the named item; empty when the document has none.
QString itemText(const nx::NRef<nx::Document> &doc, const QString &name);
// itemText with ";" widened to "; " and the markers "CN=", "C=" and "O=" removed.
QString recipientsText(const nx::NRef<nx::Document> &doc, const QString &name);
// The "Body" item of type 1, decoded again from its content part's character set and
// with line feeds turned into "<br>"; empty for any other body.
QString documentBodyText(const nx::NRef<nx::Document> &doc);
// The time stamps as date texts; empty when they hold no date.
QString documentTimeTextA(const nx::NRef<nx::Document> &doc);
QString documentTimeTextB(const nx::NRef<nx::Document> &doc);
// Raises maximum to time A, else to time B, when either is later; true when it moved.
bool advanceMaxTime(const nx::NRef<nx::Document> &doc, nx::NVariant &maximum);
// The base's last-check time from "Today", set to the present moment; failed calls
// follow the reader's rule.
void initLastCheckTime(LotusNotesBase *base);

// The first value of "@Attachments" on the document (0 when there is none) and the
// values of "@AttachmentNames".
int attachmentCount(const nx::NRef<nx::Document> &doc);
QStringList attachmentNames(const nx::NRef<nx::Document> &doc);

} // namespace lotus
