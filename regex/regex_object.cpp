#include "regex/regex_object.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <vector>

#include "base/codepage.h"
#include "base/log.h"
#include "regex/jit_stack_pool.h"

namespace tolvani {

namespace {

// Stops catastrophic backtracking: a run that reaches the limit fails instead of hanging
// its thread. Generous enough for the lazy groups of result pages with long lines.
constexpr std::uint32_t kMatchLimit = 50'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;

// ECMAScript-like dialect: \d \w \s stay ASCII (no UCP); "." stops at "\r" and "\n"
// (newline convention ANYCRLF); $ without multiline only at the very end; \u and \x as in
// ECMAScript; [] and [^] as empty and any-character classes; a back reference to a group
// that took no part matches the empty text.
constexpr std::uint32_t kBaseOptions = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                                       PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY |
                                       PCRE2_NEVER_BACKSLASH_C;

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
using CodePtr = std::unique_ptr<pcre2_code, CodeFree>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataFree>;

// One match context per thread: the limits and the thread's JIT stack.
pcre2_match_context* thread_match_context() {
    thread_local const JitStackLease stack(utf16_jit_stacks());
    thread_local std::unique_ptr<pcre2_match_context, MatchContextFree> context = [] {
        std::unique_ptr<pcre2_match_context, MatchContextFree> c(pcre2_match_context_create(nullptr));
        if (c) {
            pcre2_set_match_limit(c.get(), kMatchLimit);
            pcre2_set_depth_limit(c.get(), kDepthLimit);
            if (stack.get())
                pcre2_jit_stack_assign(c.get(), nullptr, static_cast<pcre2_jit_stack*>(stack.get()));
        }
        return c;
    }();
    return context.get();
}

CodePtr compile(std::u16string_view pattern, bool case_sensitive, bool multiline) {
    std::unique_ptr<pcre2_compile_context, CompileContextFree> context(pcre2_compile_context_create(nullptr));
    if (!context) return nullptr;
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    std::uint32_t options = kBaseOptions;
    if (!case_sensitive) options |= PCRE2_CASELESS;
    if (multiline) options |= PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    CodePtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                               &error_offset, context.get()));
    // Without JIT (not available, or out of memory) the interpreter still matches.
    if (code) pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    return code;
}

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// One run: the GBK subject, where each UTF-16 unit came from in it, and the unit ranges of
// every match and group (PCRE2_UNSET for a group that took no part).
struct RegexObject::Run {
    Text subject;
    std::vector<std::int32_t> offsets;
    bool compiled = false;
    std::size_t pairs = 0;  // the whole match plus each group
    std::vector<PCRE2_SIZE> spans;

    int count() const { return pairs == 0 ? 0 : static_cast<int>(spans.size() / (pairs * 2)); }

    std::size_t byte_offset(PCRE2_SIZE unit) const {
        return unit < offsets.size() ? static_cast<std::size_t>(offsets[unit]) : subject.size();
    }

    // The exact GBK bytes of pair j of match i (both 0-based); "" when out of range or unset.
    std::string_view piece(int i, int j) const {
        if (i < 0 || j < 0 || i >= count() || static_cast<std::size_t>(j) >= pairs) return {};
        const std::size_t at = (static_cast<std::size_t>(i) * pairs + static_cast<std::size_t>(j)) * 2;
        if (spans[at] == PCRE2_UNSET || spans[at + 1] == PCRE2_UNSET) return {};
        const std::size_t begin = byte_offset(spans[at]);
        const std::size_t end = byte_offset(spans[at + 1]);
        if (end <= begin) return {};
        return std::string_view(subject).substr(begin, end - begin);
    }

    std::size_t match_begin(int i) const {
        return byte_offset(spans[static_cast<std::size_t>(i) * pairs * 2]);
    }
    std::size_t match_end(int i) const {
        return byte_offset(spans[static_cast<std::size_t>(i) * pairs * 2 + 1]);
    }
};

struct RegexObject::Compiled {
    Text pattern;
    bool case_sensitive = false;
    bool multiline = false;
    CodePtr code;  // null when the pattern was rejected
};

RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;

bool RegexObject::execute(std::string_view pattern, std::string_view subject, Case letter_case,
                          bool multiline, bool global) {
    try {
        return run(pattern, subject, letter_case == Case::Sensitive, multiline, global);
    } catch (...) {
        // Out of memory on a huge subject: a failed run like any other.
        log_caught_exception("a regular-expression run");
        run_.reset();
        return false;
    }
}

