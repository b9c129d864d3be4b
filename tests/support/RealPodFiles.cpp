/*
 * Finds the folder of sample POD files from this source file's own path, lists its .pod files and
 * reads one into memory.
 */
#include "RealPodFiles.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace testsupport {

fs::path realPodFolder() {
    // This file lives in <root>/tests/support.
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "shared" /
           "realdata" / "pod";
}

std::vector<fs::path> podFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    // Throws filesystem_error when the folder cannot be opened, so a test checks for it first.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        // std::tolower is undefined for negative values, which a plain char may hold, hence the
        // cast.
        for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && extension == ".pod") files.push_back(entry.path());
    }
    return files;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

}  // namespace testsupport
