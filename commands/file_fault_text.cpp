/*
 * Turns a FileStatus into short UTF-8 words and into GBK message text. file_fault_words gives
 * fixed words for known faults, and the status's own reason for any other fault.
 * file_failure_message puts a heading in front of those words and converts the result to GBK.
 * other_sites_notice explains why the extra-sites file went unused, reusing file_fault_words for a
 * file that could not be read.
 */
#include "commands/file_fault_text.h"

#include "base/codepage.h"

namespace tolvani {

std::string file_fault_words(const FileStatus& status) {
    switch (status.fault) {
        case FileFault::None:
            return "成功";
        case FileFault::DiskFull:
            return "磁盘已满";
        case FileFault::NotPermitted:
            return "没有权限";
        case FileFault::NotAFile:
            return "同名的文件夹占着这个位置";
        case FileFault::TooLarge:
            return "文件太大";
        case FileFault::Damaged:
            return "内容无法识别";
        // Other leaves the switch for the fallback below, where an empty reason becomes "未知错误".
        case FileFault::Other:
            break;
    }
    const std::string reason = status.reason();
    return reason.empty() ? "未知错误" : reason;
}

Text file_failure_message(std::string_view heading, const FileStatus& status) {
    return utf8_to_gbk(std::string(heading) + "：" + file_fault_words(status));
}

Text other_sites_notice(const OtherSitesFile& file) {
    std::string what;
    switch (file.problem) {
        case SitesProblem::None:
            // An empty Text tells the caller that no notice line is needed.
            return {};
        case SitesProblem::Unreadable:
            what = "无法读取（" + file_fault_words(file.status) + "）";
            break;
        case SitesProblem::TooLarge:
            what = "超过 1 MB";
            break;
        case SitesProblem::TooManySites:
            // The limit comes from the same constant that save_other_sites checks before saving.
            what = "超过 " + std::to_string(kMaxOtherSites) + " 个网址";
            break;
        case SitesProblem::InvalidBytes:
            what = "含有无效字节";
            break;
    }
    return utf8_to_gbk("其他网盘设置 _url_.txt " + what +
                       "，本次未用；保存新网址时原文件改名为 _url_.txt.bak");
}

}  // namespace tolvani
