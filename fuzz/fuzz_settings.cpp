// Loading a hostile settings file and splitting it into extra sites as a search does.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "search/search_target.h"
#include "settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvani;
    // Runs once per process: a temp directory named with the process id is created and exported as
    // TOLVANI_RUN_DIR before the first settings path is asked for.
    static const std::filesystem::path dir = [] {
        auto d =
            std::filesystem::temp_directory_path() / ("tolvani-fuzz-settings-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        setenv("TOLVANI_RUN_DIR", d.c_str(), 1);
        return d;
    }();
    {
        // The inner scope closes the stream, flushing the bytes before load_other_sites reads the
        // file; trunc drops the previous input's bytes.
        std::ofstream out(settings_file_path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    (void)extra_site_targets(load_other_sites().sites);
    return 0;
}
