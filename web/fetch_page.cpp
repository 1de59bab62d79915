#include "web/fetch_page.h"
// PLACEHOLDER: replaced by the libcurl implementation.
namespace tolvani {
Bytes fetch_page(std::string_view, const FetchOptions&) { return {}; }
const Bytes& fetch_timeout_message() { static const Bytes m; return m; }
}  // namespace tolvani
