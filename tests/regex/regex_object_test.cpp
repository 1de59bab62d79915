/*
 * Checks RegexObject, which runs a pattern over a subject with execute and then answers from that
 * run: match and group counts, match and group texts counted from 1, the pattern, and replace.
 * Runs default to case-insensitive, multiline and global matching, and later arguments turn these
 * off for one run. Subjects are GBK bytes built with G, and matching works on characters rather
 * than bytes. A pattern that fails to compile or runs away returns false and leaves no results.
 */
#include "regex/regex_object.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/gbk_literal.h"

namespace tolvani {
namespace {

using test::G;

// The title group is lazy, so it ends at the first closing quote after which the rest of the
// pattern fits. This is why two blocks on one line give two matches rather than one.
const char kResultPattern[] = R"re(sogou_preview_title="(.*?)" sogou_preview_link="(.*?)")re";
const char kLinkPattern[] = R"re(shareid=(\d+.*?\d).*?uk=(\d+.*?\d))re";

std::string block(const std::string& title, const std::string& link) {
    return "<a sogou_preview_title=\"" + title + "\" sogou_preview_link=\"" + link + "\">";
}

TEST(RegexObjectTest, ResultBlocksOnAPage) {
    RegexObject re;
    const std::string page = "<html>\n" + block("One <em>A</em>", "http://a/1") + "\n<p>x</p>" +
                             block("Two", "http://b/2") + "\n</html>";
    ASSERT_TRUE(re.execute(kResultPattern, page));
    EXPECT_EQ(re.match_count(), 2);
    EXPECT_EQ(re.submatch_count(), 2);
    EXPECT_EQ(re.submatch_text(1, 1), "One <em>A</em>");
    EXPECT_EQ(re.submatch_text(1, 2), "http://a/1");
    EXPECT_EQ(re.submatch_text(2, 1), "Two");
    EXPECT_EQ(re.submatch_text(2, 2), "http://b/2");
    EXPECT_EQ(re.match_text(2), R"re(sogou_preview_title="Two" sogou_preview_link="http://b/2")re");
    EXPECT_EQ(re.pattern(), kResultPattern);
}

TEST(RegexObjectTest, CaseIsIgnoredUnlessAsked) {
    const std::string page = R"re(SOGOU_PREVIEW_TITLE="T" Sogou_Preview_Link="L")re";
    RegexObject re;
    ASSERT_TRUE(re.execute(kResultPattern, page));
    EXPECT_EQ(re.match_count(), 1);
    EXPECT_EQ(re.submatch_text(1, 2), "L");
    ASSERT_TRUE(re.execute(kResultPattern, page, Case::Sensitive));
    EXPECT_EQ(re.match_count(), 0);
    // A run with no match also reports no groups.
    EXPECT_EQ(re.submatch_count(), 0);
}

// A break inside the first title stops its lazy group, so that block gives no match, and the next
// block is matched on its own.
TEST(RegexObjectTest, DotNeverCrossesALineBreak) {
    RegexObject re;
    for (const char* brk : {"\n", "\r", "\r\n"}) {
        const std::string page =
            block(std::string("broken") + brk + "title", "http://x") + block("ok", "http://y");
        ASSERT_TRUE(re.execute(kResultPattern, page));
        EXPECT_EQ(re.match_count(), 1) << "break " << int(brk[0]);
        EXPECT_EQ(re.submatch_text(1, 1), "ok");
    }
}

TEST(RegexObjectTest, ChineseTitlesComeBackAsTheSameGbkBytes) {
    RegexObject re;
    // The submatch must equal these bytes exactly, so the invalid pair has to come through the run
    // unchanged.
    const std::string title = G("电影合集【高清】") + "\x81\x30" + G("第二部");  // an invalid pair in between
    ASSERT_TRUE(
        re.execute(kResultPattern, block(title, "https://pan.baidu.com/s/1abc") + block(G("网盘"), "l")));
    EXPECT_EQ(re.match_count(), 2);
    EXPECT_EQ(re.submatch_text(1, 1), title);
    EXPECT_EQ(re.submatch_text(2, 1), G("网盘"));
    // Matching works on characters: one "." takes a whole double-byte character.
    ASSERT_TRUE(re.execute(G("网(.)"), G("我的网盘abc")));
    EXPECT_EQ(re.submatch_text(1, 1), G("盘"));
    ASSERT_TRUE(re.execute(G("(高清)"), G("【高清】"), Case::Sensitive));
    EXPECT_EQ(re.match_text(1), G("高清"));
}

TEST(RegexObjectTest, ShareLinkNumbers) {
    struct Case {
        const char* link;
        int groups;
        const char* share;
        const char* user;
    };
    // In the second link, the user group's \d+ first takes 456; its lazy .*? then grows over
    // "&fid=" until \d finds 7, giving "456&fid=7". For "shareid=5&uk=7", the share group needs
    // two digits, so it can only end on the 7 after "uk="; that leaves no "uk=" for the rest of
    // the pattern, and there is no match.
    const Case cases[] = {
        {"http://pan.baidu.com/share/link?shareid=123&uk=456", 2, "123", "456"},
        {"shareid=123&uk=456&fid=789", 2, "123", "456&fid=7"},
        {"shareid=5&uk=7", 0, "", ""},
        {"no numbers here", 0, "", ""},
    };
    RegexObject re;
    for (const Case& c : cases) {
        ASSERT_TRUE(re.execute(kLinkPattern, c.link));
        EXPECT_EQ(re.submatch_count(), c.groups) << c.link;
        EXPECT_EQ(re.submatch_text(1, 1), c.share) << c.link;
        EXPECT_EQ(re.submatch_text(1, 2), c.user) << c.link;
    }
}

// Match and group numbers start at 1. Index 0, a negative index or one past the count gives empty
// text rather than an error.
TEST(RegexObjectTest, IndexesOutOfRangeGiveEmptyText) {
    RegexObject re;
    ASSERT_TRUE(re.execute(kResultPattern, block("a", "b") + block("c", "d")));
    for (auto [i, j] : {std::pair{3, 1}, {1, 3}, {0, 1}, {1, 0}, {-1, 1}, {1, -1}})
        EXPECT_EQ(re.submatch_text(i, j), "") << i << "," << j;
    EXPECT_EQ(re.match_text(0), "");
    EXPECT_EQ(re.match_text(3), "");
}

TEST(RegexObjectTest, NewObjectAndInvalidPattern) {
    RegexObject re;
    EXPECT_EQ(re.match_count(), 0);
    EXPECT_EQ(re.submatch_count(), 0);
    EXPECT_EQ(re.pattern(), "");
    EXPECT_EQ(re.replace("x"), "");
    EXPECT_EQ(re.match_text(1), "");

    ASSERT_TRUE(re.execute("(a)", "a a"));
    ASSERT_EQ(re.match_count(), 2);
    // A pattern that does not compile drops the previous run's two matches, but pattern() still
    // reports the failed text.
    EXPECT_FALSE(re.execute("(", "a a"));
    EXPECT_EQ(re.match_count(), 0);
    EXPECT_EQ(re.submatch_count(), 0);
    EXPECT_EQ(re.match_text(1), "");
    EXPECT_EQ(re.submatch_text(1, 1), "");
    EXPECT_EQ(re.replace("x"), "");
    EXPECT_EQ(re.pattern(), "(");
}

// The arguments after the subject are case, multiline and global, in that order.
TEST(RegexObjectTest, OptionsOfEachRun) {
    RegexObject re;
    // Multiline: ^ and $ at line breaks; otherwise only at the ends of the subject.
    ASSERT_TRUE(re.execute("^b$", "a\nb\nc"));
    EXPECT_EQ(re.match_count(), 1);
    ASSERT_TRUE(re.execute("^b$", "a\nb\nc", Case::Insensitive, false));
    EXPECT_EQ(re.match_count(), 0);
    ASSERT_TRUE(re.execute("c$", "a\nc\n", Case::Insensitive, false));
    EXPECT_EQ(re.match_count(), 0);  // $ does not match before a final line feed
    // Not global: the first match only; the next run starts afresh with the defaults.
    ASSERT_TRUE(re.execute("a", "aaa", Case::Insensitive, true, false));
    EXPECT_EQ(re.match_count(), 1);
    ASSERT_TRUE(re.execute("A", "aaa"));
    EXPECT_EQ(re.match_count(), 3);
}

TEST(RegexObjectTest, DialectLikeEcmaScript) {
    RegexObject re;
    ASSERT_TRUE(re.execute(R"(\d+)", G("１２3")));  // full-width digits are not \d
    ASSERT_EQ(re.match_count(), 1);
    EXPECT_EQ(re.match_text(1), "3");
    ASSERT_TRUE(re.execute(R"(\u0041\x42)", "xABy"));
    EXPECT_EQ(re.match_text(1), "AB");
    ASSERT_TRUE(re.execute("(a)|(b)", "b"));
    EXPECT_EQ(re.submatch_count(), 2);
    EXPECT_EQ(re.submatch_text(1, 1), "");  // took no part
    EXPECT_EQ(re.submatch_text(1, 2), "b");
    // Groups are numbered by their opening parenthesis.
    ASSERT_TRUE(re.execute("((a)(b(c)))", "abc"));
    EXPECT_EQ(re.submatch_count(), 4);
    EXPECT_EQ(re.submatch_text(1, 3), "bc");
    EXPECT_EQ(re.submatch_text(1, 4), "c");
    // Empty matches advance by one character, as in ECMAScript.
    ASSERT_TRUE(re.execute("x*", G("a中")));
    // "x*" matches the empty string before a, before 中 and at the end, three in all. 中 is one
    // character here, not two bytes.
    EXPECT_EQ(re.match_count(), 3);
    ASSERT_TRUE(re.execute("a*?", "aa"));
    // "a*?" prefers the empty match, so it matches empty at each of the three positions in "aa".
    EXPECT_EQ(re.match_count(), 3);
}

TEST(RegexObjectTest, ReplaceSubstitutions) {
    struct Case {
        const char* pattern;
        const char* subject;
        const char* replacement;
        bool global;
        const char* expected;
    };
    // Worked example for "$$1$0$9$": $$ gives one $, then 1 is literal, $0 and $9 name no group
    // and stay literal, and the lone final $ stays too. For "b*" on "abc", the matches are an
    // empty one before a, then b, then an empty one before c and another at the end, giving
    // -a--c-.
    const Case cases[] = {
        {"(\\w+)@(\\w+)", "ann@host, bob@web", "$2:$1", true, "host:ann, web:bob"},
        {"(\\w+)@(\\w+)", "ann@host, bob@web", "$2:$1", false, "host:ann, bob@web"},
        {"b", "abc", "[$`|$&|$']", true, "a[a|b|c]c"},
        {"b", "abc", "$$1$0$9$", true, "a$1$0$9$c"},
        {"(a)(b)?", "a", "<$2>", true, "<>"},
        {"(b)", "abc", "$10", true, "ab0c"},  // no group 10: group 1 and a literal 0
        {"x*", "abc", "-", true, "-a-b-c-"},
        {"b*", "abc", "-", true, "-a--c-"},
        {"z", "abc", "-", true, "abc"},
    };
    RegexObject re;
    for (const Case& c : cases) {
        ASSERT_TRUE(re.execute(c.pattern, c.subject, tolvani::Case::Insensitive, true, c.global))
            << c.pattern;
        EXPECT_EQ(re.replace(c.replacement), c.expected) << c.pattern << " / " << c.replacement;
    }
    ASSERT_TRUE(re.execute("((((((((((a))))))))))", "xa"));
    // With ten groups, $10 is group 10, while $11 is group 1 followed by a literal 1, giving
    // x[a|a1].
    EXPECT_EQ(re.replace("[$10|$11]"), "x[a|a1]");
    ASSERT_TRUE(re.execute(G("盘"), G("网盘资源")));
    EXPECT_EQ(re.replace(G("<$&>")), G("网<盘>资源"));
}

TEST(RegexObjectTest, CatastrophicPatternFailsInsteadOfHanging) {
    RegexObject re;
    const std::string line = std::string(100 * 1024, 'a') + "!";
    // The nested quantifiers backtrack exponentially over 100 KB of a's before the "!", so the run
    // gives up, returns false and leaves no results.
    EXPECT_FALSE(re.execute("(a+)+$", line));
    EXPECT_EQ(re.match_count(), 0);
    EXPECT_EQ(re.submatch_text(1, 1), "");
    // The object works normally afterwards.
    ASSERT_TRUE(re.execute("(a{3})!$", line));
    EXPECT_EQ(re.submatch_text(1, 1), "aaa");
}

// The lazy groups step over a 4 MB title one character at a time; the step limit that
// stops runaway patterns must leave room for that.
TEST(RegexObjectTest, AFourMegabyteTitleIsMatchedWhole) {
    std::string title;
    title.reserve(4 * 1024 * 1024 + 16);
    // The loop stops at the first append that brings the title to 4 MiB or more, so the title ends
    // a few bytes past that size.
    for (int i = 0; title.size() < 4 * 1024 * 1024; ++i) title += G("分享") + std::to_string(i % 10) + " ";
    RegexObject re;
    ASSERT_TRUE(re.execute(kResultPattern, block(title, "http://a/1") + "\n" + block("next", "http://b/2")));
    ASSERT_EQ(re.match_count(), 2);
    // Comparing with == keeps a failure from printing 4 MB of text; only the size is printed.
    EXPECT_TRUE(re.submatch_text(1, 1) == title) << re.submatch_text(1, 1).size() << " bytes";
    EXPECT_EQ(re.submatch_text(1, 2), "http://a/1");
    EXPECT_EQ(re.submatch_text(2, 1), "next");
}

TEST(RegexObjectTest, ResultPatternOnLongLinesAndJunk) {
    RegexObject re;
    // A single 300 KB line: titles without a link after them make the lazy group stretch.
    std::string line;
    // The leftmost match starts at each orphan, and its lazy title stretches over the x's to the
    // following block's link. That gives 100 matches, one per orphan.
    for (int i = 0; i < 100; ++i)
        line += "sogou_preview_title=\"orphan " + std::string(1000, 'x') + "\" " + block("t", "l") +
                std::string(1000, ' ');
    ASSERT_TRUE(re.execute(kResultPattern, line));
    EXPECT_EQ(re.match_count(), 100);

    // Megabytes of random bytes, zero bytes included: the text ends at the first zero.
    std::mt19937 random(7);
    std::string junk(3 * 1024 * 1024, '\0');
    // Bytes fall between 1 and 255 and are never zero, so the whole junk is read and the appended
    // block gives the last match.
    for (char& c : junk) c = static_cast<char>(random() % 255 + 1);
    junk += block("end", "l");
    ASSERT_TRUE(re.execute(kResultPattern, junk));
    EXPECT_EQ(re.submatch_text(re.match_count(), 1), "end");
    // Line breaks among the random bytes split ".+" into many separate matches.
    ASSERT_TRUE(re.execute(".+", junk));
    EXPECT_GT(re.match_count(), 1000);
    junk[10] = '\0';
    // "[^]" matches any character, line breaks included, so the single match is the text before
    // the zero placed at index 10.
    ASSERT_TRUE(re.execute("[^]+", junk));
    ASSERT_EQ(re.match_count(), 1);
    EXPECT_EQ(re.match_text(1), junk.substr(0, 10));
}

}  // namespace
}  // namespace tolvani
