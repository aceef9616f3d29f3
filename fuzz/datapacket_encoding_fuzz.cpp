// libFuzzer entry for the declared encodings. The first byte picks an encoding, the rest
// is a packet after its XML declaration, as UTF-8. The packet is read declared UTF-8;
// then, written in the picked encoding (when the converter can write it there and back
// unchanged, and the declaration stays in ASCII), read declared in that encoding: both
// must load the same dataset or both be refused. The rest's bytes are also read as they
// are under the picked declaration, which gives the converter bytes that are not in it.
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "RoundTrip.h"

namespace {

// The reader's own decoders (Windows-1252 and its aliases, UTF-8), single-byte and
// multi-byte code pages through the converter, stateful ones, some that do not keep ASCII
// (where the declaration cannot be read and the file must be refused), and a name the
// converter does not know.
constexpr const char* kEncodings[] = {
    "UTF-8",       "windows-1252", "ISO-8859-1", "US-ASCII",    "ISO-8859-15", "windows-1250", "windows-1251",
    "KOI8-R",      "IBM850",       "MACINTOSH",  "ISO-8859-7",  "GB18030",     "EUC-JP",       "SHIFT_JIS",
    "BIG5",        "ISO-2022-JP",  "UTF-7",      "UTF-16LE",    "UTF-16BE",    "UTF-32",       "EBCDIC-CP-US",
    "x-kavi-unknown"};

// The name iconv gives the text written out for a declared name: the reader takes
// ISO-8859-1 for Windows-1252, as browsers do.
const char* writtenAs(const std::string& declared) { return declared == "ISO-8859-1" ? "WINDOWS-1252" : declared.c_str(); }

std::optional<std::string> convert(const char* to, const char* from, const std::string& text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size(), outLeft = out.size();
    char* o = out.data();
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    if (iconv(cd, nullptr, nullptr, &o, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// What a read gives, for comparison: refused (nullopt), or the bytes the dataset writes
// ("" when the writer refuses it).
std::optional<std::string> outcome(const std::string& bytes) {
    kavi::Dataset d;
    try {
        d = kavi::datapacket::read(bytes, "fuzz.xml");
    } catch (const kavi::FileError&) {
        return std::nullopt;
    }
    return kavi::fuzz::checkRoundTrip(d);
}

std::string declaration(const std::string& encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\" standalone=\"yes\"?>  ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string encoding = kEncodings[data[0] % std::size(kEncodings)];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string raw = declaration(encoding) + rest;
    (void)outcome(raw);

    auto written = convert(writtenAs(encoding), "UTF-8", raw);
    if (!written) return 0;  // not valid UTF-8, or not all of it can be written in the encoding
    const std::string decl = declaration(encoding);
    if (written->compare(0, decl.size(), decl) != 0) return 0;  // the encoding does not keep ASCII
    if (convert("UTF-8", writtenAs(encoding), *written) != raw) return 0;  // not the same text back
    if (outcome(*written) != outcome(declaration("UTF-8") + rest)) std::abort();
    return 0;
}
