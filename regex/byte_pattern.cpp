/*
 * Compiles a pattern for PCRE2 over raw bytes, without UTF, and returns every match in a subject
 * as a flat list of byte offsets. The constructor compiles and, where possible, JIT-compiles the
 * pattern, then records how many offsets each match yields. find_all matches repeatedly from where
 * the last match ended. It uses one match context per thread, which carries the match and depth
 * limits and a leased JIT stack. A pattern that failed to compile leaves the code empty, so every
 * search returns false.
 */
#include "regex/byte_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "base/log.h"
#include "regex/jit_stack_pool.h"

namespace tolvani {

namespace {

// The limits and options of RegexObject, without UTF.
constexpr std::uint32_t kMatchLimit = 50'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::uint32_t kOptions = PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF |
                                   PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C | PCRE2_MULTILINE;

struct CodeFree {
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct CompileContextFree {
    void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};

// One match context per thread, as for RegexObject.
pcre2_match_context* thread_match_context() {
    // Declared before the context, so it is destroyed after it and the stack stays valid while the
    // context uses it.
    thread_local const JitStackLease stack(byte_jit_stacks());
    thread_local std::unique_ptr<pcre2_match_context, MatchContextFree> context = [] {
        std::unique_ptr<pcre2_match_context, MatchContextFree> c(pcre2_match_context_create(nullptr));
        if (c) {
            pcre2_set_match_limit(c.get(), kMatchLimit);
            pcre2_set_depth_limit(c.get(), kDepthLimit);
            // Without a leased stack, the JIT falls back to its own small default stack.
            if (stack.get())
                pcre2_jit_stack_assign(c.get(), nullptr, static_cast<pcre2_jit_stack*>(stack.get()));
        }
        return c;
    }();
    return context.get();
}

}  // namespace

struct BytePattern::Compiled {
    std::unique_ptr<pcre2_code, CodeFree> code;
};

BytePattern::BytePattern(std::string_view pattern, Case letter_case)
    : compiled_(std::make_unique<Compiled>()) {
    std::unique_ptr<pcre2_compile_context, CompileContextFree> context(pcre2_compile_context_create(nullptr));
    // With no context, the code stays null and find_all always returns false.
    if (!context) return;
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    const std::uint32_t options = kOptions | (letter_case == Case::Insensitive ? PCRE2_CASELESS : 0u);
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    compiled_->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                        &error, &error_offset, context.get()));
    if (!compiled_->code) return;
    // A failed JIT compile is ignored, because pcre2_match then runs the interpreter on the same
    // code.
    pcre2_jit_compile(compiled_->code.get(), PCRE2_JIT_COMPLETE);  // else the interpreter matches
    std::uint32_t groups = 0;
    pcre2_pattern_info(compiled_->code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
    // One start/end pair for the whole match plus one per group: two groups give (2 + 1) * 2 = 6
    // offsets per match.
    spans_per_match_ = (static_cast<std::size_t>(groups) + 1) * 2;
}

BytePattern::~BytePattern() = default;

bool BytePattern::find_all(std::string_view subject, std::vector<std::size_t>& spans) const try {
    spans.clear();
    pcre2_code* const code = compiled_->code.get();
    if (!code) return false;
    const std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(code, nullptr));
    pcre2_match_context* const context = thread_match_context();
    if (!data || !context) return false;
    const PCRE2_SIZE* const ovector = pcre2_get_ovector_pointer(data.get());
    const auto* const bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    PCRE2_SIZE start = 0;
    // Using <= lets an empty match at the very end be found. For example, "x*" on "ab" matches
    // empty at 0, 1 and 2, then start becomes 3 and the loop ends.
    while (start <= subject.size()) {
        const int rc = pcre2_match(code, bytes, subject.size(), start, 0, data.get(), context);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        // Errors such as hitting the match or depth limit discard all spans found so far.
        if (rc < 0) {
            spans.clear();
            return false;
        }
        // spans.size() is always a multiple of spans_per_match_, and a group that did not take
        // part reads npos.
        for (std::size_t k = 0; k < spans_per_match_; ++k)
            spans.push_back(ovector[k] == PCRE2_UNSET ? std::string_view::npos : ovector[k]);
        // After an empty match the next search starts one byte further on.
        start = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    return true;
} catch (...) {
    log_caught_exception("a byte-pattern search");
    spans.clear();
    return false;
}

}  // namespace tolvani
