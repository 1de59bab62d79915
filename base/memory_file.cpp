#include "base/memory_file.h"

#include <cstdint>

namespace tolvani {

namespace {

// A data record: the tag, the item count, then each item's length and bytes; numbers
// are 4 bytes, little-endian.
constexpr std::string_view kRecordTag = "TVD1";

void put_u32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

bool get_u32(std::string_view in, std::size_t& at, std::uint32_t& value) {
    if (at > in.size() || in.size() - at < 4) return false;
    value = 0;
    for (int k = 0; k < 4; ++k)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + k])) << (8 * k);
    at += 4;
    return true;
}

}  // namespace

bool MemoryFile::write_data(const std::vector<Bytes>& items) {
    if (closed_ || items.size() > UINT32_MAX) return false;
    std::size_t size = kRecordTag.size() + 4;
    for (const Bytes& item : items) {
        if (item.size() > UINT32_MAX) return false;
        size += 4 + item.size();
    }
    // The record is written straight into the file: page bodies are large, and a copy
    // built aside first would double the work.
    Bytes header(kRecordTag);
    put_u32(header, static_cast<std::uint32_t>(items.size()));
    const std::size_t start = position_;
    if (data_.size() < start + size) data_.resize(start + size);
    std::size_t at = start;
    auto put = [this, &at](std::string_view bytes) {
        data_.replace(at, bytes.size(), bytes);
        at += bytes.size();
    };
    put(header);
    for (const Bytes& item : items) {
        Bytes length;
        put_u32(length, static_cast<std::uint32_t>(item.size()));
        put(length);
        put(item);
    }
    position_ = at;
    return true;
}

bool MemoryFile::read_data(std::vector<Bytes>& items) {
    if (closed_ || position_ > data_.size()) return false;
    const std::string_view in(data_);
    std::size_t at = position_;
    if (in.size() - at < kRecordTag.size() || in.substr(at, kRecordTag.size()) != kRecordTag) return false;
    at += kRecordTag.size();
    std::uint32_t count = 0;
    if (!get_u32(in, at, count)) return false;
    // Every item needs at least its length field: a count beyond that is garbage.
    if (count > (in.size() - at) / 4) return false;
    std::vector<Bytes> read;
    read.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint32_t length = 0;
        if (!get_u32(in, at, length) || length > in.size() - at) return false;
        read.emplace_back(in.substr(at, length));
        at += length;
    }
    items = std::move(read);
    position_ = at;
    return true;
}

bool MemoryFile::write_text(std::string_view text) {
    if (closed_) return false;
    // Writing overwrites from the position and extends the file as needed.
    const std::size_t overlap = std::min(text.size(), data_.size() - position_);
    data_.replace(position_, overlap, text);
    position_ += text.size();
    return true;
}

Text MemoryFile::read_line() {
    if (closed_ || position_ >= data_.size()) return {};
    const std::size_t line_feed = data_.find('\n', position_);
    const std::size_t end = line_feed == Bytes::npos ? data_.size() : line_feed;
    std::size_t content_end = end;
    if (line_feed != Bytes::npos && content_end > position_ && data_[content_end - 1] == '\r') --content_end;
    Text line = data_.substr(position_, content_end - position_);
    position_ = line_feed == Bytes::npos ? data_.size() : line_feed + 1;
    return line;
}

bool MemoryFile::at_end() const { return closed_ || position_ >= data_.size(); }

void MemoryFile::seek_to_start() { position_ = 0; }

void MemoryFile::close() {
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
    closed_ = true;
}

}  // namespace tolvani
