// encode_query_keyword, text_between, text_before and replace_five on arbitrary bytes.
#include "base/query_encoding.h"
#include "base/text_extract.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvani;
    const auto in = fuzz::split_input(data, size, 4);
    // n is the fourth part's first byte as a signed value; 0 passes no count to text_between and
    // text_before, and its low bits pick the case modes.
    const int n = fuzz::small_int(in[3]);
    (void)encode_query_keyword(in[0], true);
    (void)encode_query_keyword(in[0], false);
    (void)text_between(in[0], in[1], in[2], n == 0 ? std::nullopt : std::optional<int>(n),
                       (n & 1) ? Case::Sensitive : Case::Insensitive);
    (void)text_before(in[0], in[1], n == 0 ? std::nullopt : std::optional<int>(n),
                      (n & 2) ? Case::Insensitive : Case::Sensitive);
    ReplaceOptions options;
    // A negative n leaves the count at its default; start always lands in 0..7, so n = -3 gives
    // start 5.
    if (n >= 0) options.count = n;
    options.start = n & 7;
    options.letter_case = (n & 8) ? Case::Sensitive : Case::Insensitive;
    (void)replace_five(in[0], {{in[1], in[2]}, {in[2], in[1]}, {"a", ""}}, options);
    return 0;
}
