// The main window's layout: every control's kind, place and caption, the client area,
// the result lists' columns and menu, and the tab order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <limits>

#include "app/qt/app_font.h"
#include "tests/app/qt/main_window_fixture.h"
#include "tests/support/caption_fit.h"
#include "window/main_window_layout.h"
#include "window/qt/result_list_model.h"
#include "window/qt/result_list_view.h"

namespace tolvani {
namespace {

// The kinds of widget that has_kind tells apart; Picture is a tool button that carries an icon,
// not just any tool button.
enum Kind { Label, Edit, Button, Group, Check, Picture, List };

// The window as it must look, written out here on its own so that a wrong entry in the
// program's layout table shows up.
struct Expected {
    // Looked up through window_->control, so every id here must name a control the window really
    // has.
    ControlId id;
    Kind kind;
    // The geometry relative to the parent widget: the window, or the service group box when
    // in_group is set.
    QRect place;
    // Compared with caption_of only when not nullptr; an empty string demands an empty text.
    const char* caption;
    // Only the filtered list starts hidden, since both lists share one place.
    bool visible = true;
    // Only the 其他 box sits inside the group box; every other entry is a direct child of the
    // window.
    bool in_group = false;
};

// Places are in parent coordinates: the 其他 box at 451,125 lies in the group at 5,40, so the window
// sees it at 456,165, which the first test checks.
const Expected kControls[] = {
    {ControlId::KeywordLabel, Label, {12, 8, 84, 24}, "请输入关键字："},
    {ControlId::KeywordBox, Edit, {97, 7, 287, 24}, ""},
    {ControlId::SearchButton, Button, {400, 6, 72, 28}, "搜一搜"},
    {ControlId::AboutButton, Button, {489, 6, 71, 28}, "关于"},
    {ControlId::PageCountLabel, Label, {584, 8, 40, 24}, "页数"},
    {ControlId::PageCountBox, Edit, {624, 8, 32, 24}, "5"},
    {ControlId::ServiceGroup, Group, {5, 40, 675, 156}, ""},
    {ControlId::BaiduBox, Check, {36, 60, 72, 16}, "百度网盘"},
    {ControlId::HuaweiBox, Check, {152, 61, 72, 16}, "华为网盘"},
    {ControlId::XunleiBox, Check, {248, 61, 72, 16}, "迅雷快传"},
    {ControlId::XuanfengBox, Check, {352, 61, 64, 16}, "QQ旋风"},
    {ControlId::WeiyunBox, Check, {455, 61, 72, 16}, "微云网盘"},
    {ControlId::QianyiBox, Check, {567, 61, 72, 16}, "千易网盘"},
    {ControlId::ShandaBox, Check, {36, 94, 72, 16}, "盛大网盘"},
    {ControlId::IaskBox, Check, {152, 95, 72, 16}, "爱问共享"},
    {ControlId::CsdnBox, Check, {248, 95, 72, 16}, "CSDN"},
    {ControlId::KuaipanBox, Check, {352, 95, 80, 16}, "金山快盘"},
    {ControlId::QiannaoBox, Check, {455, 95, 72, 16}, "千脑网盘"},
    {ControlId::Box115, Check, {567, 128, 72, 16}, "115网盘"},
    {ControlId::ChengtongBox, Check, {567, 94, 72, 16}, "城通网盘"},
    {ControlId::VdiskBox, Check, {352, 165, 80, 16}, "vdisk威盘"},
    {ControlId::YimuheBox, Check, {36, 164, 80, 16}, "一木禾网盘"},
    {ControlId::Box163, Check, {248, 165, 72, 16}, "163网盘"},
    {ControlId::Box126, Check, {152, 165, 88, 16}, "126disk网盘"},
    {ControlId::NamiBox, Check, {152, 129, 72, 16}, "纳米盘"},
    {ControlId::Box400, Check, {36, 128, 88, 16}, "400disk网盘"},
    {ControlId::XunzaiBox, Check, {248, 129, 72, 16}, "迅载网盘"},
    {ControlId::GxpBox, Check, {352, 129, 72, 16}, "GXP网盘"},
    {ControlId::GooddiskBox, Check, {455, 129, 104, 16}, nullptr},  // the service's domain name
    {ControlId::OtherSitesBox, Check, {451, 125, 72, 16}, "其他", true, true},
    {ControlId::AllServicesBox, Check, {567, 165, 97, 16}, "【全部网盘】"},
    {ControlId::NoticeLabel, Label, {6, 197, 314, 24}, "   搜索出来的结果后，双击地址进入资源下载页面"},
    {ControlId::CountLabel, Label, {341, 200, 106, 16}, ""},
    {ControlId::FilterLabel, Label, {467, 200, 60, 16}, "结果搜索："},
    {ControlId::FilterBox, Edit, {531, 201, 128, 16}, ""},
    {ControlId::FilterButton, Picture, {659, 201, 20, 16}, ""},
    {ControlId::FullResultList, List, {5, 223, 673, 282}, ""},
    {ControlId::FilteredResultList, List, {5, 223, 673, 282}, "", false},
};

// Tries each widget type in turn and returns the first match. The lists fit none of them, so their
// "" captions compare against an empty string.
QString caption_of(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
    return {};
}

// Button asks for a QPushButton rather than any QAbstractButton, so a check box or the picture
// button cannot pass as a Button.
bool has_kind(QWidget* w, Kind kind) {
    switch (kind) {
        case Label:
            return qobject_cast<QLabel*>(w);
        case Edit:
            return qobject_cast<QLineEdit*>(w);
        case Button:
            return qobject_cast<QPushButton*>(w);
        case Group:
            return qobject_cast<QGroupBox*>(w);
        case Check:
            return qobject_cast<QCheckBox*>(w);
        case Picture:
            // The static_cast runs only after the qobject_cast before && has found a QToolButton.
            return qobject_cast<QToolButton*>(w) && !static_cast<QToolButton*>(w)->icon().isNull();
        case List:
            return qobject_cast<ResultListView*>(w);
    }
    // Reached only for a value outside the enum, since the switch covers each enumerator.
    return false;
}

// The window's title, size and frame buttons, then every control in kControls against its kind,
// place, parent, caption, visibility and starting state.
TEST_F(MainWindowTest, WindowAndEveryControlAsLaidOut) {
    EXPECT_EQ(window_->windowTitle(), Q("Tolvani网盘资源搜索V1.7"));
    // The widget's own size, with no window-manager frame, is the client area.
    EXPECT_EQ(window_->size(), QSize(681, 505));         // the client area
    // The minimum size is the default size, so the window can grow but never shrink.
    EXPECT_EQ(window_->minimumSize(), window_->size());  // it grows, never shrinks
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowCloseButtonHint);

