#include "app/qt/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/about_page.h"
#include "app/lifecycle.h"
#include "app/qt/search_icon.h"
#include "app/qt/typed_digits_filter.h"
#include "app/qt/window_memory.h"
#include "base/codepage.h"
#include "base/log.h"
#include "commands/export.h"
#include "commands/export_as.h"
#include "commands/other_sites.h"
#include "commands/qt/other_sites_window.h"
#include "commands/result_commands.h"
#include "core/app.h"
#include "linkcheck/link_check.h"
#include "search/search_command.h"
#include "window/main_window_layout.h"
#include "window/qt/fixed_window.h"
#include "window/qt/qt_desktop_services.h"
#include "window/qt/result_list_model.h"
#include "window/qt/result_list_view.h"
#include "window/result_lists.h"

namespace tolvani {

namespace {

constexpr QSize kDefaultClient(kMainWindowClientWidth, kMainWindowClientHeight);
constexpr int kTitleColumn = static_cast<int>(ResultColumn::Title);
constexpr ControlId kLists[2] = {ControlId::FullResultList, ControlId::FilteredResultList};

// How much of a list's growth beyond its default width goes to its title column. At the
// default size the columns of the found links (提取码, 来源, 次数) stand beyond the right
// edge: a wider list first brings them into view, then widens the title.
int title_growth(const QWidget* list, int list_width) {
    int columns = 0;
    for (const int width : ResultListModel::kColumnWidths) columns += width;
    const int frame_and_bar = 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                              list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int default_width = find_layout(ControlId::FullResultList)->width;
    const int beyond_view = std::max(0, columns + frame_and_bar - default_width);
    return std::max(0, list_width - default_width - beyond_view);
}

QWidget* make_control(const ControlLayout& c, QWidget* parent) {
    if (c.id == ControlId::StopButton) {
        auto* button = new QToolButton(parent);
        button->setIcon(stop_icon());
        button->setIconSize(QSize(10, 10));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setToolTip(QString::fromUtf8("停止 (Esc)"));
        button->setAccessibleName(QString::fromUtf8("停止"));
        return button;
    }
    const QString caption = QString::fromUtf8(c.caption.data(), static_cast<qsizetype>(c.caption.size()));
    switch (c.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(caption, parent);
            edit->setMaxLength(std::numeric_limits<int>::max());  // no limit beyond memory
            return edit;
        }
        case ControlKind::Button:
            return new QPushButton(caption, parent);
        case ControlKind::GroupBox:
            return new QGroupBox(caption, parent);
        case ControlKind::CheckBox:
            return new QCheckBox(caption, parent);
        case ControlKind::PictureButton: {
            auto* button = new QToolButton(parent);
            button->setAutoRaise(true);
            button->setIcon(magnifying_glass_icon());
            button->setIconSize(QSize(16, 14));
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            return button;
        }
        case ControlKind::ResultList:
            return new ResultListView(parent);
    }
    return nullptr;
}

}  // namespace

MainWindow::MainWindow(App& app, QtDesktopServices& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      app_(app),
      desktop_(desktop),
      mirror_(app.ui()),
      list_width_(find_layout(ControlId::FullResultList)->width) {
    setWindowTitle(
        QString::fromUtf8(kMainWindowTitle.data(), static_cast<qsizetype>(kMainWindowTitle.size())));
    set_default_client_size(this, kDefaultClient);
    app_.ui().set_desktop(&desktop_);

    build_controls();
    build_menu();
    desktop_.set_window_factory(WindowId::OtherSites, [this] {
        return std::unique_ptr<QDialog>(
            std::make_unique<OtherSitesWindow>(app_.ui(), app_.other_sites(), mirror_, this));
    });
    bind_events();

    on_main_window_created(app_);
    mirror_.sync_now();
}

MainWindow::~MainWindow() { shut_down(); }

QWidget* MainWindow::control(ControlId id) const {
    const int i = static_cast<int>(id);
    return i >= 0 && i < kControlCount ? controls_[i] : nullptr;
}

void MainWindow::build_controls() {
    // Parents come first in the table, so a child's parent widget always exists.
    for (const ControlLayout& c : main_window_layout()) {
        QWidget* parent = c.parent == ControlId::Count ? this : control(c.parent);
        if (!parent) parent = this;
        QWidget* w = make_control(c, parent);
        if (!w) continue;
        w->setGeometry(c.left, c.top, c.width, c.height);
        controls_[static_cast<int>(c.id)] = w;
    }

    auto* pages = static_cast<QLineEdit*>(control(ControlId::PageCountBox));
    pages->setAlignment(Qt::AlignCenter);
    pages->installEventFilter(new TypedDigitsFilter(pages));

    for (const ControlLayout& c : main_window_layout()) mirror_.bind(c.id, control(c.id));
    set_reading_tab_order();
}

void MainWindow::set_reading_tab_order() {
    // Tab walks the controls as they are read: row by row, left to right. Controls of one
    // row stand a pixel or two apart in height, so rows are bands 17 pixels high.
    struct Stop {
        QWidget* widget;
        int row;
        int x;
    };
    std::vector<Stop> stops;
    for (const ControlLayout& c : main_window_layout()) {
        QWidget* w = control(c.id);
        if (!w || !(w->focusPolicy() & Qt::TabFocus)) continue;
        const QPoint at = w->mapTo(this, QPoint(0, 0));
        stops.push_back({w, (at.y() + 8) / 17, at.x()});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.row != b.row ? a.row < b.row : a.x < b.x; });
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1].widget, stops[i].widget);
}

