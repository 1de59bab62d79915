#include "linkcheck/link_state.h"

#include "base/codepage.h"
#include "base/text_extract.h"
#include "base/threads.h"
#include "base/url_decode.h"
#include "web/fetch_page.h"

namespace tolvani {

std::optional<DeclaredEncoding> probe_encoding(std::string_view url) {
    const Text page = remove_spaces(bytes_to_text(fetch_page(url)));
    if (stop_requested()) return std::nullopt;
    const Text segment = text_between(page, "charset", "<title", std::nullopt, Case::Sensitive);
    if (find_text(segment, "utf-8") > 0) return DeclaredEncoding::Utf8;
    if (find_text(segment, "gb2312") > 0) return DeclaredEncoding::Gbk;
    return DeclaredEncoding::Neither;
}

LinkState link_state(std::string_view url, PageEncoding encoding) {
    static const Text gone_marker = utf8_to_gbk("链接不存在");
    const Text page =
        remove_spaces(url_decode(bytes_to_text(fetch_page(url)), encoding == PageEncoding::Utf8));
    const Text title = text_between(page, "<title>", "</title>", std::nullopt, Case::Insensitive);
    return find_text(title, gone_marker) > 0 ? LinkState::Gone : LinkState::Exists;
}

}  // namespace tolvani