    // Fetched once so that each entry's parent can be compared with it.
    QWidget* group = window_->control(ControlId::ServiceGroup);
    for (const Expected& e : kControls) {
        // Prints the control's id with any failure inside the loop.
        SCOPED_TRACE(static_cast<int>(e.id));
        QWidget* w = window_->control(e.id);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(has_kind(w, e.kind));
        EXPECT_EQ(w->geometry(), e.place);
        EXPECT_EQ(w->parentWidget(), e.in_group ? group : window_.get());
        // A null caption skips the comparison; that control's text is checked only for a dot
        // further down.
        if (e.caption) {
            EXPECT_EQ(caption_of(w), Q(e.caption));
        }
        EXPECT_EQ(w->isVisible(), e.visible);
        EXPECT_TRUE(w->isEnabled());
        // Every check box starts unticked, whatever settings might be in the scratch folder.
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            EXPECT_FALSE(box->isChecked());
        }
    }
    EXPECT_TRUE(caption_of(window_->control(ControlId::GooddiskBox)).contains(QLatin1Char('.')));
    // 选择框1 at 451,125 inside the group box is 456,165 in the window.
    EXPECT_EQ(window_->control(ControlId::OtherSitesBox)->mapTo(window_.get(), QPoint(0, 0)),
              QPoint(456, 165));
    // The alignment is masked so that the vertical flags set beside it do not matter.
    EXPECT_EQ(get<QLineEdit>(ControlId::PageCountBox)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // The edit boxes take text of any length (Qt's default stops at 32,767 characters).
    for (ControlId box : {ControlId::KeywordBox, ControlId::PageCountBox, ControlId::FilterBox})
        EXPECT_EQ(get<QLineEdit>(box)->maxLength(), std::numeric_limits<int>::max());
}

// Switches to the program's CJK font, then checks that every caption fits its control whole and
// that no check box overlaps another.
TEST_F(MainWindowTest, EveryCaptionShowsWholeInTheProgramsFontAndNothingOverlaps) {
    const QFont previous = QApplication::font();
    // use_cjk_font changes the application font, which reaches the widgets through posted events.
    use_cjk_font();                        // as the program starts
    // Without this flush the widgets would still be measured in the old font.
    QCoreApplication::sendPostedEvents();  // the widgets take the new font
    int captions = 0;
    for (const ControlLayout& c : main_window_layout()) {
        QWidget* w = window_->control(c.id);
        // An empty result means the control has no caption to fit; it is skipped and not counted.
        const auto fit = test::caption_fit(w);
        if (!fit) continue;
        ++captions;
        EXPECT_EQ(w->font().family(), QApplication::font().family());
        EXPECT_TRUE(fit->whole()) << fit->text.toStdString() << " takes " << fit->needed.width() << "x"
                                  << fit->needed.height() << " in " << fit->room.width() << "x"
                                  << fit->room.height() << ", font " << w->font().family().toStdString();
    }
    // The count guards against captions silently dropping out of the check: with fewer, some text
    // would never be measured.
    EXPECT_EQ(captions, 30);  // 22 services, 其他, 【全部网盘】, four labels with text, two buttons

    // The check boxes were widened into free space: none covers another.
    std::vector<QRect> boxes;
    // Mapped to window coordinates, because the 其他 box's geometry is relative to the group box
    // while every other box's is relative to the window.
    for (const ControlLayout& c : main_window_layout())
        if (auto* box = qobject_cast<QCheckBox*>(window_->control(c.id)))
            boxes.push_back(QRect(box->mapTo(window_.get(), QPoint(0, 0)), box->size()));
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
    // Runs even after failures, because EXPECT does not leave the test, so later tests get the
    // font back.
    QApplication::setFont(previous);
}

// Every control fits inside the client area, and the area reaches at most 6 pixels past the
// controls on the right and at the bottom.
TEST_F(MainWindowTest, ClientAreaEndsWhereTheControlsEnd) {
    // Whatever frame a window manager adds, the client area is what the controls need:
    // nothing cut off, no empty strip wider than 6 pixels right of or below them.
    const QSize client = window_->size();
    EXPECT_EQ(client, QSize(681, 505));
    int right = 0;
    int bottom = 0;
    for (const ControlLayout& c : main_window_layout()) {
        const QWidget* w = window_->control(c.id);
        // Mapped to window coordinates so that controls inside the group box are placed correctly.
        const QRect place(w->mapTo(window_.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(place)) << static_cast<int>(c.id);
        // QRect::right() is left + width - 1, hence the + 1. The list at 5 with width 673 gives
        // 677 + 1 = 678, which leaves 3 pixels to the 681-pixel client width.
        right = std::max(right, place.right() + 1);
        bottom = std::max(bottom, place.bottom() + 1);
    }
    EXPECT_LE(client.width() - right, 6);
    EXPECT_LE(client.height() - bottom, 6);
    const QWidget* list = window_->control(ControlId::FullResultList);
    // The full list ends exactly at the client area's bottom edge (505) and 3 pixels short of its
    // right edge.
    EXPECT_EQ(list->geometry().bottomRight() + QPoint(1, 1), QPoint(678, 505));
}

// Both lists start empty with seven titled columns at their default widths. The shared result menu
// lists its commands in order, and a right click pops it up.
TEST_F(MainWindowTest, ResultListsAndTheirMenu) {
    // The list's own four columns, then what a search found beside each link.
    const QString titles[] = {Q("序号"), Q("名称"), Q("地址"), Q("存在"), Q("提取码"), Q("来源"), Q("次数")};
    // The same widths that title_growth_for adds up for the default view.
    const int widths[] = {45, 360, 200, 45, 60, 90, 40};
    for (ControlId id : {ControlId::FullResultList, ControlId::FilteredResultList}) {
        auto* view = get<ResultListView>(id);
        ASSERT_NE(view->model(), nullptr);
        EXPECT_EQ(view->model()->rowCount(), 0);
        // Asserted before the loop, because the loop indexes titles and widths up to 6.
        ASSERT_EQ(view->model()->columnCount(), 7);
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            EXPECT_EQ(view->columnWidth(c), widths[c]);
        }
    }
    QStringList items;
    // The separator is an action too, with empty text, which is why the expected list holds a
    // QString() in eighth place.
    for (QAction* action : window_->result_menu()->actions()) {
        items << action->text();
        EXPECT_TRUE(action->isEnabled());
        EXPECT_FALSE(action->isCheckable());
    }
    // The seven commands of the list, then behind a separator the narrowing and the export
    // to a file of the user's choice.
    EXPECT_EQ(items,
              (QStringList{Q("打开资源地址"), Q("复制地址"), Q("复制标题"), Q("全部导出"), Q("验证地址"),
                           Q("全部验证"), Q("清理无效"), QString(), Q("只看此来源"), Q("导出为…")}));
    EXPECT_TRUE(window_->result_menu()->actions()[7]->isSeparator());

    // A right click in the list pops the menu up.
    auto* view = get<ResultListView>(ControlId::FullResultList);
    // A point in viewport coordinates; the event carries both it and its global counterpart.
    const QPoint at(20, 40);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    // sendEvent delivers the event synchronously, so the menu is already showing on the next line.
    QApplication::sendEvent(view->viewport(), &click);
    EXPECT_TRUE(window_->result_menu()->isVisible());
    // Closed so that the popup does not stay open for the tests after this one.
    window_->result_menu()->close();
}

// Tab walks the controls as they are read, row by row, left to right.
TEST_F(MainWindowTest, TabFollowsReadingOrder) {
    // The stop button belongs in the walk even though it starts disabled: the walk below looks
    // only at focus policy, not at whether a control is enabled.
    const ControlId expected[] = {
        ControlId::KeywordBox,    ControlId::StopButton,     ControlId::SearchButton,
        ControlId::AboutButton,   ControlId::PageCountBox,   ControlId::BaiduBox,
        ControlId::HuaweiBox,     ControlId::XunleiBox,      ControlId::XuanfengBox,
        ControlId::WeiyunBox,     ControlId::QianyiBox,      ControlId::ShandaBox,
        ControlId::IaskBox,       ControlId::CsdnBox,        ControlId::KuaipanBox,
        ControlId::QiannaoBox,    ControlId::ChengtongBox,   ControlId::Box400,
        ControlId::NamiBox,       ControlId::XunzaiBox,      ControlId::GxpBox,
        ControlId::GooddiskBox,   ControlId::Box115,         ControlId::YimuheBox,
        ControlId::Box126,        ControlId::Box163,         ControlId::VdiskBox,
        ControlId::OtherSitesBox, ControlId::AllServicesBox, ControlId::FilterBox,
        ControlId::FilterButton,  ControlId::FullResultList, ControlId::FilteredResultList,
    };
    std::vector<QWidget*> walked;
    QWidget* w = window_->control(ControlId::KeywordBox);
    // Takes as many steps as there are expected controls, and stops early if the focus chain runs
    // out.
    for (std::size_t i = 0; i < std::size(expected) && w; ++i) {
        walked.push_back(w);
        // Advances at least once, skipping widgets without tab focus such as labels and the group
        // box. It stops when the chain wraps back to the first widget, so a short chain cannot
        // loop forever and shows up as a repeated entry.
        do {
            w = w->nextInFocusChain();
        } while (w != walked.front() && !(w->focusPolicy() & Qt::TabFocus));
    }
    std::vector<QWidget*> wanted;
    for (ControlId id : expected) wanted.push_back(window_->control(id));
    // The vectors must match in order and length, so one control too many or too few fails the
    // test.
    EXPECT_EQ(walked, wanted);
}

}  // namespace
}  // namespace tolvani
