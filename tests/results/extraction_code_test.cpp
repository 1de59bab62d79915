// The extraction code found beside a share link, in its title or in the link itself.
#include "results/extraction_code.h"

#include <gtest/gtest.h>

namespace tolvani {
namespace {

struct CodeCase {
    const char* title;  // UTF-8
    const char* link;
    const char* code;
};

TEST(ExtractionCode, FoundInEachWordingOfTitleAndLink) {
    const CodeCase cases[] = {
        {"电影合集 提取码：8k2f", "https://pan.baidu.com/s/1a", "8k2f"},
        {"电影合集 提取码:8k2f 高清", "", "8k2f"},
        {"资料 密码: ab12", "", "ab12"},
        {"资料 访问码=Zx9Q", "", "Zx9Q"},
        {"资料 验证码 7777", "", "7777"},
        {"资料 提取密码：qwer", "", "qwer"},
        {"资料 code:a1b2", "", "a1b2"},
        {"资料 pwd=a1b2", "", "a1b2"},
        {"资料 PWD a1b2", "", "a1b2"},
        {"资料提取码x7y8", "", "x7y8"},  // nothing between
        // Full-width colon, letters and digits count as their ASCII forms.
        {"资料 提取码：ＡＢ１２", "", "AB12"},
        {"资料 提取码　ｋ９ｍ２", "", "k9m2"},  // ideographic space
        // The link's own code first.
        {"资料 提取码：aaaa", "https://pan.baidu.com/s/1a?pwd=bbbb", "bbbb"},
        {"资料", "https://pan.baidu.com/s/1a?from=x&pwd=c3d4#top", "c3d4"},
        // Two codes in one title: the first.
        {"卷一 提取码：1111 卷二 提取码：2222", "", "1111"},
        // No code.
        {"资料 提取码：abcde", "", ""},  // five letters: a word, not a code
        {"资料 提取码：ab1", "", ""},
        {"barcode1234 扫描", "", ""},  // a keyword inside a word
        {"电影合集 高清 2023", "https://pan.baidu.com/s/1a", ""},
        {"", "https://pan.baidu.com/s/1a?pwd=abcde", ""},
        {"", "", ""},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(find_extraction_code(c.title, c.link), c.code) << c.title << " | " << c.link;
}

TEST(ExtractionCode, FoldsOnlyFullWidthForms) {
    EXPECT_EQ(fold_full_width("ＡＢｃ１：！～　中文"), "ABc1:!~ 中文");
    // A cut-off sequence and bytes that are no UTF-8 stay as they are.
    EXPECT_EQ(fold_full_width("a\xEF\xBC"), "a\xEF\xBC");
    EXPECT_EQ(fold_full_width("\xFF\xEF"), "\xFF\xEF");
}

}  // namespace
}  // namespace tolvani
