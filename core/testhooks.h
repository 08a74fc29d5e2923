#pragma once
// Switches that make a program fail, show a window or answer a question on purpose, for the
// end-to-end tests and the screenshots: TROVAREX_TEST_HOOKS=1 with TROVAREX_TEST_FAIL,
// TROVAREX_TEST_SHOW, TROVAREX_TEST_ANSWER or a number such as TROVAREX_TEST_LOTUS_CHECK_MS.
// Only files built with TRX_TEST_HOOKS defined (test builds, see the top CMakeLists.txt)
// read them; elsewhere they are constant false and the code behind them drops out.

#ifdef TRX_TEST_HOOKS
#include <QByteArray>
#include <QtGlobal>
#endif

namespace testhooks {

#ifdef TRX_TEST_HOOKS
// True when the hooks are on and the switch names this value.
inline bool switchIs(const char *name, const char *value)
{
    return qEnvironmentVariableIntValue("TROVAREX_TEST_HOOKS") == 1 && qgetenv(name) == value;
}
// True when the program is asked to fail at the named step.
inline bool fails(const char *where)
{
    return switchIs("TROVAREX_TEST_FAIL", where);
}
// True when the program is asked to show the named window.
inline bool shows(const char *what)
{
    return switchIs("TROVAREX_TEST_SHOW", what);
}
// True when the program is to answer the named question itself, as the user would.
inline bool answers(const char *what)
{
    return switchIs("TROVAREX_TEST_ANSWER", what);
}
// The number the named switch gives; -1 when it is not set.
inline int number(const char *name)
{
    if (qEnvironmentVariableIntValue("TROVAREX_TEST_HOOKS") != 1 || !qEnvironmentVariableIsSet(name))
        return -1;
    return qEnvironmentVariableIntValue(name);
}
#else
constexpr bool fails(const char *)
{
    return false;
}
constexpr bool shows(const char *)
{
    return false;
}
constexpr bool answers(const char *)
{
    return false;
}
constexpr int number(const char *)
{
    return -1;
}
#endif

} // namespace testhooks