bool RegexObject::run(std::string_view pattern, std::string_view subject, bool case_sensitive, bool multiline,
                      bool global) {
    // A fresh engine every time: nothing of an earlier run is carried over.
    has_engine_ = true;
    pattern_ = Text(pattern.substr(0, pattern.find('\0')));
    auto fresh = std::make_unique<Run>();
    fresh->subject = Text(subject.substr(0, subject.find('\0')));
    const std::u16string wide = multibyte_to_wide(fresh->subject, CodePage::Gbk, fresh->offsets);
    for (std::size_t k = 1; k < fresh->offsets.size(); ++k)
        if (fresh->offsets[k] < fresh->offsets[k - 1]) fresh->offsets[k] = fresh->offsets[k - 1];

    // The same pattern and options compile to the same code, so reusing it changes nothing
    // that a run can see.
    if (!compiled_ || compiled_->pattern != pattern_ || compiled_->case_sensitive != case_sensitive ||
        compiled_->multiline != multiline) {
        compiled_.reset();
        auto fresh_code = std::make_unique<Compiled>();
        fresh_code->pattern = pattern_;
        fresh_code->case_sensitive = case_sensitive;
        fresh_code->multiline = multiline;
        fresh_code->code = compile(multibyte_to_wide(pattern_, CodePage::Gbk), case_sensitive, multiline);
        compiled_ = std::move(fresh_code);
    }
    pcre2_code* const code = compiled_->code.get();
    run_ = std::move(fresh);
    if (!code) return false;
    run_->compiled = true;

    MatchDataPtr data(pcre2_match_data_create_from_pattern(code, nullptr));
    pcre2_match_context* context = thread_match_context();
    if (!data || !context) return false;
    run_->pairs = pcre2_get_ovector_count(data.get());
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());

    const auto* units = reinterpret_cast<PCRE2_SPTR>(wide.data());
    // The subject comes from the code-page decoder, which never gives a lone surrogate, so
    // PCRE2's own UTF-16 check (a pass over the whole subject per call) is skipped.
    const std::uint32_t check = PCRE2_NO_UTF_CHECK;
    PCRE2_SIZE start = 0;
    while (start <= wide.size()) {
        const int rc = pcre2_match(code, units, wide.size(), start, check, data.get(), context);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {
            // Match limit, JIT stack, bad subject...: the run failed as a whole.
            run_->spans.clear();
            return false;
        }
        run_->spans.insert(run_->spans.end(), ovector, ovector + run_->pairs * 2);
        if (!global) break;
        const PCRE2_SIZE begin = ovector[0];
        const PCRE2_SIZE end = ovector[1];
        if (end > begin) {
            start = end;
        } else {
            // An empty match: the next search starts one character further on.
            start = end + 1;
            if (end < wide.size() && is_high_surrogate(wide[end]) && end + 1 < wide.size()) ++start;
        }
    }
    return true;
}

Text RegexObject::pattern() const { return has_engine_ ? pattern_ : Text(); }

Text RegexObject::replace(std::string_view replacement) const try {
    if (!run_ || !run_->compiled) return {};
    const Run& run = *run_;
    const std::string_view subject = run.subject;
    const std::string_view with = replacement.substr(0, replacement.find('\0'));
    const int groups = static_cast<int>(run.pairs) - 1;
    Text out;
    out.reserve(subject.size());
    std::size_t copied = 0;
    for (int i = 0; i < run.count(); ++i) {
        const std::size_t begin = run.match_begin(i);
        const std::size_t end = run.match_end(i);
        out.append(subject.substr(copied, begin - copied));
        // ECMAScript substitutions. "$" and digits are never GBK trail bytes, so a byte
        // scan is safe.
        for (std::size_t k = 0; k < with.size(); ++k) {
            const char c = with[k];
            if (c != '$' || k + 1 >= with.size()) {
                out.push_back(c);
                continue;
            }
            const char next = with[k + 1];
            if (next == '$') {
                out.push_back('$');
                ++k;
            } else if (next == '&') {
                out.append(run.piece(i, 0));
                ++k;
            } else if (next == '`') {
                out.append(subject.substr(0, begin));
                ++k;
            } else if (next == '\'') {
                out.append(subject.substr(end));
                ++k;
            } else if (is_digit(next)) {
                // Two digits when they name a group, else one digit, else literal.
                const int one = next - '0';
                const int two =
                    k + 2 < with.size() && is_digit(with[k + 2]) ? one * 10 + (with[k + 2] - '0') : -1;
                if (two >= 1 && two <= groups) {
                    out.append(run.piece(i, two));
                    k += 2;
                } else if (one >= 1 && one <= groups) {
                    out.append(run.piece(i, one));
                    ++k;
                } else {
                    out.push_back(c);
                }
            } else {
                out.push_back(c);
            }
        }
        copied = end;
    }
    out.append(subject.substr(copied));
    return out;
} catch (...) {
    log_caught_exception("a regular-expression replace");
    return {};
}

int RegexObject::match_count() const { return run_ ? run_->count() : 0; }

Text RegexObject::match_text(int i) const { return run_ ? Text(run_->piece(i - 1, 0)) : Text(); }

Text RegexObject::submatch_text(int i, int j) const {
    if (!run_ || j < 1) return {};
    return Text(run_->piece(i - 1, j));
}

int RegexObject::submatch_count() const {
    return run_ && run_->count() > 0 ? static_cast<int>(run_->pairs) - 1 : 0;
}

}  // namespace tolvani
