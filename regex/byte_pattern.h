#pragma once
// A pattern run over raw bytes: PCRE2's 8-bit matcher (JIT) without UTF, in the same
// dialect as RegexObject otherwise. "." is one byte other than CR and LF and only ASCII
// letters are folded. A UTF-8 text can be searched as received this way when the pattern's
// literals are ASCII: UTF-8 never puts an ASCII byte inside a multi-byte character.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace tolvani {

class BytePattern final {
  public:
    // Compiled once; an invalid pattern finds nothing (every search fails).
    explicit BytePattern(std::string_view pattern, Case letter_case = Case::Insensitive);
    ~BytePattern();
    BytePattern(const BytePattern&) = delete;
    BytePattern& operator=(const BytePattern&) = delete;

    // Every match in subject, left to right, as RegexObject finds them (multiline): for
    // each match the begin and end byte offsets of the whole match, then of each group
    // (both npos for a group that took no part). False when the search failed as a whole
    // (the match limit, out of memory, a rejected pattern); spans are then empty.
    bool find_all(std::string_view subject, std::vector<std::size_t>& spans) const;
    // Offsets in spans per match: two for the whole match plus two for each group.
    std::size_t spans_per_match() const { return spans_per_match_; }

  private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    std::size_t spans_per_match_ = 0;
};

}  // namespace tolvani
