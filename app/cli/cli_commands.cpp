#include "app/cli/cli_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <mutex>
#include <ostream>
#include <thread>

#include "app/lifecycle.h"
#include "base/codepage.h"
#include "base/interruptible_lock.h"
#include "core/search_report.h"
#include "linkcheck/link_state.h"
#include "linkcheck/parallel_checks.h"
#include "search/search_notice.h"
#include "search/search_worker.h"
#include "settings/service_table.h"

namespace tolvani::cli {

namespace {

std::atomic<bool> g_stop{false};

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Tabs and line breaks inside a field would break the columns: out from start on gets
// blanks in their place.
void blank_column_breaks(std::string& out, std::size_t start) {
    for (std::size_t k = start; k < out.size(); ++k)
        if (out[k] == '\t' || out[k] == '\n' || out[k] == '\r') out[k] = ' ';
}

std::string tsv_field(std::string_view text) {
    std::string out(text);
    blank_column_breaks(out, 0);
    return out;
}

// tsv_field(gbk_to_utf8(text)) appended to out without the copies.
void append_tsv_field(std::string& out, std::string_view gbk_text) {
    const std::size_t start = out.size();
    append_gbk_as_utf8(out, gbk_text);
    blank_column_breaks(out, start);
}

// Appends the row's line to out.
void format_result(std::string& out, Format format, const ResultRow& row) {
    if (format == Format::Json) {
        const std::string number = gbk_to_utf8(row.number);
        out += "{\"number\":";
        out += number.empty() ? "null" : number;
        out += ",\"title\":" + json_string(gbk_to_utf8(row.title)) +
               ",\"link\":" + json_string(gbk_to_utf8(row.link)) + "}\n";
    } else {
        append_tsv_field(out, row.number);
        out += '\t';
        append_tsv_field(out, row.title);
        out += '\t';
        append_tsv_field(out, row.link);
        out += '\n';
    }
}

void print_verdict(std::ostream& out, Format format, const std::string& url, const LinkVerdict& verdict) {
    const std::string_view state = link_state_text(verdict.state);
    const std::string reason = reason_code(verdict);
    if (format == Format::Json)
        out << "{\"url\":" << json_string(url) << ",\"state\":" << json_string(state)
            << ",\"reason\":" << json_string(reason) << ",\"status\":" << verdict.http_status << "}\n";
    else
        out << state << '\t' << tsv_field(url) << '\t' << reason << '\n';
    out.flush();
}

// Waits until the threads end on their own or a stop is asked for (Ctrl+C).
// Returns as soon as the threads end; Ctrl+C only sets a flag (a signal handler may not
// wake a condition variable), so the flag is looked at every 20 ms meanwhile, and
// every_tick runs then.
void wait_for_threads(ThreadGroup& threads, const std::function<void()>& every_tick = {}) {
    while (!g_stop.load() && !threads.wait_all_for(std::chrono::milliseconds(20))) {
        if (every_tick) every_tick();
    }
}

std::string describe(const TargetReport& t) {
    const std::string name = gbk_to_utf8(t.host);  // a service's share host, or the site
    return name + ": page " + std::to_string(t.pages) + ", " + std::to_string(t.rows) + " results so far";
}

std::string_view end_code(SearchEnd end) {
    switch (end) {
        case SearchEnd::Found:
            return "found";
        case SearchEnd::Nothing:
            return "nothing";
        case SearchEnd::Failed:
            break;
    }
    return "failed";
}

// The last line of a JSON search: how it ended, and what each service or site met.
std::string summary_json(const SearchOutcome& outcome, const std::vector<TargetReport>& targets) {
    std::string out = "{\"summary\":{\"outcome\":" + json_string(end_code(outcome.end)) +
                      ",\"results\":" + std::to_string(outcome.rows) +
                      ",\"failed\":" + std::to_string(outcome.failed_targets);
    if (outcome.end == SearchEnd::Failed)
        out += ",\"reason\":" + json_string(problem_code(outcome.problem, outcome.http_status));
    out += ",\"targets\":[";
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const TargetReport& t = targets[i];
        if (i > 0) out += ",";
        out += "{\"index\":" + std::to_string(t.index) + ",\"host\":" + json_string(gbk_to_utf8(t.host)) +
               ",\"pages\":" + std::to_string(t.pages) + ",\"results\":" + std::to_string(t.rows) +
               ",\"failed_pages\":" + std::to_string(t.failed_pages) +
               ",\"reason\":" + json_string(problem_code(t.first_problem, t.first_http_status)) + "}";
    }
    return out + "]}}\n";
}

// Why a search failed, in words for standard error, with the reason code.
std::string problem_words(PageProblem problem, int http_status) {
    std::string words;
    switch (problem) {
        case PageProblem::Connect:
            words = "the search engine could not be reached";
            break;
        case PageProblem::Timeout:
            words = "the search engine did not answer in time";
            break;
        case PageProblem::Reset:
            words = "the connection broke off";
            break;
        case PageProblem::Http:
            words = "the search engine answered HTTP " + std::to_string(http_status);
            break;
        case PageProblem::Unrecognised:
            words = "the search engine's pages were not result pages";
            break;
        case PageProblem::Verification:
            words = "the search engine asked for verification; try again later";
            break;
        case PageProblem::None:
            words = "no result page arrived";
            break;
    }
    return words + " (" + problem_code(problem, http_status) + ")";
}

// Whether what goes to out and to err ends up in one place (a terminal, or one file for
// both), so that the order of rows and progress lines shows.
bool rows_meet_progress(const std::ostream& out, const std::ostream& err) {
    if (&out == &err) return true;
    if (&out != &std::cout) return false;
    if (isatty(STDOUT_FILENO)) return true;
    struct stat rows {};
    struct stat progress {};
    return &err == &std::cerr && fstat(STDOUT_FILENO, &rows) == 0 && fstat(STDERR_FILENO, &progress) == 0 &&
           rows.st_dev == progress.st_dev && rows.st_ino == progress.st_ino;
}

// The command line's side of a search: a fixed keyword and page count; the results of a
// page are printed together once the page is read (one write a page, not one a row) and
// none is kept after that. Where rows and progress lines meet, a page's rows come before
// its progress line; where they go apart (rows into a pipe or file), rows are written in
// batches of whole lines, once a page ends or at the latest at the first tick after they
// have waited kBatchDelay.
class PrintingSearch final : public SearchInputs, public ResultReceiver {
  public:
    PrintingSearch(const Options& options, std::ostream& out, bool page_by_page)
        : keyword_(utf8_to_gbk(options.keyword)),
          pages_(options.pages),
          format_(options.format),
          out_(out),
          page_by_page_(page_by_page) {}