void MainWindow::build_menu() {
    menu_ = new QMenu(this);
    const std::pair<const char*, std::function<void()>> items[] = {
        {"打开资源地址", [this] { open_current_link(app_.ui(), shown_list(app_.ui())); }},
        {"复制地址", [this] { copy_current_link(app_.ui()); }},
        {"复制标题", [this] { copy_current_title(app_.ui()); }},
        {"全部导出", [this] { export_results(app_.ui()); }},
        {"验证地址", [this] { check_current_link(app_); }},
        {"全部验证", [this] { check_all_links(app_); }},
        {"清理无效", [this] { remove_dead_links(app_); }},
    };
    // After the list's own commands: the ways to narrow it and to take it elsewhere.
    const std::pair<const char*, std::function<void()>> more[] = {
        {"只看此来源", [this] { show_only_current_source(app_.ui()); }},
        {"导出为…", [this] { export_as(app_.ui()); }},
    };
    const auto add = [this](const char* title, const std::function<void()>& run) {
        QAction* action = menu_->addAction(QString::fromUtf8(title));
        connect(action, &QAction::triggered, this, [this, run] { handle(run); });
    };
    for (const auto& [title, run] : items) add(title, run);
    menu_->addSeparator();
    for (const auto& [title, run] : more) add(title, run);
    desktop_.set_menu(menu_);
}

