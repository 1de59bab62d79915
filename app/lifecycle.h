#pragma once
// Start-up and shut-down, shared by the window and the command line.

#include "base/threads.h"
#include "core/app.h"
#include "web/cookie_file.h"

namespace tolvani {

// The process begins: freed memory is kept for reuse, what killed runs left in the
// temporary folders is removed and this process's folder made, and the cookies kept from
// earlier runs are taken in. Returns how taking the cookies went, for the user to be told.
CookieFileLoad start_up();

// The process ends: every background thread is asked to stop and joined (each of their
// waits honours the stop, so this returns promptly), the page exchanges are stopped and
// their threads joined (one still blocked in the network after a short grace is left to
// end on its own), then the persistent cookies are kept for the next run and this process's
// temporary folder is removed.
void shut_down(ThreadGroup& threads);

// How shut_down() went at keeping the cookies: a failure the program is to report.
FileStatus cookie_file_kept();

// The main window's created event: the extra sites are loaded and the service table filled;
// an extra-sites or cookie file that was not taken is said on the notice line.
void on_main_window_created(App& app);

// The main window's will-be-destroyed event: from here on no background thread touches
// the window; then shut_down().
void on_main_window_destroyed(App& app);

// The stop control (and Esc in the keyword box): stops the running search, which says how
// far it got, and every link check; rows already listed and marks already set stay.
void stop_all_work(App& app);

}  // namespace tolvani
