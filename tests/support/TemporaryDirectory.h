#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Testing {

/// A fresh, empty directory that the destructor removes with everything in it. Failures throw.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();

    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    /// Absolute, free of symbolic links, and without a trailing slash.
    const std::string& path() const { return _path; }

    /// The path of the entry `name`, which need not exist.
    std::string path(const std::string& name) const { return _path + '/' + name; }

    /// The names of the entries that end in `suffix`, sorted.
    std::vector<std::string> list(std::string_view suffix = {}) const;

    std::string read(const std::string& name) const;

    /// Creates or replaces the file `name`, and returns its path.
    std::string write(const std::string& name, std::string_view contents) const;

private:
    std::string _path;
};

}  // namespace Testing
