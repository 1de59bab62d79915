#pragma once
// Start-up and shut-down of the program's logic, shared by the window and the command line.

namespace tolvani {

struct App;

// The main window's created event: load the extra sites, fill the service table, take
// the cookies kept from earlier runs.
void on_main_window_created(App& app);

// The main window's will-be-destroyed event: from here on no background thread touches
// the window; every search worker, extra-site worker and link check is asked to stop and
// joined. Each of their waits honours the stop, so this returns promptly. Then the
// persistent cookies are kept for the next run.
void on_main_window_destroyed(App& app);

}  // namespace tolvani
