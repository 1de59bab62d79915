#pragma once
// Which check box of the main window stands for which service (the service table of the
// window): service i is searched when box i is ticked.

#include <array>

#include "settings/service_table.h"
#include "window/control_ids.h"

namespace tolvani {

// Entry i (1..22): the check box of service i; entry 0 is unused.
using ServiceBoxes = std::array<ControlId, kServiceCount + 1>;

inline constexpr ServiceBoxes kServiceBoxes{
    ControlId::Count,       ControlId::BaiduBox,     ControlId::HuaweiBox,   ControlId::XunleiBox,
    ControlId::XuanfengBox, ControlId::WeiyunBox,    ControlId::QianyiBox,   ControlId::ShandaBox,
    ControlId::IaskBox,     ControlId::CsdnBox,      ControlId::KuaipanBox,  ControlId::QiannaoBox,
    ControlId::Box115,      ControlId::ChengtongBox, ControlId::VdiskBox,    ControlId::YimuheBox,
    ControlId::Box163,      ControlId::Box126,       ControlId::NamiBox,     ControlId::Box400,
    ControlId::XunzaiBox,   ControlId::GxpBox,       ControlId::GooddiskBox,
};

// The check box of service number; ControlId::Count outside 1..22.
constexpr ControlId service_check_box(int number) {
    return is_service_number(number) ? kServiceBoxes[static_cast<std::size_t>(number)] : ControlId::Count;
}

// Fills the window's service table: entry i, the check box of service i.
void fill_service_table(ServiceBoxes& boxes);

}  // namespace tolvani
