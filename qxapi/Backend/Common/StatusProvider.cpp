#include "qxapi/Backend/Common/StatusProvider.h"

#include "qxapi/Backend/Common/TableFormatter.h"

namespace Quarrix {

StatusProvider::~StatusProvider() = default;

void StatusProvider::dumpStatus(std::ostream& oss) {
    TableFormatter table;
    dumpStatus(table);
    table.toHTML(oss);
}

void StatusProvider::dumpDebug(std::ostream& oss) {
    TableFormatter table;
    dumpDebug(table);
    table.toHTML(oss);
}

void StatusProvider::dumpStatus(TableFormatter&) {}

void StatusProvider::dumpDebug(TableFormatter&) {}

}  // namespace Quarrix
