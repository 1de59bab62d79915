#pragma once
// The record that carries one HTTP exchange's request in and its response out.

#include <cstddef>
#include <vector>

#include "base/text.h"

namespace tolvani {

// Exactly seven byte arrays; texts are stored without a terminating zero.
//   in:  0 URL, 1 method, 2 proxy, 3 extra header lines, 4 POST body, 5 cookies to send,
//        6 "真" when redirects may be followed
//   out: 0 body, 1 received cookies ("name=value;" each), 5 raw response headers;
//        the others unchanged
using RequestSlots = std::vector<Bytes>;

inline constexpr std::size_t kRequestSlotCount = 7;

namespace slot {
inline constexpr std::size_t kUrl = 0;
inline constexpr std::size_t kBody = 0;
inline constexpr std::size_t kMethod = 1;
inline constexpr std::size_t kReceivedCookies = 1;
inline constexpr std::size_t kProxy = 2;
inline constexpr std::size_t kHeaders = 3;
inline constexpr std::size_t kPostBody = 4;
inline constexpr std::size_t kCookies = 5;
inline constexpr std::size_t kRawHeaders = 5;
inline constexpr std::size_t kFollowRedirects = 6;
}  // namespace slot

}  // namespace tolvani
