// The web tests' name lookup: this program's getaddrinfo, which libcurl's resolver calls in
// place of the C library's, answers the test names of test_names.h itself.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "tests/web/test_names.h"

namespace tolvani::test {
namespace {

struct HangingLookups {
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;         // since the last release
    unsigned release = 0;  // how many releases there were
};

HangingLookups& hanging() {
    static auto* lookups = new HangingLookups;  // never destroyed: a lookup may outlive main()
    return *lookups;
}

void hang_until_released() {
    HangingLookups& h = hanging();
    std::unique_lock lock(h.mutex);
    ++h.begun;
    h.changed.notify_all();
    const unsigned release = h.release;
    h.changed.wait_for(lock, std::chrono::seconds(10), [&] { return h.release != release; });
}

}  // namespace

bool wait_for_hanging_lookup(std::chrono::milliseconds limit) {
    HangingLookups& h = hanging();
    std::unique_lock lock(h.mutex);
    return h.changed.wait_for(lock, limit, [&] { return h.begun > 0; });
}

void release_hanging_lookups() {
    HangingLookups& h = hanging();
    std::lock_guard lock(h.mutex);
    h.begun = 0;
    ++h.release;
    h.changed.notify_all();
}

}  // namespace tolvani::test

extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* node, const char* service,
                                                                  const addrinfo* hints, addrinfo** result) {
    using tolvani::test::kHangingName;
    using tolvani::test::kUnknownName;
    if (node && std::strcmp(node, kUnknownName) == 0) return EAI_NONAME;
    if (node && std::strcmp(node, kHangingName) == 0) {
        tolvani::test::hang_until_released();
        return EAI_AGAIN;
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return real ? real(node, service, hints, result) : EAI_FAIL;
}
