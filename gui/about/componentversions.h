#pragma once
// The versions of the libraries the program builds on, as the libraries report them
// while the program runs (or, where a library has no call for it, as its headers said
// when the program was built).

#include <QString>

namespace trxgui {

// The version of the component named as in the libraries table of THIRD-PARTY.md; empty
// when the library does not tell it or is not part of this program.
QString componentVersion(const QString &componentName);

} // namespace trxgui
