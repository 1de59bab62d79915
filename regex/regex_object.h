#pragma once
// One regular expression run over one GBK subject, its matches kept for reading by
// 1-based index until the next run. ECMAScript-like dialect over PCRE2 (JIT). Every
// failure is silent: readers then give "" or 0.

#include <memory>

#include "base/text.h"

namespace tolvani {

class RegexObject final {
  public:
    RegexObject();
    ~RegexObject();
    RegexObject(const RegexObject&) = delete;
    RegexObject& operator=(const RegexObject&) = delete;

    // Operations in the order of the object's method table (after the destructor).
    bool execute(std::string_view pattern, std::string_view subject, Case letter_case = Case::Insensitive,
                 bool multiline = true, bool global = true);
    Text pattern() const;
    Text replace(std::string_view replacement) const;
    int match_count() const;
    Text match_text(int i) const;
    Text submatch_text(int i, int j) const;
    int submatch_count() const;

  private:
    struct Run;
    struct Compiled;
    bool run(std::string_view pattern, std::string_view subject, bool case_sensitive, bool multiline,
             bool global);

    Text pattern_;
    bool has_engine_ = false;
    std::unique_ptr<Run> run_;
    // The last compiled pattern with its options: a worker runs the same pattern over page
    // after page and link after link, and compiling (with JIT) costs more than a short match.
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace tolvani
