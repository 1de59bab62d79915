#include "app/cli/cli_commands.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <thread>

#include "app/app_state.h"
#include "app/cli/console_desktop.h"
#include "linkcheck/link_check.h"
#include "runtime/codepage.h"
#include "search/search_command.h"
#include "search/service_table.h"
#include "web/cookie_file.h"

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

// Tabs and line breaks inside a field would break the columns.
std::string tsv_field(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

void print_result(std::ostream& out, Format format, const ResultRow& row) {
    const std::string number = utf8(row[0]), title = utf8(row[1]), link = utf8(row[2]);
    if (format == Format::Json)
        out << "{\"number\":" << (number.empty() ? "null" : number) << ",\"title\":" << json_string(title)
            << ",\"link\":" << json_string(link) << "}\n";
    else
        out << tsv_field(number) << '\t' << tsv_field(title) << '\t' << tsv_field(link) << '\n';
    out.flush();
}

// Runs the threads the window would run, until they end or a stop is asked for.
void wait_for_threads(App& app) {
    while (app.threads.running_count() > 0) {
        if (g_stop.load()) {
            app.threads.stop_and_join();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string describe(const TargetReport& t) {
    const std::string name =
        t.index >= 1 && t.index <= kServiceCount ? std::string(service_host(t.index)) : utf8(t.host);
    std::string line =
        name + ": page " + std::to_string(t.pages) + ", " + std::to_string(t.rows) + " results so far";
    return line;
}

}  // namespace

void request_stop() { g_stop.store(true); }

int run_search(const Options& options, std::ostream& out, std::ostream& err) {
    load_cookie_file(cookie_file_path());
    ConsoleDesktop desktop;
    App app(&desktop);
    fill_service_table(app);
    app.ui.set_text(ControlId::编辑框1, gbk(options.keyword));
    app.ui.set_text(ControlId::编辑框3, to_text(options.pages));
    for (int index : options.services) app.ui.set_checked(service_check_box(index), true);
    if (!options.sites.empty()) {
        Text sites;
        for (const auto& site : options.sites) sites += (sites.empty() ? "" : ";") + gbk(site);
        app.OtherSites = sites;
        app.ui.set_checked(ControlId::选择框1, true);
    }

    // Rows are printed as soon as they are complete: the count label changes after a
    // row's last cell is written.
    std::mutex print_mutex;
    int printed = 0;
    auto print_ready_rows = [&] {
        std::lock_guard lock(print_mutex);
        const int rows = app.ui.row_count(ControlId::超级列表框1);
        for (; printed < rows; ++printed) {
            ResultRow row;
            for (int c = 0; c < kResultColumns; ++c)
                row[c] = app.ui.cell_text(ControlId::超级列表框1, printed, c);
            print_result(out, options.format, row);
        }
    };
    app.ui.set_change_listener([&] {
        const ControlChanges changes = app.ui.take_changes();
        for (ControlId id : changes.properties)
            if (id == ControlId::标签2) print_ready_rows();
    });
    app.report.on_page = [&err](const TargetReport& t) {
        std::string line = describe(t);
        if (t.verification_pages > 0) line += " — the search engine answered with its verification page";
        if (t.timeouts > 0) line += " — " + std::to_string(t.timeouts) + " page(s) timed out";
        err << line << std::endl;
    };

    start_search(app);
    wait_for_threads(app);
    app.ui.set_change_listener(nullptr);
    print_ready_rows();

    for (const TargetReport& t : app.report.targets()) {
        if (t.verification_pages > 0)
            err << "notice: " << describe(t) << ": the search engine asked for verification; try again later"
                << std::endl;
    }
    save_cookie_file(cookie_file_path());
    return printed > 0 ? 0 : 1;
}

int run_check(const Options& options, std::ostream& out, std::ostream& err) {
    ConsoleDesktop desktop;
    App app(&desktop);
    for (const auto& url : options.urls) {
        const int row = app.ui.insert_row(ControlId::超级列表框1);
        app.ui.set_cell_text(ControlId::超级列表框1, row, 0, to_text(row + 1));
        app.ui.set_cell_text(ControlId::超级列表框1, row, 2, gbk(url));
    }
    err << "checking " << options.urls.size() << " link(s)" << std::endl;
    app.threads.start([&app] { check_all_links_now(app); });
    wait_for_threads(app);

    bool all_alive = true;
    for (std::size_t i = 0; i < options.urls.size(); ++i) {
        const Text state = app.ui.cell_text(ControlId::超级列表框1, static_cast<int>(i), 3);
        all_alive = all_alive && state == "1";
        if (options.format == Format::Json)
            out << "{\"url\":" << json_string(options.urls[i]) << ",\"state\":" << json_string(state)
                << "}\n";
        else
            out << state << '\t' << tsv_field(options.urls[i]) << '\n';
    }
    out.flush();
    return all_alive ? 0 : 1;
}

}  // namespace tolvani::cli
