#pragma once

#include <sstream>
#include <string>

namespace Testing {

/// The pretty layout turned into the plain one, provided that no string holds blanks that matter.
inline std::string flatten(const std::string& pretty) {
    std::istringstream words(pretty);
    std::string plain;
    for (std::string word; words >> word;) {
        const bool joined =
            plain.empty() || plain.back() == '(' || plain.back() == '[' || word[0] == ')' || word[0] == ']';
        plain += joined ? word : ' ' + word;
    }
    return plain;
}

}  // namespace Testing
