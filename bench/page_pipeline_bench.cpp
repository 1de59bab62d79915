// The work done on one result page: a 300 KB UTF-8 page with 100 result blocks is
// converted to GBK, run through the result pattern, and every title and link is read and
// cleaned. RegexObject (PCRE2 JIT) against std::regex (ECMAScript) as the baseline.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include "regex/regex_object.h"
#include "search/helpers/encoding.h"
#include "search/helpers/text_extract.h"

namespace tolvani {
namespace {

constexpr int kBlocks = 100;
constexpr std::size_t kPageBytes = 300 * 1024;
const char kResultPattern[] = R"re(sogou_preview_title="(.*?)" sogou_preview_link="(.*?)")re";

// Lines stay short, as on the engine's pages (std::regex overflows its stack on long lines).
std::string make_page() {
    const std::string filler_line =
        "<div class=\"str-info\">网盘资源分享 电影 合集 高清 下载 <span>2024-01-01</span> 相关搜索 "
        "推荐</div>\n";
    const std::size_t block_budget = kPageBytes / kBlocks;
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>搜狗搜索</title></head><body>\n";
    for (int i = 0; i < kBlocks; ++i) {
        const std::string n = std::to_string(i);
        std::string block =
            "<div class=\"vrwrap\"><h3 class=\"vr-title\"><a sogou_preview_title=\"<!--red_beg-->" +
            std::string("<em>关键字</em>") + "<!--red_end--> 电影合集第" + n +
            "部 高清 <EM>网盘</EM>\" sogou_preview_link=\"https://pan.baidu.com/share/link?shareid=" +
            std::to_string(100000 + i) + "&amp;uk=" + std::to_string(200000 + i) + "\" href=\"/link?url=abc" +
            n + "\">标题</a></h3>\n";
        while (block.size() + filler_line.size() < block_budget) block += filler_line;
        page += block;
    }
    page += "</body></html>\n";
    return page;
}

Text clean_title(std::string_view title) {
    return replace_five(title, std::nullopt, std::nullopt, false, "<em>", "", "</em>", "", "<!--red_end-->",
                        "", "<!--red_beg-->", "");
}

Text clean_link(std::string_view link) {
    return replace_five(link, std::nullopt, std::nullopt, false, "amp;", "");
}

const std::string& page() {
    static const std::string p = make_page();
    return p;
}

// Returns the number of results and a checksum of the cleaned texts.
std::size_t run_regex_object(RegexObject& re) {
    const Text gbk_page = utf8_to_gbk(page());
    re.execute(kResultPattern, gbk_page);
    std::size_t total = 0;
    const int count = re.match_count();
    for (int j = 1; j <= count; ++j)
        total += clean_title(re.submatch_text(j, 1)).size() + clean_link(re.submatch_text(j, 2)).size();
    return total + static_cast<std::size_t>(count);
}

std::size_t run_std_regex(const std::regex& re) {
    const Text gbk_page = utf8_to_gbk(page());
    std::size_t total = 0;
    std::size_t count = 0;
    for (std::sregex_iterator it(gbk_page.begin(), gbk_page.end(), re), end; it != end; ++it, ++count)
        total += clean_title((*it)[1].str()).size() + clean_link((*it)[2].str()).size();
    return total + count;
}

void BM_PagePipeline_RegexObject(benchmark::State& state) {
    RegexObject re;
    for (auto _ : state) benchmark::DoNotOptimize(run_regex_object(re));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page().size()));
}

void BM_PagePipeline_StdRegex(benchmark::State& state) {
    const std::regex re(kResultPattern, std::regex::ECMAScript | std::regex::icase);
    for (auto _ : state) benchmark::DoNotOptimize(run_std_regex(re));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page().size()));
}

BENCHMARK(BM_PagePipeline_RegexObject)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PagePipeline_StdRegex)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's throughput so that the ratio can be printed after the runs.
class RecordingReporter final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark; otherwise the single run.
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            const bool usable = run.aggregate_name.empty() || run.aggregate_name == "median";
            if (it != run.counters.end() && usable) throughput[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> throughput;
};

bool same_results() {
    RegexObject object;
    const std::regex standard(kResultPattern, std::regex::ECMAScript | std::regex::icase);
    const std::size_t a = run_regex_object(object);
    const std::size_t b = run_std_regex(standard);
    object.execute(kResultPattern, utf8_to_gbk(page()));
    std::printf("page: %zu bytes, %d results, checksums %zu / %zu\n", page().size(), object.match_count(), a,
                b);
    return a == b && object.match_count() == kBlocks;
}

}  // namespace
}  // namespace tolvani

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!tolvani::same_results()) {
        std::fprintf(stderr, "the two pipelines disagree\n");
        return 1;
    }
    tolvani::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.throughput["BM_PagePipeline_RegexObject"];
    const double baseline = reporter.throughput["BM_PagePipeline_StdRegex"];
    if (ours > 0 && baseline > 0)
        std::printf("RegexObject: %.1f MB/s of page, std::regex: %.1f MB/s, ratio %.1fx\n", ours / 1e6,
                    baseline / 1e6, ours / baseline);
    benchmark::Shutdown();
    return 0;
}
