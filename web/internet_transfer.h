#pragma once
// Inside web/ only: the libcurl state of one InternetRequest, shared by its two files.

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/internet.h"

namespace tolvani {

inline bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(text[i]) != fold(prefix[i])) return false;
    }
    return true;
}

struct InternetRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    const InternetSession* session = nullptr;
    std::string url;
    std::string method;
    std::string version;
    std::uint32_t flags = 0;
    std::string post_body;
    std::string body;
    std::size_t read_position = 0;
    std::string headers;
    std::string effective_url;
    int status = 0;
    TransferError error = TransferError::None;
    bool sent = false;
    bool too_large = false;  // the body reached kMaxBodyBytes and was cut there

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(header_list);
    }
};

}  // namespace tolvani
