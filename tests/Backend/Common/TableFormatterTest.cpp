/*
 * Checks how a table of cells is written as text, HTML, XML and Python, and how a provider of
 * status pages passes such a table on as HTML. Five tests share a fixture that builds one uneven
 * table afresh for each of them and compare column widths or whole outputs. The remaining tests
 * fill tables of their own, for number formats and for the pages of a provider.
 */
#include "qxapi/Backend/Common/TableFormatter.h"

#include <sstream>

#include <gmock/gmock.h>

#include "qxapi/Backend/Common/StatusProvider.h"

namespace Quarrix {
namespace {

/// One row is longer than the header and has a gap; the other is shorter.
class RaggedTable : public testing::Test {
protected:
    RaggedTable() {
        table.setHeader(0, "Last Update");
        table.setHeader(1, "n");
        // Row numbers leave out the header. Row 1 is created before row 0, and column 0 of row 0
        // is never set.
        table.setCell(1, 0, "<B>Just Now");
        table.setCell(0, 2, "z");
        table.setCell(0, 1, -500);
    }

    TableFormatter table;
    std::ostringstream os;
};

TEST_F(RaggedTable, CountsColumns) {
    // Five stale entries of 99 must give way to three widths: 11 for "Last Update", 4 for "-500"
    // and 1 for "z". The header counts as the third row.
    std::vector<size_t> widths(5, 99);
    table.computeWidths(widths);
    EXPECT_THAT(widths, testing::ElementsAre(11, 4, 1));
    EXPECT_EQ(table.nbRows(), 3u);
}

TEST_F(RaggedTable, AsText) {
    // Padding uses the fill character of the stream: "n" needs three dots to reach 4, the gap
    // takes eleven, and the shorter row ends after its one cell.
    os.fill('.');
    table.toText(os);
    EXPECT_EQ(os.str(),
              "    Last Update    n...    \n"
              "    ...........    -500    z    \n"
              "    <B>Just Now    \n");
}

TEST_F(RaggedTable, AsHtml) {
    table.toHTML(os);
    EXPECT_EQ(os.str(),
              "<table border=\"1\">\n <thead>\n"
              "  <tr>\n   <th>Last Update</th>\n   <th>n</th>\n   <th></th>\n  </tr>\n"
              " </thead>\n <tbody>\n"
              "  <tr>\n   <td></td>\n   <td>-500</td>\n   <td>z</td>\n  </tr>\n"
              "  <tr>\n   <td><B>Just Now</td>\n   <td></td>\n   <td></td>\n  </tr>\n"
              " </tbody>\n</table>\n");
}

TEST_F(RaggedTable, AsXml) {
    // Element names become lower case with underscores. Column 2 has no header, so its index gives
    // the name.
    table.toXML(os, "All Rows", "Row", "My Title");
    EXPECT_EQ(os.str(),
              "<all_rows name=\"My Title\">\n"
              "  <row>\n   <last_update></last_update>\n   <n>-500</n>\n   <column2>z</column2>\n  </row>\n"
              "  <row>\n   <last_update><b>just_now</last_update>\n   <n></n>\n  </row>\n"
              "</all_rows>\n");
}

TEST_F(RaggedTable, AsPython) {
    table.toPython(os);
    EXPECT_EQ(os.str(), R"([
  ("", "-500", "z", ),
  ("<B>Just Now", "", "", ),
]
)");
}

TEST(TableFormatter, WritesNumbers) {
    TableFormatter table;
    table.setCell(0, 0, UINT32_MAX);
    table.setCell(0, 1, INT64_MIN);
    table.setCell(0, 2, UINT64_MAX);
    table.setPrecision(1);
    table.setCell(0, 3, 1.25);
    // A precision holds for the cells set after it, so 1.25 keeps its one digit. Both values are
    // exact ties and go to the even digit, 1.2 and 2. Of the 301 digits of 1e300, 127 remain.
    table.setPrecision(0);
    table.setCell(0, 4, 2.5);
    table.setCell(0, 5, 1e300);

    std::ostringstream os;
    table.toText(os);
    EXPECT_THAT(os.str(),
                testing::MatchesRegex(" {4}\n +4294967295 +-9223372036854775808 +18446744073709551615 +"
                                      "1\\.2 +2 +1[0-9]{126} +\n"));
}

TEST(StatusProvider, WritesEachPageAsHtml) {
    // The override would hide the inherited overload that takes a stream, hence the using
    // declaration.
    struct DebugOnly : StatusProvider {
        using StatusProvider::dumpDebug;
        std::string getProviderName() const override { return "DebugOnly"; }
        int getPageMask() const override { return PAGE_DEBUG; }
        void dumpDebug(TableFormatter& table) override { table.setCell(0, 0, "busy"); }
    } provider;

    std::ostringstream debug;
    provider.dumpDebug(debug);
    EXPECT_THAT(debug.str(), testing::HasSubstr("<td>busy</td>"));

    std::ostringstream status;
    provider.dumpStatus(status);
    EXPECT_EQ(status.str(),
              "<table border=\"1\">\n <thead>\n  <tr>\n  </tr>\n </thead>\n <tbody>\n </tbody>\n</table>\n");
}

}  // namespace
}  // namespace Quarrix
