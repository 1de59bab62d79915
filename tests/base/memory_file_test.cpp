/*
 * Checks MemoryFile, which keeps data records and text lines in one buffer with one position. Data
 * records are lists of byte strings that must read back exactly and are refused whole when cut off
 * or forged. Lines read back without their breaks. Writes go in at the position and overwrite what
 * is there, and a closed file holds nothing and takes no writes.
 */
#include "base/memory_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvani {
namespace {

// Items that byte-wise framing could lose: an empty string, embedded zero bytes, a CR LF pair, and
// one item longer than 65535 bytes.
const std::vector<Bytes> kItems = {"", std::string("a\0b\0", 4), "\xD5\xE6\r\n",
                                   std::string(70000, '\0') + "end"};

TEST(MemoryFile, DataRecordsComeBackUnchanged) {
    MemoryFile file;
    ASSERT_TRUE(file.write_data(kItems));
    ASSERT_TRUE(file.write_data({}));
    ASSERT_TRUE(file.write_data({"last"}));
    EXPECT_TRUE(file.at_end());  // writing leaves the position after the data
    file.seek_to_start();
    EXPECT_FALSE(file.at_end());

    // Starting from a non-empty list shows that read_data replaces the list's contents rather than
    // appending to them.
    std::vector<Bytes> read{"stale"};
    ASSERT_TRUE(file.read_data(read));
    EXPECT_EQ(read, kItems);
    ASSERT_TRUE(file.read_data(read));
    EXPECT_TRUE(read.empty());
    ASSERT_TRUE(file.read_data(read));
    EXPECT_EQ(read, std::vector<Bytes>{"last"});
    EXPECT_TRUE(file.at_end());
    EXPECT_FALSE(file.read_data(read));
}

// Every cut-off record and a few forged headers: false, the items untouched, and the
// position unchanged (the text can still be read as a line).
TEST(MemoryFile, GarbageIsRefusedWithoutReadingPastTheEnd) {
    MemoryFile whole;
    ASSERT_TRUE(whole.write_data({"abc", "de"}));
    const Bytes record = whole.contents();

    // Besides the forged headers, every cut of a good record is tried, from zero bytes up to one
    // byte short of whole.
    std::vector<Bytes> garbage = {"hello", "TVD1\xFF\xFF\xFF\x7F",
                                  std::string("TVD1\x01\0\0\0\xFF\xFF\xFF\xFF", 12),
                                  std::string("TVD1\x02\0\0\0\x01\0\0\0", 12)};
    for (std::size_t cut = 0; cut < record.size(); ++cut) garbage.push_back(record.substr(0, cut));

    for (const Bytes& bytes : garbage) {
        MemoryFile file;
        ASSERT_TRUE(file.write_text(bytes));
        file.seek_to_start();
        std::vector<Bytes> items{"kept"};
        EXPECT_FALSE(file.read_data(items)) << testing::PrintToString(bytes);
        EXPECT_EQ(items, std::vector<Bytes>{"kept"});
        // A refused read leaves the position where it was, so the same bytes read as a line. When
        // there is no newline, find gives npos and substr returns the whole text.
        EXPECT_EQ(file.read_line(), bytes.substr(0, bytes.find('\n')));
    }
}

TEST(MemoryFile, LinesWithoutTheirBreaks) {
    MemoryFile file;
    // Both CR LF and LF end a line, but a lone CR inside "thr\ree" does not. The second write's CR
    // LF ends the last line, so no empty line follows it.
    ASSERT_TRUE(file.write_text("one\r\ntwo\n\nthr\ree"));
    ASSERT_TRUE(file.write_text("\r\n"));
    file.seek_to_start();
    std::vector<std::string> lines;
    while (!file.at_end()) lines.push_back(file.read_line());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "thr\ree"}));
    EXPECT_EQ(file.read_line(), "");
}

TEST(MemoryFile, WritingAfterSeekOverwrites) {
    MemoryFile file;
    ASSERT_TRUE(file.write_text("abcdef"));
    file.seek_to_start();
    ASSERT_TRUE(file.write_text("XY"));
    EXPECT_EQ(file.contents(), "XYcdef");
    // The overwrite leaves the position at 2, so reading goes on from "cdef".
    EXPECT_EQ(file.read_line(), "cdef");
}

TEST(MemoryFile, ClosedFileHoldsNothing) {
    MemoryFile file;
    ASSERT_TRUE(file.write_data(kItems));
    file.close();
    EXPECT_TRUE(file.contents().empty());
    EXPECT_TRUE(file.at_end());
    EXPECT_FALSE(file.write_text("x"));
    std::vector<Bytes> items;
    file.seek_to_start();
    EXPECT_FALSE(file.read_data(items));
    EXPECT_EQ(file.read_line(), "");
}

}  // namespace
}  // namespace tolvani
