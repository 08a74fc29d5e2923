#pragma once
// Joins this library to the walk and the plug-in registry. Each program calls it before
// the registry's first use and before any walk runs.

void registerMailPlugins();

class ErrorJournal;

// Where the mail readers write what they leave out (damaged Notes exports, formulas
// they cannot evaluate, Outlook folders that cannot be read); null drops it. Each
// program passes the journal its other readers write to.
void setMailErrorJournal(ErrorJournal *journal);
