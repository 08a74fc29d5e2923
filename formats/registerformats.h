#pragma once
// Joins this library's document-format plug-ins to the plug-in registry. Each program
// calls it before the registry's first use.

class ErrorJournal;

void registerFormatPlugins();

// The journal that the format readers' own libraries report to (the PDF library's
// messages); null drops them. Each program passes its own error journal.
void setFormatErrorJournal(ErrorJournal *journal);