void MainWindow::bind_events() {
    auto clicked = [this](ControlId id, std::function<void()> run) {
        connect(static_cast<QAbstractButton*>(control(id)), &QAbstractButton::clicked, this,
                [this, run = std::move(run)] { handle(run); });
    };
    clicked(ControlId::SearchButton, [this] { start_search(app_); });
    clicked(ControlId::StopButton, [this] { stop_all_work(app_); });
    clicked(ControlId::AboutButton, [this] { show_about(app_.ui(), about_page_path()); });
    clicked(ControlId::AllServicesBox, [this] { select_all_services(app_); });
    clicked(ControlId::OtherSitesBox, [this] { open_other_sites_window(app_.ui()); });
    clicked(ControlId::FilterButton, [this] { filter_results(app_.ui()); });

    // Esc in the keyword box stops, as the stop button does.
    control(ControlId::KeywordBox)->installEventFilter(this);
    // returnPressed covers Enter on the main keyboard and on the keypad.
    connect(static_cast<QLineEdit*>(control(ControlId::KeywordBox)), &QLineEdit::returnPressed, this,
            [this] { handle([this] { start_search(app_); }); });
    connect(static_cast<QLineEdit*>(control(ControlId::FilterBox)), &QLineEdit::textChanged, this,
            [this] { handle([this] { show_full_list(app_.ui()); }); });
    // Enter in the filter box runs the filter, as its button does.
    connect(static_cast<QLineEdit*>(control(ControlId::FilterBox)), &QLineEdit::returnPressed, this,
            [this] { handle([this] { filter_results(app_.ui()); }); });

    for (ControlId list : {ControlId::FullResultList, ControlId::FilteredResultList}) {
        auto* view = static_cast<ResultListView*>(control(list));
        // A double click anywhere in the list, or Enter on it, opens its current row's link.
        connect(view, &ResultListView::double_clicked, this,
                [this, list] { handle([this, list] { open_current_link(app_.ui(), list); }); });
        connect(view, &ResultListView::enter_pressed, this,
                [this, list] { handle([this, list] { open_current_link(app_.ui(), list); }); });
        // The Menu key and Shift+F10 open the menu by the current row, not at the mouse.
        connect(view, &ResultListView::menu_key_pressed, this, [this](QPoint at) {
            if (menu_ && !shut_down_) menu_->popup(at);
        });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this] { handle([this] { show_result_menu(app_.ui()); }); });
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control(ControlId::KeywordBox) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        handle([this] { stop_all_work(app_); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::handle(const std::function<void()>& handler) {
    if (shut_down_) return;
    try {
        handler();
    } catch (...) {
        // A handler's failure must not unwind through the event loop.
        log_caught_exception("a window command");
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();  // closing is always allowed
    if (!memory_file_.isEmpty() && !shut_down_ && !write_window_memory(memory_file_, remembered()))
        std::fprintf(stderr, "tolvani: could not write %s\n", qPrintable(memory_file_));
    shut_down();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    lay_out_lists();
}

void MainWindow::lay_out_lists() {
    // The lists take whatever the window grows by beyond its default client area, and the
    // title column the extra width once every column is in view (title_growth); every other
    // control keeps its place in the layout table, so at the default size the window is
    // exactly as the table draws it.
    const QSize growth = (size() - kDefaultClient).expandedTo(QSize(0, 0));
    const ControlLayout& place = *find_layout(ControlId::FullResultList);
    const int width = place.width + growth.width();
    const QWidget* any_list = control(ControlId::FullResultList);
    const int widened = title_growth(any_list, width) - title_growth(any_list, list_width_);
    for (ControlId list : kLists) {
        auto* view = static_cast<ResultListView*>(control(list));
        view->setGeometry(place.left, place.top, width, place.height + growth.height());
        if (widened != 0)
            view->setColumnWidth(kTitleColumn,
                                 std::max(kMinColumnWidth, view->columnWidth(kTitleColumn) + widened));
    }
    list_width_ = width;
}

void MainWindow::remember_in(const QString& file) {
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
    const WindowMemory memory = read_window_memory(file, kDefaultClient, screens);
    restore(memory);
    memory_file_ = file;
    if (memory.unreadable) {
        // Said on the notice line, not in a box: the window is usable as it is.
        // A file that cannot be moved aside is not written over either: nothing is saved.
        const bool kept = keep_unreadable_aside(file);
        if (!kept) memory_file_.clear();
        app_.ui().set_text(ControlId::NoticeLabel,
                           utf8_to_gbk(kept ? "窗口设置无法读取，已用默认设置；原文件改名为 tolvani.ini.bak"
                                            : "窗口设置无法读取，已用默认设置，本次不保存"));
        mirror_.sync_now();
    }
}

void MainWindow::restore(const WindowMemory& memory) {
    // Column widths first, as at the default size: growing the window then widens the title.
    for (int i = 0; i < 2; ++i) {
        if (!memory.columns[i]) continue;
        auto* view = static_cast<ResultListView*>(control(kLists[i]));
        for (int c = 0; c < kResultColumnCount; ++c) {
            const int width = (*memory.columns[i])[c];
            view->setColumnWidth(c, c == kTitleColumn
                                        ? std::max(kMinColumnWidth, width + title_growth(view, list_width_))
                                        : width);
        }
    }
    // Through the store, which the mirror shows without a click: ticking 其他 by hand opens
    // the extra-sites window, taking it back must not.
    ControlServices& ui = app_.ui();
    for (int i = 0; i < kServiceCount; ++i) ui.set_checked(app_.service_box(i + 1), memory.services[i]);
    ui.set_checked(ControlId::OtherSitesBox, memory.other_sites);
    ui.set_checked(ControlId::AllServicesBox, memory.all_services);
    if (memory.pages) ui.set_text(ControlId::PageCountBox, std::to_string(*memory.pages));
    mirror_.sync_now();

    if (memory.place)
        setGeometry(QRect(*memory.place, memory.size));
    else
        resize(memory.size);
    lay_out_lists();
    if (memory.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

WindowMemory MainWindow::remembered() const {
    WindowMemory memory;
    const bool filling = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const QRect normal = filling && normalGeometry().isValid() ? normalGeometry() : geometry();
    memory.place = normal.topLeft();
    memory.size = normal.size();
    memory.maximized = isMaximized();
    for (int i = 0; i < 2; ++i) {
        const auto* view = static_cast<const ResultListView*>(control(kLists[i]));
        std::array<int, kResultColumnCount> widths{};
        for (int c = 0; c < kResultColumnCount; ++c) widths[c] = view->columnWidth(c);
        widths[kTitleColumn] -= title_growth(view, list_width_);
        for (int& width : widths) width = std::clamp(width, kMinColumnWidth, kMaxColumnWidth);
        memory.columns[i] = widths;
    }
    const ControlServices& ui = app_.ui();
    for (int i = 0; i < kServiceCount; ++i) memory.services[i] = ui.checked(app_.service_box(i + 1));
    memory.other_sites = ui.checked(ControlId::OtherSitesBox);
    memory.all_services = ui.checked(ControlId::AllServicesBox);
    bool number = false;
    const int pages = QString::fromStdString(ui.text(ControlId::PageCountBox)).trimmed().toInt(&number);
    if (number && pages >= 1 && pages <= kMaxPages) memory.pages = pages;
    return memory;
}

void MainWindow::shut_down() {
    if (shut_down_) return;
    shut_down_ = true;
    // Release every thread waiting on the GUI first, then stop and join them all.
    desktop_.close();
    desktop_.set_window_factory(WindowId::OtherSites, nullptr);
    mirror_.stop();
    on_main_window_destroyed(app_);
}

}  // namespace tolvani
