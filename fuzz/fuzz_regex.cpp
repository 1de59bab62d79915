// RegexObject with a fuzzed pattern and a fuzzed subject.
#include "fuzz/fuzz_input.h"
#include "regex/regex_object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvani;
    const auto in = fuzz::split_input(data, size, 3);
    // Bit 0 of the third part's first byte picks case sensitivity; bits 1 and 2 become execute's
    // two further arguments.
    const int flags = fuzz::small_int(in[2]);
    RegexObject regex;
    if (regex.execute(in[0], in[1], (flags & 1) ? Case::Sensitive : Case::Insensitive, flags & 2,
                      flags & 4)) {
        const int count = regex.match_count();
        // Match indices run up to two past match_count and submatch indices up to 3, so
        // out-of-range lookups are driven too; 50 caps the loop.
        for (int i = 0; i <= count + 1 && i < 50; ++i) {
            (void)regex.match_text(i);
            for (int j = 0; j <= 3; ++j) (void)regex.submatch_text(i, j);
        }
        (void)regex.submatch_count();
        (void)regex.replace("$1-$&-$`-$'-$$-$99");
    }
    (void)regex.pattern();
    return 0;
}
