#pragma once
// When two links name the same share.

#include <string>
#include <string_view>

namespace tolvani {

// The link as rows are told apart by: without its scheme, its fragment and a slash that
// ends its path, the host in lower case. "https://Pan.Baidu.com/s/1x/#a" and
// "http://pan.baidu.com/s/1x" give the same key.
std::string link_key(std::string_view link);

}  // namespace tolvani
