#pragma once
// What every fuzz target checks of a packet that loaded: its values all show as text, and
// if the writer takes it, the bytes written read back and write the same bytes again.
#include <cstdlib>
#include <string>

#include "datapacket/DataPacket.h"

namespace kavi::fuzz {

// The written bytes, or empty when the writer refuses the dataset (a value the format
// cannot hold, which the lenient reader may let in).
inline std::string checkRoundTrip(kavi::Dataset& d) {
    for (bool ok = d.first(); ok; ok = d.next())
        for (std::size_t f = 0; f < d.fields().size(); ++f) (void)d.get(static_cast<int>(f)).asText();
    std::string once;
    try {
        once = kavi::datapacket::write(d);
    } catch (const kavi::FileError&) {
        return {};
    }
    kavi::Dataset again = kavi::datapacket::read(once, "again.xml");  // must not throw
    if (kavi::datapacket::write(again) != once) std::abort();
    return once;
}

}  // namespace kavi::fuzz
