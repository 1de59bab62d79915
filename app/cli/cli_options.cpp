/*
 * Turns the tolvani-cli arguments into an Options value and builds the help, error and version
 * texts. parse_options reads the command first, then walks the remaining arguments once. Each
 * option takes its value from the next argument, and other words are kept as positional. Rules
 * spanning several options are checked after that walk. A failure is an Options whose error holds
 * the message, built by fail; usage lays out each term and meaning through entry at a fixed
 * column.
 */
#include "app/cli/cli_options.h"

#include <algorithm>
#include <charconv>

#include "app/cli/cli_text.h"
#include "settings/service_table.h"

namespace tolvani::cli {

namespace {

// True only when the whole text is a decimal int. Empty text, trailing text such as "5x", a
// leading '+' or blank, and out-of-range values all fail.
bool parse_int(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Each comma-separated piece must be a number from 1 to kServiceCount; an empty piece, as in
// "1,,3" or "1,", fails. Results are appended to services, so repeated --service options add up
// before the sort and dedupe.
bool parse_services(const std::string& list, std::vector<int>& services) {
    std::size_t start = 0;
    // start may equal size, so the empty piece after a trailing comma is still read and rejected.
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        const std::string item =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int index = 0;
        if (!parse_int(item, index) || index < 1 || index > kServiceCount) return false;
        services.push_back(index);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Each service once, in number order, as ticking their boxes would search them.
    std::sort(services.begin(), services.end());
    // unique drops only adjacent repeats, hence the sort first: "5,2,5" sorts to 2,5,5 and leaves
    // 2,5.
    services.erase(std::unique(services.begin(), services.end()), services.end());
    return !services.empty();
}

// Only error is set; every other field keeps its default.
Options fail(std::string message) {
    Options options;
    options.error = std::move(message);
    return options;
}

// The services by number, a few to a line, from the service table.
std::string service_list(std::string_view indent) {
    // Fills lines of at most 100 characters, indent included, with items two blanks apart. A line
    // is ended only when it already holds an item, so an overlong item still gets a line of its
    // own.
    std::string text;
    std::string line(indent);
    for (const Service& service : kServices) {
        std::string item = std::to_string(service.number) + " " + std::string(service.name);
        // With a 24-blank indent, a line of 70 characters and a 30-character item give 70 + 2 + 30
        // = 102 > 100, so the line is written out first.
        if (line.size() > indent.size() && line.size() + 2 + item.size() > 100) {
            text += line + "\n";
            line = indent;
        }
        if (line.size() > indent.size()) line += "  ";
        line += item;
    }
    // The line still being filled is added last with its line break.
    return text + line + "\n";
}

// A term (a command, an option, an exit status, a variable) and what it means, the meaning
// in a column of its own: each of its lines indented to that column, on the term's line when
// the term is short enough.
std::string entry(std::string_view term, std::string_view meaning) {
    // A term of up to 18 characters shares its line with the meaning, padded to column 22. Longer
    // ones, such as "--format tsv|json|csv" at 21, get the meaning on the next line.
    constexpr std::size_t kColumn = 22;
    std::string text = "  " + std::string(term);
    if (text.size() + 2 > kColumn)
        text += "\n" + std::string(kColumn, ' ');
    else
        text.resize(kColumn, ' ');
    // Each line of meaning is indented to the column. A final '\n' in meaning ends the loop
    // instead of leaving an empty indented line.
    for (std::size_t start = 0;;) {
        const std::size_t end = meaning.find('\n', start);
        // When end is npos, end - start exceeds what is left, so substr takes the rest of meaning.
        text += meaning.substr(start, end - start);
        text += '\n';
        if (end == std::string_view::npos || end + 1 == meaning.size()) break;
        start = end + 1;
        text += std::string(kColumn, ' ');
    }
    return text;
}

}  // namespace

// The synopsis lines stay untranslated. The service list is built from kServices, while the --all
// text states kServiceCount.
std::string usage() {
    const std::string count = std::to_string(kServiceCount);
    return std::string(tr("Usage:")) +
           "\n"
           "  tolvani-cli search KEYWORD [--service 1,22 | --all] [--site HOST]... [--pages N]\n"
           "                     [--format tsv|json|csv]\n"
           "  tolvani-cli check [--jobs N] [--format tsv|json] URL...\n"
           "  tolvani-cli --help | --version\n\n" +
           tr("Commands:") + "\n" +
           entry("search KEYWORD", tr("Searches the cloud-storage services for KEYWORD through the web\n"
                                      "search engine and, once it ends, prints one line per link (UTF-8):\n"
                                      "number, title, link, extraction code, sources and times found,\n"
                                      "numbered and cleaned as the window does.")) +
           entry("check URL...", tr("Checks each URL and prints, in the order given, its mark as the\n"
                                    "window's check sets it, the URL and the reason:\n"
                                    "  1  the link exists (ok)\n"
                                    "  2  it is gone (title: the page says so; http-404, http-410)\n"
                                    "  ?  it could not be checked (timeout, dns, connect, reset, tls,\n"
                                    "     http-403, http-503 and other statuses, empty, bad-url,\n"
                                    "     malformed, failed)\n"
                                    "JSON adds the HTTP status (0 when no response arrived).")) +
           entry("-h, --help, help", tr("Prints this text.")) +
           entry("-V, --version", tr("Prints the version.")) + "\n" + tr("Options:") + "\n" +
           entry("--service LIST", tr("(search) The services to search, by number, comma-separated\n"
                                      "(default 1):")) +
           service_list("                        ") +
           entry("--all", fill(tr("(search) Searches all %s services."), {count})) +
           entry("--site HOST", tr("(search) Also searches this site; may be given several times.\n"
                                   "With --site alone no service is searched unless --service or\n"
                                   "--all is given too.")) +
           entry("--pages N", tr("(search) Result pages for each service or site (default 5).")) +
           entry("--jobs N", tr("(check) Checks up to N links at once, from 1 to 64 (default 4),\n"
                                "at most two at a time on one host.")) +
           entry("--format tsv|json|csv",
                 tr("Tab-separated columns (the default), one JSON object a line, or\n"
                    "(search) CSV with a header line, UTF-8 with a byte-order mark,\n"
                    "as the window exports it.")) +
           "\n" +
           tr("Progress and notices (the engine's verification page, time-outs) go to\n"
              "standard error.") +
           "\n\n" + tr("Exit status:") + "\n" +
           entry("0", tr("search: something was found; check: every link exists")) +
           entry("1", tr("search: nothing was found; check: a link is gone")) +
           entry("2", tr("the command line is not understood")) +
           entry("3", tr("check: no link is gone, but some could not be checked")) +
           entry("4", tr("search: the search failed, no result page arrived (the reason\n"
                         "goes to standard error)")) +
           entry("5", tr("standard output, standard error or the cookie file could not be\n"
                         "written (a full disk; the reason goes to standard error)")) +
           entry("130", tr("stopped with Ctrl+C")) + "\n" + tr("Environment:") + "\n" +
           entry("LANG, LC_ALL, LC_MESSAGES, LANGUAGE",
                 tr("The language of these texts: Chinese for zh_CN, English otherwise.")) +
           entry("TOLVANI_SEARCH_HOST=HOST[:PORT]",
                 tr("Replaces the search engine's host (tests and mirrors).")) +
           entry("TOLVANI_CA_FILE=FILE.pem",
                 tr("Trusts the certificate authorities in that file in place of\n"
                    "the system's (certificates are still verified).")) +
           entry("http_proxy, https_proxy, all_proxy, no_proxy", tr("The proxies, as libcurl reads them.")) +
           entry("XDG_DATA_HOME", tr("The per-user data folder, which keeps cookies.txt."));
}

std::string error_text(const Options& options) {
    return "tolvani-cli: " + options.error + "\n" + tr("Try 'tolvani-cli --help' for more information.") +
           "\n";
}

// TOLVANI_VERSION must expand to text, since it is appended to a std::string.
std::string version_text() { return std::string("tolvani-cli ") + TOLVANI_VERSION + "\n"; }

// args holds no program name: args[0] is the command.
Options parse_options(const std::vector<std::string>& args) {
    if (args.empty()) return fail(tr("no command given"));
    Options options;
    const std::string& command = args[0];
    // Help and version count only as the first argument; everything after them is ignored.
    if (command == "--help" || command == "-h" || command == "help") {
        options.command = Command::Help;
        return options;
    }
    if (command == "--version" || command == "-V") {
        options.command = Command::Version;
        return options;
    }
    if (command == "search")
        options.command = Command::Search;
    else if (command == "check")
        options.command = Command::Check;
    else
        return fail(fill(tr("unknown command '%s'"), {command}));

    // --all is only noted here, so a clash with --service is caught whichever of the two comes
    // first.
    bool all = false;
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // value takes the next argument whatever it is, so "--site --pages" makes "--pages" the
        // host. It fails only when no argument is left.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // A later --help wins at once, so arguments after it are never checked; earlier ones
        // already passed.
        if (arg == "--help" || arg == "-h") {
            options.command = Command::Help;
            return options;
        } else if (arg == "--format") {
            if (!value(v)) return fail(tr("--format needs tsv, json or csv"));
            if (v == "tsv")
                options.format = Format::Tsv;
            else if (v == "json")
                options.format = Format::Json;
            else if (v == "csv" && options.command == Command::Search)
                options.format = Format::Csv;
            else
                return fail(fill(tr("--format must be tsv, json or csv (search only), not '%s'"), {v}));
        } else if (options.command == Command::Search && arg == "--service") {
            if (!value(v) || !parse_services(v, options.services))
                return fail(fill(tr("--service needs service numbers from 1 to %s, comma-separated"),
                                 {std::to_string(kServiceCount)}));
        } else if (options.command == Command::Search && arg == "--all") {
            all = true;
        } else if (options.command == Command::Search && arg == "--site") {
            // value() succeeding is not enough: an empty host is refused too.
            if (!value(v) || v.empty()) return fail(tr("--site needs a host"));
            if (v.find(';') != std::string::npos) return fail(tr("--site takes one host, without ';'"));
            options.sites.push_back(v);
        } else if (options.command == Command::Search && arg == "--pages") {
            // "--pages 0" is accepted. A negative number may already be stored in options.pages
            // before it is rejected.
            if (!value(v) || !parse_int(v, options.pages) || options.pages < 0)
                return fail(tr("--pages needs a whole number of 0 or more"));
        } else if (options.command == Command::Check && arg == "--jobs") {
            if (!value(v) || !parse_int(v, options.jobs) || options.jobs < 1 || options.jobs > kMaxJobs)
                return fail(fill(tr("--jobs needs a whole number from 1 to %s"), {std::to_string(kMaxJobs)}));
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return fail(fill(tr("unknown option '%s'"), {arg}));
        } else {
            positional.push_back(arg);
        }
    }

    if (options.command == Command::Search) {
        // A keyword of several words must reach here as one argument; two positionals fail.
        if (positional.size() != 1) return fail(tr("search needs exactly one KEYWORD"));
        options.keyword = positional[0];
        if (options.keyword.empty()) return fail(tr("the keyword is empty"));
        if (all && !options.services.empty()) return fail(tr("--service and --all cannot be used together"));
        if (all) {
            options.services.clear();
            // --all takes kServices in table order, without the sort and dedupe that
            // parse_services applies.
            for (const Service& service : kServices) options.services.push_back(service.number);
        } else if (options.services.empty() && options.sites.empty()) {
            options.services.push_back(1);
        }
    } else {
        // The URLs are kept as given, order and repeats included.
        if (positional.empty()) return fail(tr("check needs at least one URL"));
        options.urls = positional;
    }
    return options;
}

}  // namespace tolvani::cli
