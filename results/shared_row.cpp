/*
 * Packs a row's ten texts into one heap block: a Block header with an atomic reference count and
 * the end offset of each text, followed directly by the text bytes. Copies share the block and
 * only change the count, and the last release destroys and frees it. Every change (with_cell,
 * with_link, renumbered) reads the current views and builds a fresh block, so a built block is
 * never written again. The slots follow the order of ResultRow's members, not the column order,
 * and field_of maps a column to its slot.
 */
#include "results/shared_row.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace tolvani {

namespace {

// Slot 4 holds link_note, which no column shows, so Code, Source and Times each sit one slot past
// their column index; for example Code, column 4, is slot 5.
int field_of(ResultColumn column) {
    switch (column) {
        case ResultColumn::Number:
            return 0;
        case ResultColumn::Title:
            return 1;
        case ResultColumn::Link:
            return 2;
        case ResultColumn::Code:
            return 5;
        case ResultColumn::Source:
            return 6;
        case ResultColumn::Times:
            return 7;
        case ResultColumn::LinkState:
            break;
    }
    return 3;
}

}  // namespace

// The header; the texts follow it, one after another, ends[i] marking where text i ends.
struct SharedRow::Block {
    std::atomic<std::uint32_t> refs{1};
    // ends[i] is the offset just past text i, counted from the first text byte; text i starts at
    // ends[i-1], or at 0 for the first text.
    std::uint32_t ends[kFields] = {};

    // The text bytes start right after the header in the same allocation.
    char* text() { return reinterpret_cast<char*>(this + 1); }
    const char* text() const { return reinterpret_cast<const char*>(this + 1); }
};

SharedRow::SharedRow(const std::string_view (&fields)[kFields]) {
    std::size_t total = 0;
    for (std::string_view f : fields) total += f.size();
    // A row whose texts are all empty keeps block_ null, and field() answers "" for it.
    if (total == 0) return;  // the empty row needs no block
    // The offsets are 32-bit, so the texts together may not pass 4 GiB minus one byte.
    if (total > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("result row too long");
    // One allocation holds the header and the texts; the placement new starts refs at 1 for this
    // holder.
    void* memory = ::operator new(sizeof(Block) + total);
    auto* block = new (memory) Block;
    char* out = block->text();
    std::uint32_t end = 0;
    // For example, texts "1", "ab" and "" give ends 1, 3 and 3 for the first three slots.
    for (int i = 0; i < kFields; ++i) {
        // memcpy is skipped for an empty view, whose data() may be null.
        if (!fields[i].empty()) std::memcpy(out + end, fields[i].data(), fields[i].size());
        end += static_cast<std::uint32_t>(fields[i].size());
        block->ends[i] = end;
    }
    block_ = block;
}

SharedRow::SharedRow(const ResultRow& row)
    : SharedRow(Fields{row.number, row.title, row.link, row.link_state, row.link_note, row.code, row.sources,
                       row.times, row.places, row.full_title}) {}

SharedRow::SharedRow(std::string_view number, std::string_view title, std::string_view link,
                     std::string_view link_state, std::string_view link_note)
    : SharedRow(Fields{number, title, link, link_state, link_note, {}, {}, {}, {}, {}}) {}

SharedRow::SharedRow(const SharedRow& other) noexcept : block_(other.block_) {
    // A relaxed increment is enough: the copier already holds a reference, so the block cannot be
    // freed in the meantime.
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

SharedRow& SharedRow::operator=(const SharedRow& other) noexcept {
    // The count is raised before release(), so assigning a row to itself, or to another holder of
    // the same block, cannot free the block first.
    if (other.block_) other.block_->refs.fetch_add(1, std::memory_order_relaxed);
    release();
    block_ = other.block_;
    return *this;
}

SharedRow& SharedRow::operator=(SharedRow&& other) noexcept {
    // Without this check, a self-move would release the only reference and then keep the freed
    // pointer.
    if (this != &other) {
        release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

SharedRow::~SharedRow() { release(); }

void SharedRow::release() noexcept {
    // The last holder frees the block; acq_rel makes every other holder's reads happen first.
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The block was built by placement new on raw memory, so it is destroyed and freed by
        // hand.
        block_->~Block();
        ::operator delete(block_);
    }
    block_ = nullptr;
}

std::string_view SharedRow::field(int i) const {
    if (!block_) return {};
    // With ends 1, 3, 3, field(1) covers bytes 1 up to 3 and field(2) is empty.
    const std::uint32_t begin = i == 0 ? 0 : block_->ends[i - 1];
    return {block_->text() + begin, block_->ends[i] - begin};
}

void SharedRow::fields(std::string_view (&out)[kFields]) const {
    for (int i = 0; i < kFields; ++i) out[i] = field(i);
}

std::string_view SharedRow::cell(ResultColumn column) const { return field(field_of(column)); }

LinkState SharedRow::state() const {
    return link_state_from_text(link_state()).value_or(LinkState::Unchecked);
}

// The views point into this row's block, which stays alive while the constructor copies them into
// the new block.
SharedRow SharedRow::with_cell(ResultColumn column, std::string_view text) const {
    std::string_view f[kFields];
    fields(f);
    f[field_of(column)] = text;
    return SharedRow(f);
}

SharedRow SharedRow::with_link(std::string_view state, std::string_view note) const {
    std::string_view f[kFields];
    fields(f);
    f[3] = state;
    f[4] = note;
    return SharedRow(f);
}

SharedRow SharedRow::renumbered(std::string_view number) const {
    std::string_view f[kFields];
    fields(f);
    f[0] = number;
    f[3] = {};
    f[4] = {};
    return SharedRow(f);
}

ResultRow SharedRow::unpack() const {
    ResultRow row;
    row.number = number();
    row.title = title();
    row.link = link();
    row.link_state = link_state();
    row.link_note = link_note();
    row.code = code();
    row.sources = sources();
    row.times = times();
    row.places = places();
    row.full_title = full_title();
    return row;
}

bool SharedRow::operator==(const SharedRow& other) const {
    // The same block, or both null, means equal without comparing texts; different blocks may
    // still hold equal texts and are compared field by field.
    if (block_ == other.block_) return true;
    for (int i = 0; i < kFields; ++i)
        if (field(i) != other.field(i)) return false;
    return true;
}

}  // namespace tolvani
