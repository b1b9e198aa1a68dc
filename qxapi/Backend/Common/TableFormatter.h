#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Quarrix {

/// A table of texts with one header row, which writes itself as plain text, HTML, XML or a Python list.
///
/// It grows to hold whichever cell is set, and its rows may differ in length. The writers escape nothing, so
/// a cell may hold markup, and text from outside must be escaped before it is set. One thread at a time may
/// use a table.
class TableFormatter {
public:
    using RowVec = std::vector<std::string>;

    virtual ~TableFormatter();

    /// The number of places, 0 to 9, of the doubles that are set from now on; 5 at first.
    void setPrecision(int precision);

    void setHeader(size_t icol, const std::string& name);

    void setCell(size_t irow, size_t icol, const std::string& name);
    void setCell(size_t irow, size_t icol, uint32_t value);
    void setCell(size_t irow, size_t icol, int32_t value);
    void setCell(size_t irow, size_t icol, int64_t value);
    void setCell(size_t irow, size_t icol, uint64_t value);

    /// Fixed-point notation, cut to 127 characters.
    void setCell(size_t irow, size_t icol, double value);

    /// The number of columns, in spite of the name: the length of the longest row, the header included.
    size_t nbRows() const;

    /// Gives, for each column, the length in bytes of its longest cell.
    void computeWidths(std::vector<size_t>& widths) const;

    /// Pads with the stream's fill character, and leaves the stream adjusting to the left.
    void toText(std::ostream& os) const;

    void toHTML(std::ostream& os) const;

    /// The header names the elements; a cell beyond it goes into <columnN>. Tags and cell texts alike come
    /// out in lower case, with '_' for a blank.
    void toXML(std::ostream& os, const std::string& toptag_, const std::string& rowtag_,
               const std::string& title) const;

    /// A list with one tuple of strings for each row; the header is left out.
    void toPython(std::ostream& os) const;

private:
    template <typename Number>
    void setNumber(size_t irow, size_t icol, Number value);

    RowVec _header;
    std::vector<RowVec> _cells;
    int _precision = 5;
};

}  // namespace Quarrix
