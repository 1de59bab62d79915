#pragma once
// The 22 services that can be searched: number, display name, share host and check box.
// The window layout, the search, the search notice and the command line's usage all read
// this one table.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "state/control_ids.h"

namespace tolvani {

inline constexpr int kServiceCount = 22;

struct Service {
    int number;             // 1..22, the order services are searched in
    std::string_view name;  // the check box's caption, UTF-8
    std::string_view host;  // the share host searched with "site:"
    ControlId check_box;
};

inline constexpr std::array<Service, kServiceCount> kServices{{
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
}};

constexpr bool is_service_number(int number) { return number >= 1 && number <= kServiceCount; }

// The service with that number; nullptr outside 1..22.
inline const Service* find_service(int number) {
    return is_service_number(number) ? &kServices[static_cast<std::size_t>(number - 1)] : nullptr;
}
// Its name, host and check box; "", "" and ControlId::Count outside 1..22. Indexing the
// table directly keeps these usable in constant expressions (the layout table uses them).
constexpr std::string_view service_name(int number) {
    return is_service_number(number) ? kServices[static_cast<std::size_t>(number - 1)].name
                                     : std::string_view{};
}
constexpr std::string_view service_host(int number) {
    return is_service_number(number) ? kServices[static_cast<std::size_t>(number - 1)].host
                                     : std::string_view{};
}
constexpr ControlId service_check_box(int number) {
    return is_service_number(number) ? kServices[static_cast<std::size_t>(number - 1)].check_box
                                     : ControlId::Count;
}

// The host that rewritten Baidu share links use.
inline constexpr std::string_view kBaiduShareHost = "pan.baidu.com";

// The web search engine's host; TOLVANI_SEARCH_HOST (host or host:port) replaces it,
// for tests and mirrors.
inline constexpr std::string_view kSearchEngineHost = "www.sogou.com";
std::string search_engine_host();

// Entry i (1..22): the check box of service i; entry 0 is unused.
using ServiceBoxes = std::array<ControlId, kServiceCount + 1>;
void fill_service_table(ServiceBoxes& boxes);

}  // namespace tolvani
