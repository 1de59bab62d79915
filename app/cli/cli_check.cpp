// tolvani-cli check: each link's mark, in the order given, as the window's check sets it.
#include <optional>
#include <ostream>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_text.h"
#include "app/lifecycle.h"
#include "base/codepage.h"
#include "linkcheck/link_state.h"
#include "linkcheck/parallel_checks.h"

namespace tolvani::cli {

namespace {

// Writes one verdict as a line. JSON gives an object with url, state, reason and HTTP status;
// otherwise state, url and reason are tab-separated, with breaks inside the url blanked. Each line
// is flushed so it shows as soon as its check ends.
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

}  // namespace

int run_check(const Options& options, std::ostream& out, std::ostream& err) {
    const std::size_t total = options.urls.size();
    // tr_n picks the singular or plural message by total.
    err << fill(tr_n("checking %s link", "checking %s links", total), {std::to_string(total)}) << std::endl;
    int exist = 0, gone = 0, unknown = 0;
    std::size_t checked = 0;
    ThreadGroup threads;  // declared last: stopped and joined before what the checks use
    threads.start([&] {
        // The first link's page decides the code page of every page, as in the window, and
        // is judged as that link's page: no link is fetched twice.
        const Text first = options.urls.empty() ? Text() : utf8_to_gbk(options.urls[0]);
        const std::optional<FetchedLink> probed = fetch_link(first);
        // If the first link yields no page, nothing is checked. checked stays 0, so the summary
        // counts every link as not checked and the exit status is 3.
        if (!probed) return;
        const DeclaredEncoding declared = declared_encoding(probed->body);
        if (declared == DeclaredEncoding::Neither)
            err << tr("notice: something seems to be wrong (the first link's page names no code page)")
                << std::endl;
        // Only a page declaring UTF-8 makes every page read as UTF-8; a page naming GBK, or
        // neither, means GBK.
        const PageEncoding encoding =
            declared == DeclaredEncoding::Utf8 ? PageEncoding::Utf8 : PageEncoding::Gbk;
        run_parallel_checks(
            [&threads](std::function<void()> routine) { return threads.start(std::move(routine)); },
            options.urls, options.jobs, VerdictOrder::InputOrder,
            [&](const std::string& url) {
                // Any URL equal to the first, repeats of it included, is judged from the page
                // already fetched and is not fetched again.
                return url == options.urls[0] ? judge_link(*probed, encoding)
                                              : link_state(utf8_to_gbk(url), encoding);
            },
            [&](std::size_t index, const LinkVerdict& verdict) {
                print_verdict(out, options.format, options.urls[index], verdict);
                exist += verdict.state == LinkState::Exists ? 1 : 0;
                gone += verdict.state == LinkState::Gone ? 1 : 0;
                unknown += verdict.state == LinkState::Unknown ? 1 : 0;
                ++checked;
            });
    });
    wait_for_threads(threads);
    shut_down(threads);
    // After a stop the summary is left out. Links never reached are counted with those that could
    // not be checked: 10 links, 6 checked and 1 of them unknown, give 1 + 10 - 6 = 5.
    if (!stop_was_requested())
        err << fill(tr("check done: %s exist, %s gone, %s could not be checked"),
                    {std::to_string(exist), std::to_string(gone), std::to_string(unknown + total - checked)})
            << std::endl;
    // A gone link outweighs the rest and gives 1 even when others are unknown. 3 needs no gone
    // link and at least one link without a verdict.
    if (gone > 0) return 1;
    return unknown > 0 || checked < total ? 3 : 0;
}

}  // namespace tolvani::cli
