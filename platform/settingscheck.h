#pragma once
// The one gate in front of every INI settings file that Qt's QSettings reads. Qt decodes
// a value written as "@Variant(...)" through QDataStream as soon as the file is parsed,
// and its list readers reserve the stored count first: one damaged or hostile value
// (a string list claiming 2^31 entries) ends the process before any reader of ours runs.
// The check parses the file the way QSettings does and walks every variant payload with
// bounds; a file that fails is moved aside and the caller gets the defaults.

#include <QString>

namespace plat {

enum class IniCodec { Latin1, Utf8 };

// True when every "@Variant(...)" value of the INI text is one Qt can decode without
// unbounded allocation: plain values, bounded string lists and variant containers, and
// types of ours (whose readers bound their lists). why receives the first fault.
bool iniVariantsSafe(const QByteArray &text, IniCodec codec = IniCodec::Latin1, QString *why = nullptr);

// Checks the settings file at path before QSettings opens it and gives the name to open:
// path itself when the file is missing or sound, or when a damaged one was moved to
// "<path>.damaged" (replacing an older one; a warning says so and the caller reads the
// defaults); an empty name when a damaged file cannot be moved (QSettings then holds
// only what is set in memory).
QString checkedSettingsPath(const QString &path, IniCodec codec = IniCodec::Latin1);

} // namespace plat
