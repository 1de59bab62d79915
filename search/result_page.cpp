#include "search/result_page.h"

#include "base/codepage.h"
#include "base/encoding.h"
#include "base/text.h"
#include "base/text_extract.h"
#include "results/extraction_code.h"
#include "settings/service_table.h"

namespace tolvani {

namespace {

// Whether text begins with mark, letters in any case (mark is in lower case).
bool begins_with_mark(std::string_view text, std::string_view mark) {
    if (text.size() < mark.size()) return false;
    for (std::size_t k = 0; k < mark.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != static_cast<unsigned char>(mark[k])) return false;
    }
    return true;
}

// The length of the highlight mark ("<em>", "</em>", "<!--red_end-->", "<!--red_beg-->",
// letters in any case) at text[at], 0 when none starts there. The byte after "<" tells
// which mark it could be.
std::size_t mark_length_at(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.size() < 2) return 0;
    switch (rest[1]) {
        case 'e':
        case 'E':
            return begins_with_mark(rest, "<em>") ? 4 : 0;
        case '/':
            return begins_with_mark(rest, "</em>") ? 5 : 0;
        case '!':
            return begins_with_mark(rest, "<!--red_end-->") || begins_with_mark(rest, "<!--red_beg-->") ? 14
                                                                                                        : 0;
        default:
            return 0;
    }
}

// Whether the "<" at text[at] starts a character, given a character that starts at from
// (at or before it). A byte from 0x81 to 0xFE opens a two-byte character, so the bytes of
// that range right before the "<" pair up from the first of them, which starts a
// character: the "<" starts one when they are even in number.
bool starts_character(std::string_view text, std::size_t from, std::size_t at) {
    std::size_t run = 0;
    while (at - run > from) {
        const auto c = static_cast<unsigned char>(text[at - run - 1]);
        if (c < 0x81 || c > 0xFE) break;
        ++run;
    }
    return run % 2 == 0;
}

// The next "<" at or after i that starts a character and starts a mark; its mark's length
// goes to length. npos when there is none. from: a character starts there, at or before i.
std::size_t next_mark(std::string_view text, std::size_t from, std::size_t i, std::size_t& length) {
    while ((i = text.find('<', i)) != std::string_view::npos) {
        if (starts_character(text, from, i) && (length = mark_length_at(text, i)) != 0) return i;
        from = ++i;  // past a "<" that is a character, or the second byte of one: a character starts
    }
    return std::string_view::npos;
}

// Every mark taken out in one walk over the characters, going from one "<" to the next.
// Each mark holds one "<", its first byte, so no two marks in the title overlap and taking
// one out leaves the characters after it where they were: the four passes take out the same
// marks, and only what taking them out joins into a new mark could differ. nullopt when
// what is left holds a mark.
std::optional<Text> strip_marks_in_one_walk(std::string_view title) {
    title = title.substr(0, title.find('\0'));
    std::size_t length = 0;
    std::size_t at = next_mark(title, 0, 0, length);
    if (at == std::string_view::npos) return Text(title);
    Text out;
    out.reserve(title.size());
    std::size_t kept_from = 0;  // the start of the characters not copied yet
    while (at != std::string_view::npos) {
        out.append(title, kept_from, at - kept_from);
        kept_from = at + length;  // a mark is ASCII: a character starts after it
        at = next_mark(title, kept_from, kept_from, length);
    }
    out.append(title, kept_from);
    if (next_mark(out, 0, 0, length) != std::string_view::npos) return std::nullopt;
    return out;
}

// Every "amp;" (letters in any case) taken out of a text of ASCII bytes alone, where each
// byte is a character of its own; nullopt when a byte is not ASCII. "amp;" cannot overlap
// itself, so its occurrences are those the left-to-right replacement finds, and each ends
// at a ";".
std::optional<Text> unescape_ascii_ampersands(std::string_view link) {
    link = link.substr(0, link.find('\0'));  // as the replacement reads a text
    unsigned char any = 0;
    for (const char c : link) any |= static_cast<unsigned char>(c);
    if (any >= 0x80) return std::nullopt;
    Text out;
    out.reserve(link.size());
    std::size_t kept_from = 0;
    for (std::size_t semicolon = link.find(';', 3); semicolon != std::string_view::npos;
         semicolon = link.find(';', semicolon + 1)) {
        const std::size_t at = semicolon - 3;
        if (at < kept_from || !begins_with_mark(link.substr(at), "amp;")) continue;
        out.append(link, kept_from, at - kept_from);
        kept_from = semicolon + 1;
    }
    out.append(link, kept_from);
    return out;
}

// Never destroyed: a reader may still run while the process ends.
const BytePattern& result_pattern_as_received() {
    static const auto* pattern = new BytePattern(kResultPattern, Case::Insensitive);
    return *pattern;
}

const BytePattern& share_link_pattern_as_received() {
    static const auto* pattern = new BytePattern(kShareLinkPattern, Case::Insensitive);
    return *pattern;
}

// Every occurrence of mark (ASCII, lower case) taken out of a UTF-8 text, letters in any
// case, left to right: in UTF-8 an ASCII byte is always a character of its own.
std::string remove_ascii_mark(std::string_view text, std::string_view mark) {
    std::string out;
    out.reserve(text.size());
    std::size_t k = 0;
    while (k < text.size()) {
        if (text[k] == mark[0] && begins_with_mark(text.substr(k), mark)) {
            k += mark.size();
            continue;
        }
        out += text[k++];
    }
    return out;
}

