/*
 * Creates a uniquely named folder and moves the process into it, then on destruction goes back and
 * deletes it.
 */
#include "support/TemporaryFolder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "duskwend-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

TemporaryFolder::~TemporaryFolder() {
    // Error codes instead of exceptions: a destructor must not throw.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TemporaryFolder::write(const std::string& name, const std::string& contents) const {
    std::ofstream(path_ / name, std::ios::binary) << contents;
}

std::string TemporaryFolder::read(const std::string& name) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(path_ / name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// remove_all deletes this link without following it, so the build's data stays.
void linkGameData(const TemporaryFolder& folder) {
    std::filesystem::create_directory_symlink(std::filesystem::path(DUSKWEND_RUN_DIR) / "data", folder.path() / "data");
}
