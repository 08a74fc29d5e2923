#pragma once
// CLucene's limit on the clauses of a boolean query is one static for the whole
// process. The index search lifts it for a query the user agreed to run while the
// direct search may be preparing its own; a lift is therefore counted, and the limit
// goes back to the default only when the last holder lets go.

#include <cstddef>

class ClauseLimit
{
public:
    static constexpr size_t defaultLimit = 1024;

    // Lifts the limit to the largest unsigned 32-bit value.
    static void lift();
    // Gives one lift back; the last one restores the default. Without a lift: nothing.
    static void release();
    static int holders();
};

// One lift for the life of the object.
class ClauseLimitLift
{
public:
    ClauseLimitLift() { ClauseLimit::lift(); }
    ~ClauseLimitLift() { ClauseLimit::release(); }
    ClauseLimitLift(const ClauseLimitLift &) = delete;
    ClauseLimitLift &operator=(const ClauseLimitLift &) = delete;
};