    Text keyword() const override { return keyword_; }
    int page_count() const override { return pages_; }
    void receive(ResultRow result) override {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) first_waiting_ = Clock::now();
        format_result(pending_, format_, result);
        ++printed_;
    }
    // Called as each page ends, before its progress line.
    void page_read() {
        std::lock_guard lock(mutex_);
        if (page_by_page_ || pending_.size() >= kBatchBytes || waited_long_locked()) write_locked();
    }
    // Called now and then while the search runs: rows do not wait for a slow next page.
    void write_waiting_rows() {
        std::lock_guard lock(mutex_);
        if (waited_long_locked()) write_locked();
    }
    // Writes every row received so far.
    void flush() {
        std::lock_guard lock(mutex_);
        write_locked();
    }

    int printed() const {
        std::lock_guard lock(mutex_);
        return printed_;
    }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kBatchBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds kBatchDelay{50};

    bool waited_long_locked() const {
        return !pending_.empty() && Clock::now() - first_waiting_ >= kBatchDelay;
    }

    void write_locked() {
        if (pending_.empty()) return;
        out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
        out_.flush();
        pending_.clear();
    }

    const Text keyword_;
    const int pages_;
    const Format format_;
    std::ostream& out_;
    const bool page_by_page_;
    mutable std::mutex mutex_;
    std::string pending_;                // rows not written yet, whole lines
    Clock::time_point first_waiting_{};  // when the first of them was received
    int printed_ = 0;
};

}  // namespace

void request_stop() { g_stop.store(true); }

bool stop_was_requested() { return g_stop.load(); }

