// One row per link: a link found again, on another page or under another service, counts
// for its row, with its code and every source.
#include <gmock/gmock.h>

#include <set>
#include <thread>

#include "results/extraction_code.h"
#include "results/link_key.h"
#include "tests/search/search_worker_fixture.h"

namespace tolvani {
namespace {

using namespace std::chrono_literals;
using test::G;

std::string block(const std::string& title, const std::string& link) {
    return "<a sogou_preview_title=\"" + title + "\" sogou_preview_link=\"" + link + "\">x</a>\n";
}

class FoundLinksTest : public SearchWorkerTest {
  protected:
    explicit FoundLinksTest(standin::Config config) : SearchWorkerTest(std::move(config)) {}

    // Searches with the boxes ticked, as 搜一搜 does, until the search has summed up.
    void search_services(const char* keyword, const char* pages, std::initializer_list<ControlId> boxes) {
        app_.ui().set_text(ControlId::KeywordBox, keyword);
        app_.ui().set_text(ControlId::PageCountBox, pages);
        for (ControlId box : boxes) app_.ui().set_checked(box, true);
        start_search(app_);
        for (int i = 0; i < 1000 && !summed_up(); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(summed_up());
    }
    bool summed_up() const {
        return gbk_to_utf8(app_.ui().text(ControlId::NoticeLabel)).rfind("搜索完成", 0) == 0;
    }
    std::vector<ResultRow> rows() const { return app_.ui().rows(ControlId::FullResultList); }
};

// Baidu's page 1 and 2 and Huawei's page 1 each list the same share, written three ways.
class SameShareTest : public FoundLinksTest {
  protected:
    SameShareTest() : FoundLinksTest(config()) {}
    static standin::Config config() {
        standin::Config config;
        config.override_page = [](const standin::Query& q) -> std::optional<std::string> {
            const bool baidu = q.site == find_service(1)->host;
            const std::string own = "http://" + q.site + "/own/" + std::to_string(q.page);
            if (baidu && q.page == 1)
                return block("合集 提取码：ab12", "http://pan.baidu.com/s/1same") + block("一", own);
            if (baidu && q.page == 2)
                return block("合集", "https://pan.baidu.com/s/1same/") + block("二", own);
            if (!baidu && q.page == 1)
                return block("另一个 标题", "HTTPS://PAN.baidu.com/s/1same#top") + block("三", own);
            return block("四", own);
        };
        return config;
    }
};

TEST_F(SameShareTest, OneRowFoundThreeTimesFromBothSources) {
    search_services("same", "2", {ControlId::BaiduBox, ControlId::HuaweiBox});
    const std::vector<ResultRow> listed = rows();
    // The share once, and each page's own link: Baidu 2, Huawei 2.
    ASSERT_EQ(listed.size(), 5u);
    const ResultRow& share = listed[0];
    EXPECT_EQ(share.number, "1");
    EXPECT_EQ(share.link, "http://pan.baidu.com/s/1same");  // as first found
    EXPECT_EQ(share.title, G("合集 提取码：ab12"));         // the title keeps the code too
    EXPECT_EQ(share.code, "ab12");
    EXPECT_EQ(share.times, "3");
    EXPECT_EQ(share.sources, G("百度网盘、华为网盘"));
    EXPECT_EQ(share.places, G("百度网盘 第1页、百度网盘 第2页、华为网盘 第1页"));
    // Rows are numbered, not finds: 1 to 5 with no gap.
    for (std::size_t r = 0; r < listed.size(); ++r) {
        EXPECT_EQ(listed[r].number, std::to_string(r + 1));
        if (r > 0) {
            EXPECT_EQ(listed[r].times, "1") << r;
        }
    }
    EXPECT_EQ(listed[3].sources, G("华为网盘"));
    EXPECT_EQ(app_.ui().text(ControlId::NoticeLabel), G("搜索完成：找到 5 条"));
    EXPECT_EQ(app_.ui().text(ControlId::CountLabel), G("资源数：5"));
}

class CodesAndRepeatsTest : public FoundLinksTest {
  protected:
    CodesAndRepeatsTest() : FoundLinksTest(config()) {}
    static standin::Config config() {
        standin::Config config;
        config.results_per_page = 10;
        config.codes_and_repeats = true;
        return config;
    }
};

TEST_F(CodesAndRepeatsTest, EachLinkOnceWithItsCodeAndSource) {
    search_services("repeat", "3", {ControlId::BaiduBox, ControlId::HuaweiBox});
    // 2 hosts x 3 pages x 10 results; every fifth (2 a page, the same 2 on every page) repeats.
    const std::vector<ResultRow> listed = rows();
    ASSERT_EQ(listed.size(), 2u * 3u * 8u + 2u);
    std::set<std::string> keys;
    int with_code = 0;
    for (const ResultRow& row : listed) {
        EXPECT_TRUE(keys.insert(link_key(row.link)).second) << row.link;
        const bool titled_code = find_extraction_code(gbk_to_utf8(row.title), row.link).size() == 4;
        EXPECT_EQ(!row.code.empty(), titled_code) << gbk_to_utf8(row.title);
        with_code += row.code.empty() ? 0 : 1;
        EXPECT_FALSE(row.sources.empty());
    }
    // The even results have codes: 2, 4, 6 and 8 of each page, and the repeated 10th once.
    EXPECT_EQ(with_code, 2 * 3 * 4 + 1);
    int repeated = 0;
    for (const ResultRow& row : listed)
        if (row.times == "6") {
            ++repeated;
            EXPECT_EQ(row.sources, G("百度网盘、华为网盘"));
        }
    EXPECT_EQ(repeated, 2);
}

}  // namespace
}  // namespace tolvani
