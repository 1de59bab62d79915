#include "app/cli/cli_text.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace tolvani::cli {

namespace {

// The locale the environment asks for messages, in setlocale's order.
std::string messages_locale_asked() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

// share/locale beside the program's bin folder: /usr/share/locale once installed, the build
// folder's share/locale in a build (where po/ puts the compiled catalogues).
std::string locale_folder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside =
            (exe.parent_path() / ".." / "share" / "locale").lexically_normal();
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return TOLVANI_INSTALLED_LOCALE_DIR;
}

}  // namespace

void choose_language() {
    if (!std::setlocale(LC_MESSAGES, "")) {
        // The locale asked for is not installed on this machine, and gettext would stay silent
        // under "C". Its language is kept in LANGUAGE (unless that names one already) under
        // C.UTF-8, which glibc always has and which, unlike "C", lets gettext read LANGUAGE.
        const std::string asked = messages_locale_asked();
        if (!asked.empty() && asked != "C" && asked != "POSIX" && std::setlocale(LC_MESSAGES, "C.UTF-8")) {
            const char* language = std::getenv("LANGUAGE");
            if (!language || !*language) setenv("LANGUAGE", asked.c_str(), 1);
        }
    }
    bindtextdomain(kTextDomain, locale_folder().c_str());
    // Everything tolvani-cli prints is UTF-8, whatever the terminal's locale.
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    // And so are the system's own words (strerror) that its messages quote.
    bind_textdomain_codeset("libc", "UTF-8");
}

const char* tr(const char* english) { return dgettext(kTextDomain, english); }

const char* tr_n(const char* one, const char* many, unsigned long n) {
    return dngettext(kTextDomain, one, many, n);
}

std::string fill(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    auto value = values.begin();
    std::size_t start = 0;
    for (std::size_t at = text.find("%s"); at != std::string_view::npos; at = text.find("%s", start)) {
        out += text.substr(start, at - start);
        if (value != values.end()) out += *value++;
        start = at + 2;
    }
    return out += text.substr(start);
}

}  // namespace tolvani::cli
