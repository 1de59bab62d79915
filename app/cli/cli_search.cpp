// tolvani-cli search: each link found once the search ends, progress and notices on
// standard error as it goes.
#include "app/cli/cli_commands.h"

#include <iostream>
#include <mutex>
#include <ostream>
#include <vector>

#include "app/cli/cli_output.h"
#include "app/cli/cli_text.h"
#include "app/lifecycle.h"
#include "base/codepage.h"
#include "base/interruptible_lock.h"
#include "core/search_report.h"
#include "results/finds.h"
#include "results/row_formats.h"
#include "results/shared_row.h"
#include "search/search_notice.h"
#include "search/search_worker.h"
#include "settings/service_table.h"

namespace tolvani::cli {

namespace {

// Appends the row's line to out.
void format_result(std::string& out, Format format, const ResultRow& row) {
    switch (format) {
        case Format::Json:
            append_json_row(out, row);
            return;
        case Format::Csv:
            append_csv_row(out, row);
            return;
        case Format::Tsv:
            break;
    }
    append_tsv_field(out, row.number);
    out += '\t';
    out += tsv_field(display_title(row));
    out += '\t';
    append_tsv_field(out, row.link);
    out += '\t';
    append_tsv_field(out, row.code);
    out += '\t';
    append_tsv_field(out, row.sources);
    out += '\t';
    append_tsv_field(out, row.times);
    out += '\n';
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

// The command line's side of a search: a fixed keyword and page count, and the rows kept
// until the search ends, since a link found again on a later page or service adds to its
// row. They are printed once, each link on one line with its final counts.
class PrintingSearch final : public SearchInputs, public ResultReceiver {
  public:
    PrintingSearch(const Options& options, std::ostream& out)
        : keyword_(utf8_to_gbk(options.keyword)), pages_(options.pages), format_(options.format), out_(out) {}

    Text keyword() const override { return keyword_; }
    int page_count() const override { return pages_; }
    void receive(ResultRow result) override {
        SharedRow packed(result);  // one block of its texts: kept compact until the end
        std::lock_guard lock(mutex_);
        rows_.push_back(std::move(packed));
    }
    void found_again(int number, const Find& find) override {
        std::lock_guard lock(mutex_);
        // Numbered from 1 in the order received.
        if (number < 1 || number > static_cast<int>(rows_.size())) return;
        SharedRow& row = rows_[static_cast<std::size_t>(number) - 1];
        row = with_find(row, find);
    }
    // Writes every row received so far, once, in pieces of about 64 KB.
    void flush() {
        std::lock_guard lock(mutex_);
        std::string text;
        const auto write = [&] {
            out_.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        };
        if (format_ == Format::Csv && !rows_.empty()) text = std::string(kUtf8Bom) + csv_header();
        for (SharedRow& row : rows_) {
            format_result(text, format_, row.unpack());
            row = SharedRow();  // printed: its texts are no longer needed
            if (text.size() >= kPieceBytes) write();
        }
        write();
        rows_.clear();
        out_.flush();
    }

  private:
    static constexpr std::size_t kPieceBytes = 64 * 1024;

    const Text keyword_;
    const int pages_;
    const Format format_;
    std::ostream& out_;
    mutable std::mutex mutex_;
    std::vector<SharedRow> rows_;
};

}  // namespace

int run_search(const Options& options, std::ostream& out, std::ostream& err) {
    // The code-page tables the first page needs are built while the workers start and the
    // first page travels (with an ASCII keyword; any other waits for them to convert). Without
    // a thread for it, or when the build fails there, they are built at their first use.
    ThreadGroup tables_ahead;
    tables_ahead.start(prepare_code_page_tables);
    PrintingSearch printing(options, out);
    InterruptibleLock search_lock;
    InterruptibleLock row_lock;
    ResultCounter counter;
    SearchReport report([&err](const TargetReport& t) {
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
    wait_for_threads(threads);
    shut_down(threads);
    printing.flush();  // what was found, also when a stop cut the search short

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
