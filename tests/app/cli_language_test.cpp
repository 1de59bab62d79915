// tolvani-cli in the user's language: its usage, errors, notices and progress follow the
// locale, what programs read does not, and every message has its Chinese.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/cli/cli_text.h"
#include "tests/support/run_program.h"
#include "tools/standin/standin_engine.h"

namespace tolvani::cli {
namespace {

using Environment = std::vector<std::string>;

// Each way of asking for a language, as gettext reads them. zh_CN.UTF-8 need not be installed.
struct Language {
    const char* name;
    Environment environment;
    bool chinese;
};
const Language kLanguages[] = {
    {"LANG=zh_CN.UTF-8", {"LANG=zh_CN.UTF-8", "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="}, true},
    {"LC_ALL=zh_CN.UTF-8", {"LC_ALL=zh_CN.UTF-8", "LANG=C", "LC_MESSAGES=", "LANGUAGE="}, true},
    {"LC_MESSAGES=zh_CN.UTF-8", {"LC_MESSAGES=zh_CN.UTF-8", "LANG=C", "LC_ALL=", "LANGUAGE="}, true},
    {"LANGUAGE=zh_CN under C.UTF-8", {"LC_ALL=C.UTF-8", "LANGUAGE=zh_CN"}, true},
    {"LANG=C", {"LANG=C", "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="}, false},
    // Under "C" gettext does not read LANGUAGE.
    {"LC_ALL=C over the rest", {"LC_ALL=C", "LANG=zh_CN.UTF-8", "LANGUAGE=zh_CN"}, false},
    {"LANG=en_US.UTF-8", {"LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="}, false},
};
const Environment& chinese() { return kLanguages[0].environment; }
const Environment& english() { return kLanguages[4].environment; }

test::ProgramRun run_cli(const std::vector<std::string>& args, Environment environment) {
    return test::run_program(TOLVANI_CLI_PROGRAM, args, environment);
}

Environment with(Environment environment, const std::string& entry) {
    environment.push_back(entry);
    return environment;
}

// A port on 127.0.0.1 that refuses connections: bound, never listening, for the object's life.
class RefusingPort final {
  public:
    RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(socket_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

  private:
    int socket_;
    int port_ = 0;
};

TEST(CliText, FillPutsEachValueInTurn) {
    EXPECT_EQ(fill("%s: page %s", {"a.example", "2"}), "a.example: page 2");
    EXPECT_EQ(fill("no marks", {"x"}), "no marks");
    EXPECT_EQ(fill("%s and %s", {"%s"}), "%s and ");  // a value is not filled in again
    EXPECT_EQ(fill("验证完成：存在 %s", {"3"}), "验证完成：存在 3");
}

// The usage is whole in both languages: every command, option, service, exit status and
// variable, in the language asked for.
TEST(CliLanguage, UsageInTheLanguageAskedFor) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const test::ProgramRun run = run_cli({"--help"}, language.environment);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        if (language.chinese) {
            EXPECT_EQ(run.out.rfind("用法：\n", 0), 0u) << run.out;
            for (const char* heading : {"命令：", "选项：", "退出状态：", "环境变量："})
                EXPECT_NE(run.out.find(heading), std::string::npos) << heading;
            EXPECT_EQ(run.out.find("Searches"), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out, usage());  // this process asks for no language: English
            EXPECT_EQ(run.out.rfind("Usage:\n", 0), 0u) << run.out;
        }
        for (const char* term :
             {"search KEYWORD", "check URL", "--help", "--version", "--service LIST", "--all", "--site HOST",
              "--pages N", "--jobs N", "--format tsv|json", "1 百度网盘", "22 gooddisk.com", "\n  130 ",
              "\n  4 ", "LANGUAGE", "TOLVANI_SEARCH_HOST", "TOLVANI_CA_FILE", "https_proxy", "XDG_DATA_HOME"})
            EXPECT_NE(run.out.find(term), std::string::npos) << term;
    }
}

// A command line it does not understand: two lines on standard error, and status 2.
TEST(CliLanguage, ACommandLineItDoesNotUnderstandTakesTwoLines) {
    struct Case {
        std::vector<std::string> args;
        std::string english;
        std::string chinese;
    };
    const Case cases[] = {
        {{"chek"}, "unknown command 'chek'", "未知命令“chek”"},
        {{"search", "abc", "--bogus"}, "unknown option '--bogus'", "未知选项“--bogus”"},
        {{"check", "--jobs", "0", "http://a/"},
         "--jobs needs a whole number from 1 to 64",
         "--jobs 需要 1 到 64 之间的整数"},
        {{}, "no command given", "没有给出命令"},
    };
    for (const Case& c : cases) {
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(language.name + (c.args.empty() ? std::string() : " " + c.args[0]));
            const test::ProgramRun run = run_cli(c.args, language.environment);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, language.chinese ? "tolvani-cli: " + c.chinese +
                                                      "\n请运行“tolvani-cli --help”查看更多信息。\n"
                                                : "tolvani-cli: " + c.english +
                                                      "\nTry 'tolvani-cli --help' for more information.\n");
        }
    }
}

