// libFuzzer entry for the reading the summary does: loadNumbersApart must accept and
// refuse exactly what load does (read too), with the same message, and hand over, once per
// value, a number text that is the very double load reads; everything else must load
// the same.
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "datapacket/DataPacket.h"

namespace {

int g_fd = -1;
std::string g_path;

bool isNumber(const kavi::Field& f) {
    return f.type == kavi::FieldType::Float64 || f.type == kavi::FieldType::Float32;
}

bool sameField(const kavi::Field& a, const kavi::Field& b) {
    return a.name == b.name && a.type == b.type && a.width == b.width && a.subtype == b.subtype &&
           a.required == b.required && a.readOnly == b.readOnly;
}

// The dataset, or the message of its refusal.
template <class Load>
std::pair<std::optional<kavi::Dataset>, std::string> attempt(Load load) {
    try {
        return {load(), {}};
    } catch (const kavi::FileError& e) {
        return {std::nullopt, e.what()};
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The loads take a path: a file in memory, so that each input costs no disk writes.
    const int fd = memfd_create("kavi-fuzz-numbers.xml", 0);
    if (fd < 0) std::abort();
    g_fd = fd;
    g_path = "/proc/self/fd/" + std::to_string(fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(g_fd, 0) != 0 || (size && pwrite(g_fd, data, size, 0) != static_cast<ssize_t>(size))) std::abort();

    const auto whole = attempt([&] { return kavi::datapacket::load(g_path); });
    const auto inMemory = attempt([&] {
        return kavi::datapacket::read(std::string_view(reinterpret_cast<const char*>(data), size), g_path);
    });
    std::map<std::pair<std::size_t, int>, std::string> numbers;
    const auto apart = attempt([&] {
        return kavi::datapacket::loadNumbersApart(g_path, [&](std::size_t record, int field, std::string_view text) {
            if (!numbers.emplace(std::pair(record, field), std::string(text)).second) std::abort();  // twice
        });
    });
    if (whole.first.has_value() != apart.first.has_value() || whole.second != apart.second) std::abort();
    // The file parsed in place and the same bytes from memory: the same refusal too.
    if (whole.first.has_value() != inMemory.first.has_value() || whole.second != inMemory.second) std::abort();
    if (!whole.first) return 0;

    const kavi::Dataset& a = *whole.first;
    const kavi::Dataset& b = *apart.first;
    if (a.fields().size() != b.fields().size() || a.records().size() != b.records().size() || a.log() != b.log())
        std::abort();
    for (std::size_t i = 0; i < a.fields().size(); ++i)
        if (!sameField(a.fields()[i], b.fields()[i])) std::abort();
    for (std::size_t r = 0; r < a.records().size(); ++r) {
        const kavi::Record& ra = a.records()[r];
        const kavi::Record& rb = b.records()[r];
        if (ra.state != rb.state) std::abort();
        for (std::size_t i = 0; i < a.fields().size(); ++i) {
            const kavi::Value& va = ra.values[i];
            const kavi::Value& vb = rb.values[i];
            if (!isNumber(a.fields()[i])) {
                if (!(va == vb)) std::abort();
                continue;
            }
            if (!vb.isNull()) std::abort();  // numbers are handed over, not stored
            const auto n = numbers.find({r, static_cast<int>(i)});
            if (va.isNull()) {
                if (n != numbers.end()) std::abort();
                continue;
            }
            if (n == numbers.end()) std::abort();
            // The text as the summary's exact sum reads it: all of it a number, the very
            // double load gives (the writer's form of the largest doubles, a little above
            // the largest, reads as the largest).
            const std::string& text = n->second;
            double d = 0;
            const auto res = std::from_chars(text.data(), text.data() + text.size(), d);
            if (res.ptr != text.data() + text.size()) std::abort();
            if (res.ec == std::errc::result_out_of_range && std::fabs(va.real()) == DBL_MAX &&
                (text.front() == '-') == (va.real() < 0))
                d = va.real();
            else if (res.ec != std::errc() || !std::isfinite(d))
                std::abort();
            if (std::bit_cast<std::uint64_t>(d) != std::bit_cast<std::uint64_t>(va.real())) std::abort();
            numbers.erase(n);
        }
    }
    if (!numbers.empty()) std::abort();  // a number for no value
    return 0;
}
