// Save and load of an expense import file of 100,000 rows, with and without change log.
// Rates: rows/s (items_per_second) and MB/s (bytes_per_second) of the file.
// Peak memory: `datapacket_bench --memory` runs each operation in a child process and
// prints the child's peak resident size before and after the operation.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "datapacket/DataPacket.h"

using namespace kavi;
namespace fs = std::filesystem;

namespace {

// Each benchmark's rows/s rate is its iteration count times this, and it is also the number of
// rows expenseFile inserts.
constexpr int kRows = 100000;

// Builds the 12-column dataset of 100,000 rows, with fixed texts cycled by the row index and
// values from a fixed seed, so every call gives the same rows; the file saved by one call matches
// the one another call would save.
Dataset expenseFile(bool log) {
    static const char* descricoes[] = {
        "Manutenção e Desenvolvimento do Ensino Fundamental - Remuneração dos Profissionais",
        "Aquisição de Material Didático para a Educação Infantil (Creche e Pré-Escola)",
        "Transporte Escolar - Serviços de Terceiros Pessoa Jurídica",
        "Alimentação Escolar: gêneros alimentícios, açúcar, feijão, pão",
        "Obrigações Patronais - Previdência Própria",
        "Reforma de Prédios Escolares & Equipamentos",
    };
    static const char* planilhas[] = {"11", "129", "218", "364", "664", "7"};
    static const char* subfuncoes[] = {"361", "365", "122", "306", "367"};
    static const char* tipos[] = {"EF", "EI", "ED", "FM", "FO", "NV"};
    Dataset d({Field::text("PREFIXO", 2), Field::text("EMPRESA", 3), Field::text("PLANILHA", 6),
               Field::text("SUBFUNCAO", 3), Field::text("CODIGO", 20), Field::text("DESCRICAO", 80),
               Field::text("TIPO", 2), Field::float64("VALOR1"), Field::float64("VALOR2"), Field::float64("VALOR3"),
               Field::float64("VALOR4"), Field::float64("VALOR5")},
              "cdsGERAR_CSV");
    // Set before any insert, so the flag is in force for every row added below.
    d.setChangeLog(log);
    std::mt19937 rng(2016);
    std::uniform_int_distribution<long> cents(0, 250000000);
    for (int i = 0; i < kRows; ++i) {
        d.insert();
        d.set(0, "10");
        d.set(1, "001");
        d.set(2, planilhas[i % 6]);
        d.set(3, subfuncoes[i % 5]);
        // CODIGO ends in the row index, so each row's code is distinct; for i = 75 it is
        // "3.3.90.45.75.75" (30 + 75 % 60 = 45, 75 % 100 = 75).
        d.set(4, "3.3.90." + std::to_string(30 + i % 60) + "." + std::to_string(i % 100) + "." + std::to_string(i));
        d.set(5, descricoes[i % 6]);
        d.set(6, tipos[i % 6]);
        // Columns 7 to 11 are VALOR1 to VALOR5; VALOR4 (index 10) is 0.0 unless i is a multiple of
        // 3, and that case takes no draw from rng. Otherwise the value is 0 to 250,000,000 cents
        // divided by 100, so 0.00 to 2,500,000.00.
        for (int v = 7; v < 12; ++v) d.set(v, (v == 10 && i % 3) ? 0.0 : static_cast<double>(cents(rng)) / 100);
        d.post();
    }
    return d;
}

// One file per log setting, so the log and no-log cases never overwrite each other; BM_Load and
// measure read the file saved with the same flag.
std::string pathFor(bool log) {
    return (fs::temp_directory_path() / (log ? "kavi-bench-log.xml" : "kavi-bench.xml")).string();
}

// The dataset is built once, outside the timed loop, so only save is measured.
void BM_Save(benchmark::State& state) {
    const bool log = state.range(0) != 0;
    Dataset d = expenseFile(log);
    const std::string path = pathFor(log);
    for (auto _ : state) datapacket::save(d, path);
    state.SetItemsProcessed(state.iterations() * kRows);
    // The byte rate uses the size of the file left by the last save.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

void BM_Write(benchmark::State& state) {  // to memory: the serialiser alone, no disk
    const bool log = state.range(0) != 0;
    Dataset d = expenseFile(log);
    std::size_t size = 0;
    for (auto _ : state) size = datapacket::write(d).size();
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// The file is written once before timing starts; each iteration then loads that same file.
void BM_Load(benchmark::State& state) {
    const bool log = state.range(0) != 0;
    const std::string path = pathFor(log);
    datapacket::save(expenseFile(log), path);
    for (auto _ : state) {
        Dataset d = datapacket::load(path);
        // Keeps the loaded rows observable, so the load cannot be optimised away.
        benchmark::DoNotOptimize(d.records().data());
        state.PauseTiming();  // freeing the rows is not part of loading
        // Assigning an empty dataset frees the loaded rows while timing is paused.
        d = Dataset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// Arg(0) and Arg(1) are the log flag, read back through state.range(0).
BENCHMARK(BM_Save)->ArgName("log")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->ArgName("log")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->ArgName("log")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ru_maxrss is the process's peak resident size in kilobytes on Linux. It never falls, so "after
// minus before" in measure is how far the operation raised the peak.
long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// One operation in a fresh process, so its peak is its own.
void measure(const char* what, bool log, bool load) {
    // Flushed before fork, so output still in the buffer is not printed again by the child.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        const std::string path = pathFor(log);
        long before = 0, after = 0;
        std::uintmax_t size = 0;
        if (load) {
            before = peakKb();
            Dataset d = datapacket::load(path);
            after = peakKb();
            size = fs::file_size(path);
        } else {
            // For a save, the dataset is built before the first reading, so building the rows
            // counts in "before" and not in the increase.
            Dataset d = expenseFile(log);
            before = peakKb();
            datapacket::save(d, path);
            after = peakKb();
            size = fs::file_size(path);
        }
        std::printf("%-5s log=%d  file %6.1f MB  peak before %7.1f MB  after %7.1f MB  (+%.1f MB)\n", what, log,
                    static_cast<double>(size) / 1e6, before / 1024.0, after / 1024.0, (after - before) / 1024.0);
        std::fflush(stdout);
        // _exit ends the child without running destructors or atexit handlers copied from the
        // parent; its output was flushed just above.
        _exit(0);
    }
    int status = 0;
    // The parent only waits, so each operation runs after the previous one has ended.
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // --memory must be the first argument; it replaces the benchmark library's run entirely.
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0) {
        for (bool log : {false, true}) {
            measure("save", log, false);  // also leaves the file for the load
            measure("load", log, true);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
