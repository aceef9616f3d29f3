// libFuzzer entry: any bytes either load or are refused with a FileError; what loads
// and can be written must read back and write the same bytes again.
#include <cstdint>
#include <string>

#include "RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kavi::Dataset d;
    try {
        d = kavi::datapacket::read(bytes, "fuzz.xml");
    } catch (const kavi::FileError&) {
        return 0;
    }
    kavi::fuzz::checkRoundTrip(d);
    return 0;
}
