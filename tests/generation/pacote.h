#pragma once
// Files of a generation written by a test, and what a folder holds.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Dataset.h"
#include "datapacket/DataPacket.h"

namespace kavi::test {

using Linha = std::map<std::string, Value>;

// A packet with its change log: the rows inserted, the edits made through the log (the
// replaced versions stay in the file), then, when given, a deleted record.
inline void grava(const std::filesystem::path& arquivo, std::vector<Field> campos, const std::vector<Linha>& linhas,
                  const std::vector<std::pair<std::size_t, Linha>>& edicoes = {}, const Linha& apagada = {}) {
    Dataset ds(std::move(campos));
    ds.setChangeLog(true);
    for (const auto& l : linhas) {
        ds.insert();
        for (const auto& [c, v] : l) ds.set(c, v);
        ds.post();
    }
    for (const auto& [pos, l] : edicoes) {
        ds.moveTo(pos);
        ds.edit();
        for (const auto& [c, v] : l) ds.set(c, v);
        ds.post();
    }
    if (!apagada.empty()) {
        Record r;
        r.values.resize(ds.fields().size());
        for (const auto& [c, v] : apagada) r.values[static_cast<std::size_t>(ds.field(c))] = v;
        r.state = rowstate::Deleted;
        auto log = ds.log();
        ds.appendRecord(std::move(r));
        log.push_back({static_cast<std::uint32_t>(ds.records().size()), 0, rowstate::Deleted});
        ds.setLog(std::move(log));
    }
    datapacket::save(ds, arquivo.string());
}

// What a folder holds: names, sizes and times, to show that nothing was written.
inline std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> conteudo(
    const std::filesystem::path& pasta) {
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> c;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        c[e.path().filename().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
    return c;
}

}  // namespace kavi::test