// A link that cannot be checked: the progress in the language asked for, the rows the same.
TEST(CliLanguage, AFailedCheckSpeaksTheLanguageButPrintsTheSameRows) {
    const RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    const std::string url = "http://" + refusing.host() + "/s/1";
    for (const char* format : {"tsv", "json"}) {
        SCOPED_TRACE(format);
        const test::ProgramRun zh = run_cli({"check", "--format", format, url}, chinese());
        const test::ProgramRun en = run_cli({"check", "--format", format, url}, english());
        EXPECT_EQ(zh.status, 3);
        EXPECT_EQ(en.status, 3);
        EXPECT_EQ(zh.out, en.out);
        EXPECT_EQ(en.out,
                  std::string(format) == "tsv"
                      ? "?\t" + url + "\tconnect\n"
                      : "{\"url\":\"" + url + "\",\"state\":\"?\",\"reason\":\"connect\",\"status\":0}\n");
        // The first link's page, which decides the code page of the rest, did not arrive.
        EXPECT_EQ(zh.err, "正在验证 1 个链接\n提醒 貌似有点问题了\n验证完成：存在 0，失效 0，无法验证 1\n");
        EXPECT_EQ(en.err,
                  "checking 1 link\nnotice: something seems to be wrong (the first link's page names no code "
                  "page)\ncheck done: 0 exist, 0 gone, 1 could not be checked\n");
    }
}

// A search against the stand-in engine: rows and the JSON summary byte for byte the same in
// both languages, progress in each; and a search whose engine refuses, status 4 in both.
TEST(CliLanguage, SearchRowsAreTheSameInBothLanguages) {
    standin::Config config;
    config.results_per_page = 3;
    config.pages_per_host = 1;
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    const std::string host = "TOLVANI_SEARCH_HOST=127.0.0.1:" + std::to_string(port);
    for (const char* format : {"tsv", "json"}) {
        SCOPED_TRACE(format);
        const std::vector<std::string> args = {"search",  "网盘", "--service", "1,2",
                                               "--pages", "2",    "--format",  format};
        const test::ProgramRun zh = run_cli(args, with(chinese(), host));
        const test::ProgramRun en = run_cli(args, with(english(), host));
        EXPECT_EQ(zh.status, 0);
        EXPECT_EQ(en.status, 0);
        EXPECT_NE(en.out.find("网盘 资源合集"), std::string::npos) << en.out;
        EXPECT_EQ(zh.out, en.out);
        EXPECT_NE(zh.err.find("pan.baidu.com：第 1 页，已找到 3 条\n"), std::string::npos) << zh.err;
        EXPECT_NE(en.err.find("pan.baidu.com: page 1, 3 results so far\n"), std::string::npos) << en.err;
    }

    const RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    const std::vector<std::string> args = {"search", "abc", "--pages", "1", "--format", "json"};
    const test::ProgramRun zh = run_cli(args, with(chinese(), "TOLVANI_SEARCH_HOST=" + refusing.host()));
    const test::ProgramRun en = run_cli(args, with(english(), "TOLVANI_SEARCH_HOST=" + refusing.host()));
    EXPECT_EQ(zh.status, 4);
    EXPECT_EQ(en.status, 4);
    EXPECT_EQ(zh.out, en.out);
    EXPECT_NE(en.out.find("\"outcome\":\"failed\",\"results\":0,\"failed\":1,\"reason\":\"connect\""),
              std::string::npos)
        << en.out;
    EXPECT_NE(zh.err.find("搜索失败：无法连接搜索引擎 (connect)\n"), std::string::npos) << zh.err;
    EXPECT_NE(en.err.find("search failed: the search engine could not be reached (connect)\n"),
              std::string::npos)
        << en.err;
}

// Every message the sources use has its Chinese, none is left for review, and the catalogue
// keeps no message the sources no longer use. The build extracts the messages
// (po/tolvani-cli.pot) and copies the catalogue beside them; msgcmp compares the two.
TEST(CliLanguage, TheChineseCatalogueHoldsEveryMessageAndNoOther) {
    const std::filesystem::path po =
        std::filesystem::path(TOLVANI_CLI_PROGRAM).parent_path().parent_path() / "po";
    const std::string catalogue = (po / "zh_CN.po").string(), used = (po / "tolvani-cli.pot").string();
    ASSERT_TRUE(std::filesystem::exists(catalogue)) << catalogue;
    ASSERT_TRUE(std::filesystem::exists(used)) << used;
    const test::ProgramRun untranslated = test::run_program("/usr/bin/env", {"msgcmp", catalogue, used});
    EXPECT_EQ(untranslated.status, 0) << untranslated.err;
    const test::ProgramRun unused =
        test::run_program("/usr/bin/env", {"msgcmp", "--use-untranslated", "--use-fuzzy", used, catalogue});
    EXPECT_EQ(unused.status, 0) << unused.err;
}

}  // namespace
}  // namespace tolvani::cli