int run_search(const Options& options, std::ostream& out, std::ostream& err) {
    // The code-page tables the first page needs are built while the workers start and the
    // first page travels (with an ASCII keyword; any other waits for them to convert). Without
    // a thread for it, or when the build fails there, they are built at their first use.
    ThreadGroup tables_ahead;
    tables_ahead.start(prepare_code_page_tables);
    PrintingSearch printing(options, out, rows_meet_progress(out, err));
    InterruptibleLock search_lock;
    InterruptibleLock row_lock;
    ResultCounter counter;
    SearchReport report([&err, &printing](const TargetReport& t) {
        printing.page_read();
        std::string line = describe(t);
        if (t.verification_pages > 0) line += " — the search engine answered with its verification page";
        if (t.timeouts > 0) line += " — " + std::to_string(t.timeouts) + " page(s) timed out";
        err << line << std::endl;
    });
    const SearchContext context{search_lock, row_lock, counter, report, printing, printing};

    // Services in number order, then the sites; the workers take the lock in that order.
    ThreadGroup threads;  // declared last: stopped and joined before what the workers use
    const auto start = [&](SearchTarget target) {
        start_in_turn(threads, search_lock,
                      [&context, target = std::move(target)] { search_worker(context, target); });
    };
    for (int index : options.services) start(service_target(index));
    // The sites take the numbers an extra site of the window would (24 and up).
    for (std::size_t j = 0; j < options.sites.size(); ++j)
        start(extra_site_target(static_cast<int>(j) + 1, utf8_to_gbk(options.sites[j])));
    wait_for_threads(threads, [&printing] { printing.write_waiting_rows(); });
    shut_down(threads);
    printing.flush();  // the rows not written yet, a page's that a stop cut short included

    for (const TargetReport& t : report.targets()) {
        if (t.verification_pages > 0)
            err << "notice: " << describe(t) << ": the search engine asked for verification; try again later"
                << std::endl;
    }
    if (stop_was_requested()) return 1;  // the caller reports the interruption
    const SearchOutcome outcome = report.outcome();
    if (options.format == Format::Json) {
        out << summary_json(outcome, report.targets());
        out.flush();
    }
    switch (outcome.end) {
        case SearchEnd::Found:
            if (outcome.failed_targets > 0)
                err << "notice: " << outcome.failed_targets << " of " << outcome.targets
                    << " service(s) or site(s) failed" << std::endl;
            return 0;
        case SearchEnd::Nothing:
            return 1;
        case SearchEnd::Failed:
            err << "search failed: " << problem_words(outcome.problem, outcome.http_status) << std::endl;
            return kSearchFailedStatus;
    }
    return 1;
}

int run_check(const Options& options, std::ostream& out, std::ostream& err) {
    err << "checking " << options.urls.size() << " link(s)" << std::endl;
    int gone = 0, unknown = 0;
    std::size_t checked = 0;
    ThreadGroup threads;  // declared last: stopped and joined before what the checks use
    threads.start([&] {
        // The first link's page decides the code page of every page, as in the window, and
        // is judged as that link's page: no link is fetched twice.
        const Text first = options.urls.empty() ? Text() : utf8_to_gbk(options.urls[0]);
        const std::optional<FetchedLink> probed = fetch_link(first);
        if (!probed) return;
        const DeclaredEncoding declared = declared_encoding(probed->body);
        if (declared == DeclaredEncoding::Neither) err << "提醒 貌似有点问题了" << std::endl;
        const PageEncoding encoding =
            declared == DeclaredEncoding::Utf8 ? PageEncoding::Utf8 : PageEncoding::Gbk;
        run_parallel_checks(
            [&threads](std::function<void()> routine) { return threads.start(std::move(routine)); },
            options.urls, options.jobs, VerdictOrder::InputOrder,
            [&](const std::string& url) {
                return url == options.urls[0] ? judge_link(*probed, encoding)
                                              : link_state(utf8_to_gbk(url), encoding);
            },
            [&](std::size_t index, const LinkVerdict& verdict) {
                print_verdict(out, options.format, options.urls[index], verdict);
                gone += verdict.state == LinkState::Gone ? 1 : 0;
                unknown += verdict.state == LinkState::Unknown ? 1 : 0;
                ++checked;
            });
    });
    wait_for_threads(threads);
    shut_down(threads);
    if (gone > 0) return 1;
    return unknown > 0 || checked < options.urls.size() ? 3 : 0;
}

}  // namespace tolvani::cli
