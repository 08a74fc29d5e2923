#pragma once
// Expansion of environment references written the Windows way, "%NAME%".

#include <QString>

namespace plat {

// Longest result, in characters with the terminating zero, that the expansion gives.
constexpr int kExpandLimit = 32767;

// Replaces every %NAME% whose variable is set by its value; a reference to an unset
// variable, and a lone "%", stay as written. A result of kExpandLimit characters or
// more gives an empty string.
QString expandEnvironment(const QString &text);

} // namespace plat
