#include "app/qt/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "app/app_state.h"
#include "app/lifecycle.h"
#include "app/main_window_layout.h"
#include "app/qt/search_icon.h"
#include "app/qt/typed_digits_filter.h"
#include "linkcheck/link_check.h"
#include "results/export.h"
#include "results/other_sites.h"
#include "results/qt/other_sites_window.h"
#include "results/result_commands.h"
#include "runtime/qt/fixed_window.h"
#include "runtime/qt/qt_desktop_services.h"
#include "runtime/qt/result_list_view.h"
#include "search/search_command.h"

namespace tolvani {

namespace {

QWidget* make_control(const ControlLayout& c, QWidget* parent) {
    const QString caption = QString::fromUtf8(c.caption.data(), static_cast<qsizetype>(c.caption.size()));
    switch (c.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::Edit:
            return new QLineEdit(caption, parent);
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
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      app_(app),
      desktop_(desktop),
      mirror_(app.ui) {
    setWindowTitle(
        QString::fromUtf8(kMainWindowTitle.data(), static_cast<qsizetype>(kMainWindowTitle.size())));
    fix_outer_size(this, QSize(kMainWindowWidth, kMainWindowHeight));
    app_.ui.set_desktop(&desktop_);

    build_controls();
    build_menu();
    desktop_.set_window_factory(WindowId::其他网盘, [this] {
        return std::unique_ptr<QDialog>(std::make_unique<OtherSitesWindow>(app_, mirror_, this));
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

    auto* pages = static_cast<QLineEdit*>(control(ControlId::编辑框3));
    pages->setAlignment(Qt::AlignCenter);
    pages->installEventFilter(new TypedDigitsFilter(pages));

    for (const ControlLayout& c : main_window_layout()) mirror_.bind(c.id, control(c.id));
}

void MainWindow::build_menu() {
    menu_ = new QMenu(this);
    const std::pair<const char*, std::function<void()>> items[] = {
        {"打开资源地址", [this] { open_current_link(app_, shown_list(app_)); }},
        {"复制地址", [this] { copy_current_link(app_); }},
        {"复制标题", [this] { copy_current_title(app_); }},
        {"全部导出", [this] { export_results(app_); }},
        {"验证地址", [this] { check_current_link(app_); }},
        {"全部验证", [this] { check_all_links(app_); }},
        {"清理无效", [this] { remove_dead_links(app_); }},
    };
    for (const auto& [title, run] : items) {
        QAction* action = menu_->addAction(QString::fromUtf8(title));
        connect(action, &QAction::triggered, this, [this, run] { handle(run); });
    }
    desktop_.set_menu(menu_);
}

void MainWindow::bind_events() {
    auto clicked = [this](ControlId id, std::function<void()> run) {
        connect(static_cast<QAbstractButton*>(control(id)), &QAbstractButton::clicked, this,
                [this, run = std::move(run)] { handle(run); });
    };
    clicked(ControlId::按钮1, [this] { start_search(app_); });
    clicked(ControlId::按钮2, [this] { show_about(app_); });
    clicked(ControlId::选择框_全部, [this] { select_all_services(app_); });
    clicked(ControlId::选择框1, [this] { open_other_sites_window(app_); });
    clicked(ControlId::超级按钮1, [this] { filter_results(app_); });

    // returnPressed covers Enter on the main keyboard and on the keypad.
    connect(static_cast<QLineEdit*>(control(ControlId::编辑框1)), &QLineEdit::returnPressed, this,
            [this] { handle([this] { start_search(app_); }); });
    connect(static_cast<QLineEdit*>(control(ControlId::编辑框2)), &QLineEdit::textChanged, this,
            [this] { handle([this] { show_full_list(app_); }); });

    for (ControlId list : {ControlId::超级列表框1, ControlId::超级列表框2}) {
        auto* view = static_cast<ResultListView*>(control(list));
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this, list] { handle([this, list] { open_current_link(app_, list); }); });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this] { handle([this] { show_result_menu(app_); }); });
    }
}

void MainWindow::handle(const std::function<void()>& handler) {
    if (shut_down_) return;
    try {
        handler();
    } catch (...) {
        // A handler's failure must not unwind through the event loop.
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();  // closing is always allowed
    shut_down();
}

void MainWindow::shut_down() {
    if (shut_down_) return;
    shut_down_ = true;
    // Release every thread waiting on the GUI first, then stop and join them all.
    desktop_.close();
    desktop_.set_window_factory(WindowId::其他网盘, nullptr);
    mirror_.stop();
    on_main_window_destroyed(app_);
}

}  // namespace tolvani
