#include "qxapi/Backend/Common/TableFormatter.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <ostream>
#include <string_view>

#include "qxapi/Backend/Common/FastOStream.h"

namespace Quarrix {
namespace {

using RowVec = TableFormatter::RowVec;

template <typename Vector>
auto& growTo(Vector& vector, size_t index) {
    if (index >= vector.size()) {
        vector.resize(index + 1);
    }
    return vector.at(index);
}

std::string_view cellOrNothing(const RowVec& row, size_t column) {
    return column < row.size() ? row[column] : std::string_view();
}

char xmlchar(char c) {
    return c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string wordToTag(std::string_view word) {
    std::string tag(word);
    std::transform(tag.begin(), tag.end(), tag.begin(), xmlchar);
    return tag;
}

void outputRowText(std::ostream& os, const RowVec& row, const std::vector<size_t>& widths) {
    constexpr const char* SEPARATOR = "    ";
    os << SEPARATOR;
    for (size_t i = 0; i < row.size(); ++i) {
        os << std::left << std::setw(static_cast<int>(widths[i])) << row[i] << SEPARATOR;
    }
    os << std::endl;
}

void outputElement(std::ostream& os, std::string_view tag, std::string_view text) {
    os << "   <" << tag << '>' << text << "</" << tag << '>' << std::endl;
}

void outputRowHTML(std::ostream& os, const RowVec& row, const char* tag, size_t columns) {
    os << "  <tr>" << std::endl;
    for (size_t i = 0; i < columns; ++i) {
        outputElement(os, tag, cellOrNothing(row, i));
    }
    os << "  </tr>" << std::endl;
}

void outputRowXML(std::ostream& os, const RowVec& row, const std::string& rowtag, const RowVec& header) {
    os << "  <" << rowtag << '>' << std::endl;
    for (size_t i = 0; i < std::max(row.size(), header.size()); ++i) {
        const std::string tag = i < header.size() ? wordToTag(header[i]) : "column" + std::to_string(i);
        outputElement(os, tag, wordToTag(cellOrNothing(row, i)));
    }
    os << "  </" << rowtag << '>' << std::endl;
}

void outputRowPython(std::ostream& os, const RowVec& row, size_t columns) {
    os << "  (";
    for (size_t i = 0; i < columns; ++i) {
        os << '"' << cellOrNothing(row, i) << "\", ";
    }
    os << ")," << std::endl;
}

}  // namespace

TableFormatter::~TableFormatter() = default;

void TableFormatter::setPrecision(int precision) {
    _precision = std::max(precision, 0);
}

void TableFormatter::setHeader(size_t icol, const std::string& name) {
    growTo(_header, icol) = name;
}

void TableFormatter::setCell(size_t irow, size_t icol, const std::string& name) {
    growTo(growTo(_cells, irow), icol) = name;
}

template <typename Number>
void TableFormatter::setNumber(size_t irow, size_t icol, Number value) {
    StaticOStream<128> text;
    text.setprecision(static_cast<size_t>(_precision)) << value;
    setCell(irow, icol, text.ends());
}

void TableFormatter::setCell(size_t irow, size_t icol, uint32_t value) {
    setNumber(irow, icol, value);
}

void TableFormatter::setCell(size_t irow, size_t icol, int32_t value) {
    setNumber(irow, icol, value);
}

void TableFormatter::setCell(size_t irow, size_t icol, int64_t value) {
    setNumber(irow, icol, value);
}

void TableFormatter::setCell(size_t irow, size_t icol, uint64_t value) {
    setNumber(irow, icol, value);
}

void TableFormatter::setCell(size_t irow, size_t icol, double value) {
    setNumber(irow, icol, value);
}

size_t TableFormatter::nbRows() const {
    size_t columns = _header.size();
    for (const RowVec& row : _cells) {
        columns = std::max(columns, row.size());
    }
    return columns;
}

void TableFormatter::computeWidths(std::vector<size_t>& widths) const {
    widths.resize(nbRows());
    for (size_t i = 0; i < widths.size(); ++i) {
        widths[i] = cellOrNothing(_header, i).size();
        for (const RowVec& row : _cells) {
            widths[i] = std::max(widths[i], cellOrNothing(row, i).size());
        }
    }
}

void TableFormatter::toText(std::ostream& os) const {
    std::vector<size_t> widths;
    computeWidths(widths);
    outputRowText(os, _header, widths);
    for (const RowVec& row : _cells) {
        outputRowText(os, row, widths);
    }
}

void TableFormatter::toHTML(std::ostream& os) const {
    const size_t columns = nbRows();
    os << "<table border=\"1\">" << std::endl << " <thead>" << std::endl;
    outputRowHTML(os, _header, "th", columns);
    os << " </thead>" << std::endl << " <tbody>" << std::endl;
    for (const RowVec& row : _cells) {
        outputRowHTML(os, row, "td", columns);
    }
    os << " </tbody>" << std::endl << "</table>" << std::endl;
}

void TableFormatter::toXML(std::ostream& os, const std::string& toptag_, const std::string& rowtag_,
                           const std::string& title) const {
    const std::string toptag = wordToTag(toptag_);
    const std::string rowtag = wordToTag(rowtag_);
    os << '<' << toptag << " name=\"" << title << "\">" << std::endl;
    for (const RowVec& row : _cells) {
        outputRowXML(os, row, rowtag, _header);
    }
    os << "</" << toptag << '>' << std::endl;
}

void TableFormatter::toPython(std::ostream& os) const {
    const size_t columns = nbRows();
    os << '[' << std::endl;
    for (const RowVec& row : _cells) {
        outputRowPython(os, row, columns);
    }
    os << ']' << std::endl;
}

}  // namespace Quarrix
