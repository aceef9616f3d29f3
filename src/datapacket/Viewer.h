#pragma once
// Text views of a data packet for the viewer program: an aligned table or CSV, UTF-8.
#include <ostream>

#include "core/Dataset.h"

namespace kavi::datapacket {

struct ViewOptions {
    bool csv = false;
    bool allRecords = false;  // every record with its number and state, and the change log
};

void printPacket(const Dataset& ds, std::ostream& out, const ViewOptions& opt);

}  // namespace kavi::datapacket
