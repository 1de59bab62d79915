// The work done on one result page: a 300 KB UTF-8 page with 100 result blocks, every
// title and link found, cleaned and converted to GBK. The search's own ResultPageReader
// (the page as received, only the rows converted) against the straightforward way (the
// whole page converted to GBK, then the result pattern) as the baseline, and the same
// pattern and cleaning through std::regex (ECMAScript) for scale. Goal: 1 GB of page a
// second or more.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include "base/encoding.h"
#include "search/result_page.h"
#include "tests/support/whole_page_reader.h"

namespace tolvani {
namespace {

constexpr int kBlocks = 100;
constexpr std::size_t kPageBytes = 300 * 1024;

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

const std::string& page() {
    static const std::string p = make_page();
    return p;
}

// Each returns the number of results and a checksum of the cleaned titles; the links are
// cleaned too (the reader also rewrites the share links, which the baseline leaves out).
std::size_t run_reader(ResultPageReader& reader) {
    const std::vector<FoundResult> results = reader.read(page());
    std::size_t total = 0;
    for (const FoundResult& r : results) total += r.title.size() + (r.link.empty() ? 1 : 0);
    return total + results.size();
}

std::size_t run_whole_page() {
    const std::vector<FoundResult> results = test::read_whole_page_in_gbk(page());
    std::size_t total = 0;
    for (const FoundResult& r : results) total += r.title.size() + (r.link.empty() ? 1 : 0);
    return total + results.size();
}

std::size_t run_std_regex(const std::regex& re) {
    const Text gbk_page = utf8_to_gbk_until_zero(page());
    std::size_t total = 0;
    std::size_t count = 0;
    for (std::sregex_iterator it(gbk_page.begin(), gbk_page.end(), re), end; it != end; ++it, ++count)
        total += strip_highlight_marks((*it)[1].str()).size() +
                 (unescape_ampersands((*it)[2].str()).empty() ? 1 : 0);
    return total + count;
}

void BM_PagePipeline_ResultPageReader(benchmark::State& state) {
    ResultPageReader reader;
    for (auto _ : state) benchmark::DoNotOptimize(run_reader(reader));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page().size()));
}

void BM_PagePipeline_WholePageToGbk(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run_whole_page());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page().size()));
}

void BM_PagePipeline_StdRegex(benchmark::State& state) {
    const std::regex re(std::string(kResultPattern), std::regex::ECMAScript | std::regex::icase);
    for (auto _ : state) benchmark::DoNotOptimize(run_std_regex(re));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page().size()));
}

BENCHMARK(BM_PagePipeline_ResultPageReader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PagePipeline_WholePageToGbk)->Unit(benchmark::kMicrosecond);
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
    ResultPageReader reader;
    const std::regex standard(std::string(kResultPattern), std::regex::ECMAScript | std::regex::icase);
    const std::size_t a = run_reader(reader);
    const std::size_t b = run_std_regex(standard);
    const std::vector<FoundResult> rows = reader.read(page());
    const std::vector<FoundResult> reference = test::read_whole_page_in_gbk(page());
    bool same = rows.size() == reference.size();
    for (std::size_t r = 0; same && r < rows.size(); ++r)
        same = rows[r].title == reference[r].title && rows[r].link == reference[r].link;
    const bool fast = reader.read_as_received(page()).has_value();
    std::printf("page: %zu bytes, %zu results, checksums %zu / %zu, rows %s the whole-page way's, %s\n",
                page().size(), rows.size(), a, b, same ? "equal to" : "DIFFERENT FROM",
                fast ? "read as received" : "NOT read as received");
    return a == b && same && fast && rows.size() == kBlocks;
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
    const double ours = reporter.throughput["BM_PagePipeline_ResultPageReader"];
    const double whole = reporter.throughput["BM_PagePipeline_WholePageToGbk"];
    const double standard = reporter.throughput["BM_PagePipeline_StdRegex"];
    if (ours > 0 && whole > 0 && standard > 0)
        std::printf(
            "ResultPageReader: %.1f MB/s of page (goal: at least 1000), whole page to GBK first: %.1f "
            "MB/s, ratio %.1fx; std::regex: %.1f MB/s\n",
            ours / 1e6, whole / 1e6, ours / whole, standard / 1e6);
    benchmark::Shutdown();
    return 0;
}
