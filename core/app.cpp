/*
 * Defines App's constructor and per-service accessors, which index their arrays by service number
 * and return ControlId::Count or an empty ThreadHandle for a number is_service_number rejects.
 */
#include "core/app.h"

#include "window/main_window_layout.h"

namespace tolvani {

App::App(DesktopServices* desktop) : ui_(desktop) {
    apply_initial_control_state(ui_);
    // Every box reads Count until fill_service_table runs, so service_box answers "no box" before
    // the window is built.
    service_boxes_.fill(ControlId::Count);
}

ControlId App::service_box(int number) const {
    return is_service_number(number) ? service_boxes_[static_cast<std::size_t>(number)] : ControlId::Count;
}

void App::fill_service_table() { tolvani::fill_service_table(service_boxes_); }

ThreadHandle App::worker_thread(int number) const {
    return is_service_number(number) ? worker_threads_[static_cast<std::size_t>(number)] : ThreadHandle{};
}

void App::record_worker_thread(int number, ThreadHandle thread) {
    if (is_service_number(number)) worker_threads_[static_cast<std::size_t>(number)] = std::move(thread);
}

void update_stop_button(App& app) { app.ui().set_disabled(ControlId::StopButton, !app.jobs().any_active()); }

}  // namespace tolvani
