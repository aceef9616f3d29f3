// libFuzzer entry: any bytes either load or are refused with a FileError; what loads
// and can be written must read back and write the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "datapacket/DataPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kavi::Dataset d;
    try {
        d = kavi::datapacket::read(bytes, "fuzz.xml");
    } catch (const kavi::FileError&) {
        return 0;
    }
    for (bool ok = d.first(); ok; ok = d.next())
        for (std::size_t f = 0; f < d.fields().size(); ++f) (void)d.get(static_cast<int>(f)).asText();
    std::string once;
    try {
        once = kavi::datapacket::write(d);
    } catch (const kavi::FileError&) {
        return 0;
    }
    kavi::Dataset again = kavi::datapacket::read(once, "again.xml");  // must not throw
    if (kavi::datapacket::write(again) != once) std::abort();
    return 0;
}
