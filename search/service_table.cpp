/*
 * Keeps a fixed table pairing each service index with its check box and share host. The lookups
 * return defaults outside 1..22. fill_service_table copies the check boxes into App's
 * ServiceTable, and search_engine_host picks the engine host, with an environment override.
 */
#include "search/service_table.h"

#include <array>
#include <cstdlib>

#include "app/app_state.h"

namespace tolvani {

namespace {

struct Service {
    ControlId check_box;
    std::string_view host;
};

// Index order 1..22; entry 0 is unused.
constexpr std::array<Service, kServiceCount + 1> kServices{{
    {ControlId::Count, ""},
    {ControlId::选择框_百度, "pan.baidu.com"},
    {ControlId::选择框_华为, "dl.vmall.com"},
    {ControlId::选择框_迅雷, "kuai.xunlei.com"},
    {ControlId::选择框_旋风, "fenxiang.qq.com"},
    {ControlId::选择框_360, "share.weiyun.com"},
    {ControlId::选择框_千易, "www.1000eb.com"},
    {ControlId::选择框_盛大, "www.everbox.com"},
    {ControlId::选择框_爱问, "ishare.iask.sina.com.cn"},
    {ControlId::选择框_CSDN, "download.csdn.net"},
    {ControlId::选择框_金山, "www.kuaipan.cn"},
    {ControlId::选择框_千脑, "www.qiannao.com"},
    {ControlId::选择框_115, "115.com"},
    {ControlId::选择框_城通, "www.400gb.com"},
    {ControlId::选择框_vdisk, "www.vdisk.cn"},
    {ControlId::选择框_一木禾, "www.yimuhe.com"},
    {ControlId::选择框_163, "www.163disk.com"},
    {ControlId::选择框_126, "www.126disk.com"},
    {ControlId::选择框_纳米, "www.namipan.com"},
    {ControlId::选择框_400, "www.400disk.com"},
    {ControlId::选择框_迅载, "www.xunzai.com"},
    {ControlId::选择框_GXP, "www.gxp.cc"},
    {ControlId::选择框_good, "www.gooddisk.com"},
}};

}  // namespace

std::string_view service_host(int index) {
    // Both lookups test the range first, so entry 0 and out-of-range indexes never reach the
    // table.
    return index >= 1 && index <= kServiceCount ? kServices[index].host : std::string_view{};
}

ControlId service_check_box(int index) {
    return index >= 1 && index <= kServiceCount ? kServices[index].check_box : ControlId::Count;
}

std::string search_engine_host() {
    const char* override_host = std::getenv("TOLVANI_SEARCH_HOST");
    // An unset or empty variable leaves the built-in host in use.
    if (override_host && *override_host) return override_host;
    return std::string(kSearchEngineHost);
}

void fill_service_table(App& app) {
    // Starts at 1, so the ServiceTable's slot 0 is left as it was.
    for (int i = 1; i <= kServiceCount; ++i) app.ServiceTable[i] = kServices[i].check_box;
}

}  // namespace tolvani
