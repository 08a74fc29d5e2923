/*
 * Builds and throws a KXExceptImpl, and fills ListExcept's fixed text buffer.
 */
#include "core/exceptions.h"

#include <cstring>

namespace except {

void raiseKX(const QString &message, const QString &function, int code)
{
    KXExceptImpl e;
    e.set(message, function, code);
    throw e;
}

} // namespace except

namespace lst {

ListExcept::ListExcept(const char *message) noexcept
{
    // Zeroed first, so a 499-byte copy stays terminated and a null message gives empty text.
    std::memset(text_, 0, sizeof text_);
    if (message)
        std::strncpy(text_, message, BufferSize - 1);
}

} // namespace lst
