// The run-time text services on arbitrary bytes.
#include "base/text.h"
#include "base/url_decode.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvani;
    const auto in = fuzz::split_input(data, size, 4);
    const std::string& text = in[0];
    const std::string& sought = in[1];
    const std::string& with = in[2];
    // n and m are the fourth part's first two bytes read as signed values, -128..127; m is 3 when
    // there is no second byte.
    const int n = fuzz::small_int(in[3]);
    const int m = in[3].size() > 1 ? static_cast<signed char>(in[3][1]) : 3;

    // Separate bits of n pick the case mode for each call, so one input mixes sensitive and
    // insensitive calls.
    const int found = find_text(text, sought, n, (n & 1) ? Case::Insensitive : Case::Sensitive);
    // find_text must return -1 or a 1-based position from 1 to size+1; for a 3-byte text anything
    // outside 1..4 traps.
    if (found != -1 && (found < 1 || found > static_cast<int>(text.size()) + 1)) __builtin_trap();
    (void)replace_sub_text(text, sought, with, n, m < 0 ? std::nullopt : std::optional<int>(m),
                           (n & 2) ? Case::Sensitive : Case::Insensitive);
    (void)replace_at(text, n, m, with);
    (void)split_text(text, sought);
    (void)left(text, n);
    (void)right(text, n);
    (void)mid(text, n, m);
    (void)trim(text);
    (void)remove_spaces(text);
    (void)to_lower(text);
    (void)compare_text(text, sought, (n & 4) ? Case::Sensitive : Case::Insensitive);
    (void)to_number(text);
    (void)to_integer(text);
    (void)url_decode(text, false);
    (void)url_decode(text, true);
    return 0;
}
