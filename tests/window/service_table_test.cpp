// The 22 services, the engine's host and the Baidu share host, each written out here on
// its own so that a wrong entry in the program's table shows up.
#include "settings/service_table.h"
#include "window/service_boxes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace tolvani {
namespace {

// One service as the test expects it: its number, its shown name, its host and the check box that
// turns it on.
struct Expected {
    int number;
    std::string_view name;
    std::string_view host;
    ControlId check_box;
};

// Kept in number order, so entry i must match kServices[i], whose number is i + 1.
const Expected kExpected[] = {
    {1, "百度网盘", "pan.baidu.com", ControlId::BaiduBox},
    {2, "华为网盘", "dl.vmall.com", ControlId::HuaweiBox},
    {3, "迅雷快传", "kuai.xunlei.com", ControlId::XunleiBox},
    {4, "QQ旋风", "fenxiang.qq.com", ControlId::XuanfengBox},
    {5, "微云网盘", "share.weiyun.com", ControlId::WeiyunBox},
    {6, "千易网盘", "www.1000eb.com", ControlId::QianyiBox},
    {7, "盛大网盘", "www.everbox.com", ControlId::ShandaBox},
    {8, "爱问共享", "ishare.iask.sina.com.cn", ControlId::IaskBox},
    {9, "CSDN", "download.csdn.net", ControlId::CsdnBox},
    {10, "金山快盘", "www.kuaipan.cn", ControlId::KuaipanBox},
    {11, "千脑网盘", "www.qiannao.com", ControlId::QiannaoBox},
    {12, "115网盘", "115.com", ControlId::Box115},
    {13, "城通网盘", "www.400gb.com", ControlId::ChengtongBox},
    {14, "vdisk威盘", "www.vdisk.cn", ControlId::VdiskBox},
    {15, "一木禾网盘", "www.yimuhe.com", ControlId::YimuheBox},
    {16, "163网盘", "www.163disk.com", ControlId::Box163},
    {17, "126disk网盘", "www.126disk.com", ControlId::Box126},
    {18, "纳米盘", "www.namipan.com", ControlId::NamiBox},
    {19, "400disk网盘", "www.400disk.com", ControlId::Box400},
    {20, "迅载网盘", "www.xunzai.com", ControlId::XunzaiBox},
    {21, "GXP网盘", "www.gxp.cc", ControlId::GxpBox},
    {22, "gooddisk.com", "www.gooddisk.com", ControlId::GooddiskBox},
};

// Each entry is checked twice, directly against the program's array and through the lookups by
// number, so a wrong array entry and a wrong lookup each show on their own.
TEST(ServiceTable, EveryServiceAsWrittenOut) {
    // A changed count fails at compile time, before any lookup runs.
    static_assert(std::size(kExpected) == kServiceCount);
    // Stops the test before the loop can index past the end of a shorter kServices.
    ASSERT_EQ(kServices.size(), std::size(kExpected));
    for (std::size_t i = 0; i < std::size(kExpected); ++i) {
        const Expected& e = kExpected[i];
        SCOPED_TRACE(e.number);
        EXPECT_EQ(kServices[i].number, e.number);
        EXPECT_EQ(kServices[i].name, e.name);
        EXPECT_EQ(kServices[i].host, e.host);

        // Asserted rather than expected, so the next line never reads through a null result.
        const Service* found = find_service(e.number);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->number, e.number);
        EXPECT_EQ(service_name(e.number), e.name);
        EXPECT_EQ(service_host(e.number), e.host);
        EXPECT_EQ(service_check_box(e.number), e.check_box);
    }
}

TEST(ServiceTable, NumbersOutsideTheTableFindNothing) {
    // 0 and 23 are the first numbers on either side of 1 to 22; the lookups answer them with a
    // null pointer, empty text and ControlId::Count as their "nothing" values.
    for (const int number : {-1, 0, 23, 24, 1000}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(find_service(number), nullptr);
        EXPECT_EQ(service_name(number), "");
        EXPECT_EQ(service_host(number), "");
        EXPECT_EQ(service_check_box(number), ControlId::Count);
    }
}

// The table is indexed by service number, so slot 0 belongs to no service.
TEST(ServiceTable, FilledTableHoldsEachServicesBoxAtItsNumber) {
    ServiceBoxes boxes;
    // Filling first with a box no slot should hold shows that every slot, slot 0 included, is
    // written, not just the 22 service slots.
    boxes.fill(ControlId::KeywordBox);  // whatever was there before is replaced
    fill_service_table(boxes);
    EXPECT_EQ(boxes[0], ControlId::Count);
    for (const Expected& e : kExpected)
        EXPECT_EQ(boxes[static_cast<std::size_t>(e.number)], e.check_box) << e.number;
}

// Sets or clears TOLVANI_SEARCH_HOST for one scope.
class ScopedSearchHost final {
  public:
    // The old value is read before it is changed; a null value unsets the variable, and any other
    // value, even an empty one, sets it.
    explicit ScopedSearchHost(const char* value) {
        if (const char* old = std::getenv(kName)) saved_ = old;
        if (value)
            ::setenv(kName, value, 1);
        else
            ::unsetenv(kName);
    }
    // Puts back the saved value, or removes the variable if there was none, so later tests see the
    // environment as it was.
    ~ScopedSearchHost() {
        if (saved_)
            ::setenv(kName, saved_->c_str(), 1);
        else
            ::unsetenv(kName);
    }
    // Copying is barred so that only one object restores the variable.
    ScopedSearchHost(const ScopedSearchHost&) = delete;
    ScopedSearchHost& operator=(const ScopedSearchHost&) = delete;

  private:
    static constexpr const char* kName = "TOLVANI_SEARCH_HOST";
    std::optional<std::string> saved_;
};

// An unset and an empty variable both fall back to the built-in engine host; any other value is
// used as it stands, port included.
TEST(ServiceTable, EngineAndShareHosts) {
    EXPECT_EQ(kSearchEngineHost, "www.sogou.com");
    EXPECT_EQ(kBaiduShareHost, "pan.baidu.com");
    {
        ScopedSearchHost none(nullptr);
        EXPECT_EQ(search_engine_host(), "www.sogou.com");
    }
    {
        ScopedSearchHost empty("");
        EXPECT_EQ(search_engine_host(), "www.sogou.com");
    }
    ScopedSearchHost local("127.0.0.1:8080");
    EXPECT_EQ(search_engine_host(), "127.0.0.1:8080");
}

}  // namespace
}  // namespace tolvani
