#pragma once
#include <cstddef>
#include <vector>

#include "base/text.h"

namespace tolvani {

// An in-memory file with a read/write position. write_data stores a list of byte
// arrays that read_data gives back unchanged.
class MemoryFile final {
  public:
    bool write_data(const std::vector<Bytes>& items);
    // false when the bytes at the position are not a record written by write_data.
    bool read_data(std::vector<Bytes>& items);
    bool write_text(std::string_view text);  // no line break added
    Text read_line();                        // without its CR LF / LF
    bool at_end() const;
    void seek_to_start();
    void close();
    const Bytes& contents() const { return data_; }

  private:
    Bytes data_;
    std::size_t position_ = 0;
    bool closed_ = false;
};

}  // namespace tolvani
