#pragma once
// Two names the web tests' own getaddrinfo answers itself (test_names_test.cpp), so that a
// failing or a hanging lookup never asks a name server; every other name goes to the C library.

#include <chrono>

namespace tolvani::test {

// Not found, at once.
inline constexpr const char* kUnknownName = "no-such-host.invalid";
// Blocks until release_hanging_lookups() or ten seconds, then fails, as with a name server
// that does not answer.
inline constexpr const char* kHangingName = "lookup-hangs.invalid";

// Waits up to limit for a lookup of kHangingName to have begun since the last release.
bool wait_for_hanging_lookup(std::chrono::milliseconds limit);
// Ends every lookup of kHangingName under way.
void release_hanging_lookups();

}  // namespace tolvani::test
