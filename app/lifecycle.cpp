#include "app/lifecycle.h"

#include <chrono>
#include <cstdio>

#include "base/codepage.h"
#include "base/memory_policy.h"
#include "base/temp_folder.h"
#include "commands/file_fault_text.h"
#include "search/search_command.h"
#include "settings/settings_file.h"
#include "web/cookie_file.h"
#include "web/exchange_threads.h"

namespace tolvani {

namespace {

// Part of the one second within which a closed program must be gone.
constexpr std::chrono::milliseconds kExchangeGrace{250};

// How taking the cookies went at start-up, for the window to say, and how keeping them
// went at the end. Set on the thread that starts and ends the program.
CookieFileLoad g_cookie_load;
FileStatus g_cookie_save;

// The notice line's words for a cookie file that was not taken whole (GBK); "" when it was.
Text cookie_file_notice(const CookieFileLoad& load) {
    std::string what;
    switch (load.status.fault) {
        case FileFault::None:
            return {};
        case FileFault::Damaged:
            what = "有无法识别的行，已略过";
            break;
        case FileFault::TooLarge:
            what = load.taken == 0 ? "超过 16 MB，本次未用"
                                   : "的 Cookie 太多，只用了前 " + std::to_string(load.taken) + " 个";
            break;
        default:
            what = "无法读取（" + file_fault_words(load.status) + "），本次未用";
            break;
    }
    return utf8_to_gbk("Cookie 文件 cookies.txt " + what + "；退出时原文件改名为 cookies.txt.bak");
}

}  // namespace

CookieFileLoad start_up() {
    keep_freed_memory_for_reuse();
    remove_leftover_temp_folders();
    private_temp_folder();
    g_cookie_load = load_cookie_file(cookie_file_path());
    return g_cookie_load;
}

void shut_down(ThreadGroup& threads) {
    threads.stop_and_join();
    // Exchanges their callers gave up on end within moments once stopped; one that stays
    // blocked in the network (a name server that never answers) is left behind rather than
    // keeping the process from ending.
    end_exchange_threads(kExchangeGrace);
    g_cookie_save = save_cookie_file(cookie_file_path());
    remove_private_temp_folder();
}

void on_main_window_created(App& app) {
    const OtherSitesFile sites = load_other_sites();
    app.set_other_sites(sites.sites);
    app.fill_service_table();
    // Said on the notice line, not in a box: the window opens at once and is usable.
    Text notice = other_sites_notice(sites);
    const Text cookies = cookie_file_notice(g_cookie_load);
    if (!notice.empty() && !cookies.empty()) notice += utf8_to_gbk("；");
    notice += cookies;
    if (!notice.empty()) app.ui().set_text(ControlId::NoticeLabel, notice);
}

FileStatus cookie_file_kept() { return g_cookie_save; }

void stop_all_work(App& app) {
    stop_search(app);
    app.jobs().stop_all();
    update_stop_button(app);
}

void on_main_window_destroyed(App& app) {
    app.ui().begin_closing();
    shut_down(app.threads());
    // The window is gone: standard error is the one place left to say it.
    if (!g_cookie_save)
        std::fprintf(stderr, "tolvani: could not keep the cookies in %s: %s\n", cookie_file_path().c_str(),
                     g_cookie_save.reason().c_str());
}

}  // namespace tolvani
