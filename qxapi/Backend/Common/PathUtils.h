#pragma once

#include <string>

#include <boost/filesystem/path.hpp>

namespace Quarrix {

/// The path as the system takes it. `isdir` has no effect.
std::string path_to_string(const boost::filesystem::path& p, bool isdir);

/// `p` without its last `n` components; empty if it has no more than that.
boost::filesystem::path parent_path(const boost::filesystem::path& p, int n);

/// The absolute path without symbolic links, "." or "..". A relative `p` starts from
/// boost::filesystem::initial_path(). A path that cannot be resolved, such as that of a missing file, is only
/// made absolute.
/// @throws boost::filesystem::filesystem_error if the working directory cannot be found out.
boost::filesystem::path resolve_file(const boost::filesystem::path& p);
boost::filesystem::path resolve_dir(const boost::filesystem::path& p);

}  // namespace Quarrix
