#pragma once
// A result row as the lists keep it: the texts of a ResultRow packed into one
// immutable block, shared by reference between the store and the window's mirror.
//
// A ResultRow costs ten strings (320 bytes) and several heap blocks before its first
// byte of text, and the store and the window each kept a copy. A SharedRow is one
// pointer; its block holds a 44-byte header and the texts, byte for byte (zero bytes
// included). Copying one only counts a reference, so handing a changed row to the window
// copies no text. A change makes a new block: a block never changes once built, so any
// thread may read it while another holds a copy.

#include <cstdint>
#include <string_view>

#include "results/result.h"

namespace tolvani {

class SharedRow final {
  public:
    SharedRow() noexcept = default;  // the empty row: every text "", no block
    explicit SharedRow(const ResultRow& row);
    SharedRow(std::string_view number, std::string_view title, std::string_view link,
              std::string_view link_state = {}, std::string_view link_note = {});

    SharedRow(const SharedRow& other) noexcept;
    SharedRow(SharedRow&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SharedRow& operator=(const SharedRow& other) noexcept;
    SharedRow& operator=(SharedRow&& other) noexcept;
    ~SharedRow();

    std::string_view number() const { return field(0); }
    std::string_view title() const { return field(1); }
    std::string_view link() const { return field(2); }
    std::string_view link_state() const { return field(3); }
    std::string_view link_note() const { return field(4); }
    std::string_view code() const { return field(5); }
    std::string_view sources() const { return field(6); }
    std::string_view times() const { return field(7); }
    std::string_view places() const { return field(8); }
    std::string_view full_title() const { return field(9); }
    std::string_view cell(ResultColumn column) const;
    LinkState state() const;  // Unchecked for a text that is no state

    // A copy with one cell, or the state and its note, replaced.
    SharedRow with_cell(ResultColumn column, std::string_view text) const;
    SharedRow with_link(std::string_view state, std::string_view note) const;
    // The row as another list takes it: numbered `number`, its link state and note cleared.
    SharedRow renumbered(std::string_view number) const;

    ResultRow unpack() const;
    bool operator==(const SharedRow& other) const;

  private:
    static constexpr int kFields = 10;
    using Fields = std::string_view[kFields];
    struct Block;

    explicit SharedRow(const std::string_view (&fields)[kFields]);
    void fields(std::string_view (&out)[kFields]) const;
    std::string_view field(int i) const;
    void release() noexcept;

    Block* block_ = nullptr;
};

}  // namespace tolvani
