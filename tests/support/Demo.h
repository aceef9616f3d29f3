#pragma once
// Demo installations for tests. The first request for a (scale, seed, incompleto, form) runs
// scripts/make-demo into a cache in the build folder, shared by every test process and
// rebuilt when the schema, the script or the generator change; each call then copies
// the cache into the caller's folder, so a test may write to its databases.
#include <filesystem>

#include "support/Sistema.h"

namespace kavi::test {

// What RECEITA_NIVEL and DESPESA_NIVEL return amounts as: NUMERIC(18,2), as accounting
// databases keep money, or DOUBLE PRECISION (scripts/make-demo --double).
enum class Procedimentos { Numeric, Double };

// Makes dir a demo installation: ARQ2016/KAVI2016.FDB, ARQ2017/KAVI2017.FDB, QUADREL/
// with the year templates, KAVI.INI in local mode whose Caminho_Base_Dados is dir.
// Returns dir.
std::filesystem::path makeDemo(const std::filesystem::path& dir, int scale = 1, unsigned seed = 1,
                               bool incompleto = false, Procedimentos forma = Procedimentos::Numeric);

// Writes the installation's KAVI.INI (Windows-1252, CR LF): year 2016, local mode on dir
// with Caminho_Base_Dados in the form given, the client library of the tests.
void escreveIni(const std::filesystem::path& dir, FormaCaminho forma);

// The database of a year inside a demo installation: dir/ARQ<year>/KAVI<year>.FDB.
std::filesystem::path demoDb(const std::filesystem::path& dir, int year);

// The generator program and the make-demo script, for tests of the fixtures themselves.
std::filesystem::path makeDemoGenerator();
std::filesystem::path makeDemoScript();

}  // namespace kavi::test
