#include "app/cli/cli_options.h"

#include <algorithm>
#include <charconv>

#include "settings/service_table.h"

namespace tolvani::cli {

namespace {

bool parse_int(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parse_services(const std::string& list, std::vector<int>& services) {
    std::size_t start = 0;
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
    services.erase(std::unique(services.begin(), services.end()), services.end());
    return !services.empty();
}

Options fail(std::string message) {
    Options options;
    options.error = std::move(message);
    return options;
}

// The services by number, a few to a line, from the service table.
std::string service_list(std::string_view indent) {
    std::string text;
    std::string line(indent);
    for (const Service& service : kServices) {
        std::string item = std::to_string(service.number) + " " + std::string(service.name);
        if (line.size() > indent.size() && line.size() + 2 + item.size() > 100) {
            text += line + "\n";
            line = indent;
        }
        if (line.size() > indent.size()) line += "  ";
        line += item;
    }
    return text + line + "\n";
}

}  // namespace

std::string usage() {
    return "Usage:\n"
           "  tolvani-cli search KEYWORD [--service 1,22 | --all] [--site HOST]... [--pages N] [--format "
           "tsv|json]\n"
           "  tolvani-cli check [--jobs N] [--format tsv|json] URL...\n"
           "  tolvani-cli --help | --version\n"
           "\n"
           "search   Searches the cloud-storage services for KEYWORD through the web search engine and "
           "prints\n"
           "         one result per line as it is found: number, title and link (UTF-8), numbered and "
           "cleaned\n"
           "         as the window does.\n"
           "  --service LIST  services to search, by number, comma-separated (default: 1):\n" +
           service_list("                  ") + "  --all           search all " +
           std::to_string(kServiceCount) +
           " services\n"
           "  --site HOST     also search this site (may be given several times); with --site alone no\n"
           "                  service is searched unless --service or --all is given too\n"
           "  --pages N       result pages per service or site (default 5)\n"
           "check    Checks each URL and prints, in the order given, its state as the window's check marks\n"
           "         it, the URL and the reason: 1 the link exists (ok); 2 it is gone (title: the page says\n"
           "         it does not exist, http-404, http-410); ? it could not be checked (timeout, dns,\n"
           "         connect, reset, tls, http-403, http-503 and other statuses, empty, malformed, failed).\n"
           "         JSON adds the HTTP status (0 when no response arrived).\n"
           "  --jobs N        check up to N links at once, at most two at a time on one host (default 4)\n"
           "  --format tsv|json  tab-separated columns (default) or one JSON object per line\n"
           "\n"
           "Progress and notices (the engine's verification page, time-outs) go to standard error.\n"
           "Exit status: search 0 when anything was found, 1 when nothing, 4 when the search failed (no\n"
           "result page arrived; the reason goes to standard error); check 0 when every link exists,\n"
           "1 when any is gone, 3 when none is gone but some could not be checked; 2 for a command line\n"
           "that is not understood; 130 when stopped with Ctrl+C.\n"
           "TOLVANI_SEARCH_HOST=host[:port] replaces the search engine's host (tests and mirrors).\n"
           "TOLVANI_CA_FILE=file.pem trusts the certificate authorities in that file in place of the "
           "system's\n"
           "(certificates are still verified).\n";
}

std::string version_text() { return std::string("tolvani-cli ") + TOLVANI_VERSION + "\n"; }

Options parse_options(const std::vector<std::string>& args) {
    if (args.empty()) return fail("no command given");
    Options options;
    const std::string& command = args[0];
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
        return fail("unknown command: " + command);

    bool all = false;
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            options.command = Command::Help;
            return options;
        } else if (arg == "--format") {
            if (!value(v)) return fail("--format needs tsv or json");
            if (v == "tsv")
                options.format = Format::Tsv;
            else if (v == "json")
                options.format = Format::Json;
            else
                return fail("--format must be tsv or json, not " + v);
        } else if (options.command == Command::Search && arg == "--service") {
            if (!value(v) || !parse_services(v, options.services))
                return fail("--service needs service numbers from 1 to " + std::to_string(kServiceCount) +
                            ", comma-separated");
        } else if (options.command == Command::Search && arg == "--all") {
            all = true;
        } else if (options.command == Command::Search && arg == "--site") {
            if (!value(v) || v.empty()) return fail("--site needs a host");
            if (v.find(';') != std::string::npos) return fail("--site takes one host without \";\"");
            options.sites.push_back(v);
        } else if (options.command == Command::Search && arg == "--pages") {
            if (!value(v) || !parse_int(v, options.pages) || options.pages < 0)
                return fail("--pages needs a whole number of 0 or more");
        } else if (options.command == Command::Check && arg == "--jobs") {
            if (!value(v) || !parse_int(v, options.jobs) || options.jobs < 1 || options.jobs > kMaxJobs)
                return fail("--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs));
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return fail("unknown option: " + arg);
        } else {
            positional.push_back(arg);
        }
    }

    if (options.command == Command::Search) {
        if (positional.size() != 1) return fail("search needs exactly one KEYWORD");
        options.keyword = positional[0];
        if (options.keyword.empty()) return fail("the keyword is empty");
        if (all && !options.services.empty()) return fail("--service and --all cannot be used together");
        if (all) {
            options.services.clear();
            for (const Service& service : kServices) options.services.push_back(service.number);
        } else if (options.services.empty() && options.sites.empty()) {
            options.services.push_back(1);
        }
    } else {
        if (positional.empty()) return fail("check needs at least one URL");
        options.urls = positional;
    }
    return options;
}

}  // namespace tolvani::cli