// A result from its cleaned GBK title and link and its title as the page gives it (UTF-8,
// marks still in; nullopt when only the GBK title is known): the title with every
// character when the GBK title lost one, and the extraction code, both read from the one
// UTF-8 title.
FoundResult found_result(Text title, Text link, std::optional<std::string_view> page_title) {
    const auto is_ascii = [](std::string_view text) {
        for (const char c : text)
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        return true;
    };
    FoundResult found{std::move(title), std::move(link), {}, {}};
    // An ASCII title is the same text in GBK and UTF-8.
    std::string utf8_title = is_ascii(found.title) ? found.title : gbk_to_utf8(found.title);
    if (page_title && !is_ascii(*page_title)) {
        std::string full(page_title->substr(0, page_title->find('\0')));
        for (std::string_view mark : {"<em>", "</em>", "<!--red_end-->", "<!--red_beg-->"})
            full = remove_ascii_mark(full, mark);
        if (full != utf8_title) {
            utf8_title = full;
            found.full_title = std::move(full);
        }
    }
    found.code = find_extraction_code(utf8_title, found.link);
    return found;
}

Text rewritten_share_link(std::string_view user, std::string_view share) {
    Text rewritten = "http://";
    rewritten += kBaiduShareHost;
    rewritten += "/share/link?uk=";
    rewritten += user;
    rewritten += "&shareid=";
    rewritten += share;
    return rewritten;
}

}  // namespace

Text strip_highlight_marks(std::string_view title) {
    if (std::optional<Text> stripped = strip_marks_in_one_walk(title)) return std::move(*stripped);
    return replace_five(title, {{"<em>", ""}, {"</em>", ""}, {"<!--red_end-->", ""}, {"<!--red_beg-->", ""}});
}

Text unescape_ampersands(std::string_view link) {
    if (std::optional<Text> unescaped = unescape_ascii_ampersands(link)) return std::move(*unescaped);
    return replace_five(link, {{"amp;", ""}});
}

// Baidu share links are rewritten into one canonical form. Only a lower-case "uk=" marks
// one; the pattern itself then ignores case.
Text ResultPageReader::clean_link(Text link) {
    if (find_text(link, "uk=") != -1) {
        share_link_.execute(kShareLinkPattern, link);
        if (share_link_.submatch_count() != 0)
            link = rewritten_share_link(share_link_.submatch_text(1, 2), share_link_.submatch_text(1, 1));
    }
    return unescape_ampersands(link);
}

// The same for a link as received in a page that keeps its ASCII structure in GBK: the
// share-link pattern is ASCII literals, digits and lazy runs of ".", so its match over the
// UTF-8 bytes covers the same characters as over the GBK text (see read_as_received), and
// UTF-8 puts no ASCII byte inside a character, so "uk=" is found where it is a character.
Text ResultPageReader::clean_link_as_received(std::string_view link) {
    if (link.find("uk=") != std::string_view::npos && share_link_as_received_.find_all(link, share_spans_) &&
        share_link_as_received_.spans_per_match() == 6 && share_spans_.size() >= 6) {
        const auto group = [&](std::size_t at) {
            return share_spans_[at] == std::string_view::npos
                       ? std::string_view()
                       : link.substr(share_spans_[at], share_spans_[at + 1] - share_spans_[at]);
        };
        return unescape_ampersands(rewritten_share_link(utf8_to_gbk(group(4)), utf8_to_gbk(group(2))));
    }
    // An ASCII link is the same in GBK: no conversion.
    if (std::optional<Text> unescaped = unescape_ascii_ampersands(link)) return std::move(*unescaped);
    return unescape_ampersands(utf8_to_gbk(link));
}

ResultPageReader::ResultPageReader()
    : results_as_received_(result_pattern_as_received()),
      share_link_as_received_(share_link_pattern_as_received()) {}

std::vector<FoundResult> ResultPageReader::read(std::string_view page) {
    if (std::optional<std::vector<FoundResult>> found = read_as_received(page)) return std::move(*found);
    return read_converted(page);
}

// The result pattern is ASCII literals (no "?") and lazy runs of ".", so when the GBK round
// trip keeps every ASCII byte in its place among opaque characters, its matches over the
// UTF-8 bytes cover the same characters as over the GBK page; each group is bounded by
// ASCII quotes, so converting a group alone gives the bytes the whole page's conversion
// has there.
std::optional<std::vector<FoundResult>> ResultPageReader::read_as_received(std::string_view page) {
    page = page.substr(0, page.find('\0'));
    if (!gbk_keeps_ascii_structure(page) || !results_as_received_.find_all(page, spans_)) return std::nullopt;
    const std::size_t per_match = results_as_received_.spans_per_match();
    if (per_match != 6) return std::nullopt;
    const auto group = [&](std::size_t at) -> std::string_view {
        const std::size_t begin = spans_[at];
        const std::size_t end = spans_[at + 1];
        if (begin == std::string_view::npos || end <= begin) return {};
        return page.substr(begin, end - begin);
    };
    std::vector<FoundResult> found;
    found.reserve(spans_.size() / per_match);
    for (std::size_t at = 0; at < spans_.size(); at += per_match)
        found.push_back(found_result(strip_highlight_marks(utf8_to_gbk(group(at + 2))),
                                     clean_link_as_received(group(at + 4)), group(at + 2)));
    return found;
}

// The whole page to GBK, then the result pattern over it.
std::vector<FoundResult> ResultPageReader::read_converted(std::string_view page) {
    results_.execute(kResultPattern, utf8_to_gbk_until_zero(page));
    const int count = results_.match_count();
    std::vector<FoundResult> found;
    found.reserve(static_cast<std::size_t>(count));
    for (int j = 1; j <= count; ++j)
        found.push_back({strip_highlight_marks(results_.submatch_text(j, 1)),
                         clean_link(results_.submatch_text(j, 2)),
                         {}});
    return found;
}

}  // namespace tolvani
