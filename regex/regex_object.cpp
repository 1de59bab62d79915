#include "regex/regex_object.h"
// PLACEHOLDER: replaced by the PCRE2 implementation.
namespace tolvani {
struct RegexObject::Run {};
RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;
bool RegexObject::execute(std::string_view, std::string_view, bool, bool, bool) { return false; }
Text RegexObject::pattern() const { return {}; }
Text RegexObject::replace(std::string_view) const { return {}; }
int RegexObject::match_count() const { return 0; }
Text RegexObject::match_text(int) const { return {}; }
Text RegexObject::submatch_text(int, int) const { return {}; }
int RegexObject::submatch_count() const { return 0; }
}  // namespace tolvani
