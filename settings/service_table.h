#pragma once
// The 22 services that can be searched: number, display name and share host.
// The window layout, the search, the search notice and the command line's usage all read
// this one table.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace tolvani {

inline constexpr int kServiceCount = 22;

struct Service {
    int number;             // 1..22, the order services are searched in
    std::string_view name;  // the check box's caption, UTF-8
    std::string_view host;  // the share host searched with "site:"
};

// One service a line: packaging/CMakeLists.txt reads the rows for the manual and completion.
// clang-format off
inline constexpr std::array<Service, kServiceCount> kServices{{
    {1, "百度网盘", "pan.baidu.com"},
    {2, "华为网盘", "dl.vmall.com"},
    {3, "迅雷快传", "kuai.xunlei.com"},
    {4, "QQ旋风", "fenxiang.qq.com"},
    {5, "微云网盘", "share.weiyun.com"},
    {6, "千易网盘", "www.1000eb.com"},
    {7, "盛大网盘", "www.everbox.com"},
    {8, "爱问共享", "ishare.iask.sina.com.cn"},
    {9, "CSDN", "download.csdn.net"},
    {10, "金山快盘", "www.kuaipan.cn"},
    {11, "千脑网盘", "www.qiannao.com"},
    {12, "115网盘", "115.com"},
    {13, "城通网盘", "www.400gb.com"},
    {14, "vdisk威盘", "www.vdisk.cn"},
    {15, "一木禾网盘", "www.yimuhe.com"},
    {16, "163网盘", "www.163disk.com"},
    {17, "126disk网盘", "www.126disk.com"},
    {18, "纳米盘", "www.namipan.com"},
    {19, "400disk网盘", "www.400disk.com"},
    {20, "迅载网盘", "www.xunzai.com"},
    {21, "GXP网盘", "www.gxp.cc"},
    {22, "gooddisk.com", "www.gooddisk.com"},
}};
// clang-format on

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

// The host that rewritten Baidu share links use.
inline constexpr std::string_view kBaiduShareHost = "pan.baidu.com";

// The web search engine's host; TOLVANI_SEARCH_HOST (host or host:port) replaces it,
// for tests and mirrors.
inline constexpr std::string_view kSearchEngineHost = "www.sogou.com";
std::string search_engine_host();

}  // namespace tolvani
