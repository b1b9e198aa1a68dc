#include "qxapi/Backend/Common/PathUtils.h"

#include <climits>
#include <cstdlib>

#include <boost/filesystem/operations.hpp>

namespace Quarrix {

namespace fs = boost::filesystem;

std::string path_to_string(const fs::path& p, bool /*isdir*/) {
    return p.native();
}

fs::path parent_path(const fs::path& p, int n) {
    fs::path ancestor = p;
    for (; n > 0 && !ancestor.empty(); --n) {
        ancestor = ancestor.parent_path();
    }
    return ancestor;
}

fs::path resolve_file(const fs::path& p) {
    const fs::path absolute = fs::absolute(p, fs::initial_path());
    char resolved[PATH_MAX];
    return ::realpath(absolute.c_str(), resolved) != nullptr ? fs::path(resolved) : absolute;
}

fs::path resolve_dir(const fs::path& p) {
    return resolve_file(p);
}

}  // namespace Quarrix
