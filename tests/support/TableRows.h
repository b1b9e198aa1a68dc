#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "qxapi/Backend/Common/TableFormatter.h"

namespace Testing {

using TableRow = std::vector<std::string>;

/// The cells of the table that `fill` makes, each row at full width. Row 0 is the header.
template <typename Fill>
std::vector<TableRow> tableRows(Fill fill) {
    Quarrix::TableFormatter table;
    fill(table);
    std::stringstream html;
    table.toHTML(html);

    const std::string opening = "   <td>";
    std::vector<TableRow> rows;
    for (std::string line; std::getline(html, line);) {
        if (line == "  <tr>") {
            rows.emplace_back();
        } else if (line.rfind("   <t", 0) == 0) {
            rows.back().push_back(line.substr(opening.size(), line.rfind("</") - opening.size()));
        }
    }
    return rows;
}

}  // namespace Testing
