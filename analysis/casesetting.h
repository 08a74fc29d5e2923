#pragma once

// The user's "PLUGINS/CaseSensitiveSearchEnabled" option from user.ini in the data
// folder: on when it holds the integer 1. Read once per process, on first use.
bool caseSensitiveSearchEnabled();
