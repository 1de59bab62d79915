#pragma once
// The controls the program's logic talks to, named by what they are for. Beside each
// stands the name it carries in the window layout, so either can be searched for.

namespace tolvani {

enum class ControlId : int {
    // Main window
    KeywordLabel,        // 标签1: "请输入关键字："
    KeywordBox,          // 编辑框1: the keyword; Enter searches
    SearchButton,        // 按钮1: "搜一搜"
    AboutButton,         // 按钮2: "关于"
    PageCountLabel,      // 标签4: "页数"
    PageCountBox,        // 编辑框3: result pages per service, digits only
    ServiceGroup,        // 分组框1: frames the service boxes
    BaiduBox,            // 选择框_百度: service 1
    HuaweiBox,           // 选择框_华为: service 2
    XunleiBox,           // 选择框_迅雷: service 3
    XuanfengBox,         // 选择框_旋风: service 4
    WeiyunBox,           // 选择框_360: service 5
    QianyiBox,           // 选择框_千易: service 6
    ShandaBox,           // 选择框_盛大: service 7
    IaskBox,             // 选择框_爱问: service 8
    CsdnBox,             // 选择框_CSDN: service 9
    KuaipanBox,          // 选择框_金山: service 10
    QiannaoBox,          // 选择框_千脑: service 11
    Box115,              // 选择框_115: service 12
    ChengtongBox,        // 选择框_城通: service 13
    VdiskBox,            // 选择框_vdisk: service 14
    YimuheBox,           // 选择框_一木禾: service 15
    Box163,              // 选择框_163: service 16
    Box126,              // 选择框_126: service 17
    NamiBox,             // 选择框_纳米: service 18
    Box400,              // 选择框_400: service 19
    XunzaiBox,           // 选择框_迅载: service 20
    GxpBox,              // 选择框_GXP: service 21
    GooddiskBox,         // 选择框_good: service 22
    OtherSitesBox,       // 选择框1: "其他": search the extra sites too
    AllServicesBox,      // 选择框_全部: "【全部网盘】": ticks or clears every box
    NoticeLabel,         // 标签5: usage hint, or the verification notice
    CountLabel,          // 标签2: "资源数：" / "结果：" and the row count
    FilterLabel,         // 标签3: "结果搜索："
    FilterBox,           // 编辑框2: text the filtered list must contain
    FilterButton,        // 超级按钮1: runs the filter
    FullResultList,      // 超级列表框1: every result of the search
    FilteredResultList,  // 超级列表框2: the rows the filter kept
    StopButton,          // 按钮3: stops the running search and checks (Esc in the keyword box too)
    // The other-sites settings window ("设置-其他网盘")
    SitesHintLabel,  // 其他网盘_标签1: how to write the sites
    SitesBox,        // 其他网盘_编辑框1: the extra sites, ";" between them
    SitesOkButton,   // 其他网盘_按钮1: "确定": saves and closes
    Count
};

inline constexpr int kControlCount = static_cast<int>(ControlId::Count);

constexpr bool is_result_list(ControlId id) {
    return id == ControlId::FullResultList || id == ControlId::FilteredResultList;
}

}  // namespace tolvani
