#include "tests/support/TemporaryDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Testing {

namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory() : _path(fs::canonical(fs::temp_directory_path()) / "qxapi-XXXXXX") {
    if (::mkdtemp(_path.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), _path);
    }
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(_path, ignored);
}

std::vector<std::string> TemporaryDirectory::list(std::string_view suffix) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(_path)) {
        const std::string name = entry.path().filename();
        if (name.size() >= suffix.size() && std::equal(suffix.rbegin(), suffix.rend(), name.rbegin())) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string TemporaryDirectory::read(const std::string& name) const {
    std::ifstream file;
    file.exceptions(std::ios::failbit);
    file.open(path(name), std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::string TemporaryDirectory::write(const std::string& name, std::string_view contents) const {
    std::ofstream file;
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(path(name), std::ios::binary);
    file << contents << std::flush;
    return path(name);
}

}  // namespace Testing
