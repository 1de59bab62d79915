// Preloaded (LD_PRELOAD) into a program under test: looking up the name given in
// TOLVANI_HANG_HOST blocks for ten minutes, as with a name server that never answers,
// after creating the file named by TOLVANI_HANG_MARK so the test knows a lookup has begun.
// Every other name goes to the real getaddrinfo, so nothing outside is ever asked.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

void mark_lookup_begun() {
    const char* mark = std::getenv("TOLVANI_HANG_MARK");
    if (!mark || !*mark) return;
    const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* node, const char* service,
                                                                  const addrinfo* hints, addrinfo** result) {
    const char* hang = std::getenv("TOLVANI_HANG_HOST");
    if (node && hang && *hang && std::strcmp(node, hang) == 0) {
        mark_lookup_begun();
        timespec left{600, 0};
        while (::nanosleep(&left, &left) != 0) {
        }
        return EAI_AGAIN;
    }
    static const auto real = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return real ? real(node, service, hints, result) : EAI_FAIL;
}
