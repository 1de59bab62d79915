// tolvani-cli search: the rows as they are found, progress and notices on standard error.
#include "app/cli/cli_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <mutex>
#include <ostream>
#include <thread>

#include "app/cli/cli_output.h"
#include "app/cli/cli_text.h"
#include "app/lifecycle.h"
#include "base/codepage.h"
#include "base/interruptible_lock.h"
#include "core/search_report.h"
#include "search/search_notice.h"
#include "search/search_worker.h"
#include "settings/service_table.h"

namespace tolvani::cli {

namespace {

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

std::string describe(const TargetReport& t) {
    const std::string name = gbk_to_utf8(t.host);  // a service's share host, or the site
    return fill(tr_n("%s: page %s, %s result so far", "%s: page %s, %s results so far",
                     static_cast<unsigned long>(t.rows)),
                {name, std::to_string(t.pages), std::to_string(t.rows)});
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
            words = tr("the search engine could not be reached");
            break;
        case PageProblem::Timeout:
            words = tr("the search engine did not answer in time");
            break;
        case PageProblem::Reset:
            words = tr("the connection broke off");
            break;
        case PageProblem::Http:
            words = fill(tr("the search engine answered HTTP %s"), {std::to_string(http_status)});
            break;
        case PageProblem::Unrecognised:
            words = tr("the search engine's pages were not result pages");
            break;
        case PageProblem::Verification:
            words = tr("the search engine asked for verification; try again later");
            break;
        case PageProblem::TooLarge:
            words = tr("the search engine's result page was larger than 16 MB");
            break;
        case PageProblem::None:
            words = tr("no result page arrived");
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
        if (t.verification_pages > 0) line += tr(" — the search engine answered with its verification page");
        if (t.timeouts > 0)
            line += fill(
                tr_n(" — %s page timed out", " — %s pages timed out", static_cast<unsigned long>(t.timeouts)),
                {std::to_string(t.timeouts)});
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
            err << fill(tr("notice: %s: the search engine asked for verification; try again later"),
                        {describe(t)})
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
                err << fill(tr("notice: %s of %s service(s) or site(s) failed"),
                            {std::to_string(outcome.failed_targets), std::to_string(outcome.targets)})
                    << std::endl;
            return 0;
        case SearchEnd::Nothing:
            return 1;
        case SearchEnd::Failed:
            err << fill(tr("search failed: %s"), {problem_words(outcome.problem, outcome.http_status)})
                << std::endl;
            return kSearchFailedStatus;
    }
    return 1;
}

}  // namespace tolvani::cli
