// One generation at a time per data folder (TravaGeracao): who is refused, what the
// refused one is told, and the readers that must never see half a run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "generation/TravaGeracao.h"
#include "platform/Plataforma.h"
#include "support/Processo.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kavi::generation::DonoGeracao;
using kavi::generation::GeracaoEmAndamento;
using kavi::generation::TravaGeracao;

bool contem(const std::string& t, const std::string& parte) { return t.find(parte) != std::string::npos; }

}  // namespace

TEST(TravaGeracao, TheHolderIsWrittenAndASecondRunOfTheSameProgramIsRefusedNamingIt) {
    kavi::test::TempDir dir;
    const std::string pasta = dir.str();
    // No lock file exists yet, so no run is reported.
    EXPECT_FALSE(TravaGeracao::emAndamento(pasta));
    {
        // Constructing takes the folder's lock and writes the holder's record into ARQUIVO; the
        // lock lasts until the object leaves this scope.
        TravaGeracao trava(pasta, "maria", "kavi-siope-gerar");
        const DonoGeracao lido = DonoGeracao::le(kavi::test::leArquivo(dir / TravaGeracao::ARQUIVO));
        EXPECT_EQ(lido.usuario, "maria");
        EXPECT_EQ(lido.estacao, kavi::plataforma::nomeEstacao());
        EXPECT_EQ(lido.programa, "kavi-siope-gerar");
        EXPECT_EQ(lido.processo, std::to_string(kavi::plataforma::processoAtual()));
        // The start is 19 characters, date then time, which the refusal message below splits at 10
        // and 11.
        EXPECT_EQ(lido.inicio.size(), 19u) << lido.inicio;  // dd/mm/yyyy hh:mm:ss
        EXPECT_EQ(lido.marca, trava.dono().marca);

        // A second run in the same program.
        try {
            // A second TravaGeracao on the same folder must throw even inside the process that
            // already holds it.
            TravaGeracao segunda(pasta, "joao", "kavi-siope");
            ADD_FAILURE() << "a second run took the folder";
        } catch (const GeracaoEmAndamento& e) {
            const std::string m = e.what();
            // Message lines are separated by carriage returns; the folder comes right after the
            // first line.
            EXPECT_TRUE(contem(m, "Outra geração do SIOPE está em andamento na pasta de dados\r" + pasta)) << m;
            EXPECT_TRUE(contem(m, "Iniciada por maria na estação " + lido.estacao + " em " + lido.inicio.substr(0, 10) +
                                      " às " + lido.inicio.substr(11) + "."))
                << m;
            EXPECT_TRUE(contem(m, "Aguarde o término dessa geração")) << m;
        }
        ASSERT_TRUE(TravaGeracao::emAndamento(pasta));
        EXPECT_EQ(TravaGeracao::emAndamento(pasta)->usuario, "maria");
    }
    // Leaving the scope released the lock, so the next construction succeeds.
    EXPECT_FALSE(TravaGeracao::emAndamento(pasta));
    TravaGeracao depois(pasta, "joao", "kavi-siope");  // free again
}

TEST(TravaGeracao, AnotherProcessIsToldFromTheFileAndItsDeathFreesTheFolder) {
    // Skipped where a copy of this process cannot be started.
    if (auto r = kavi::test::Processo::semCopia()) GTEST_SKIP() << *r;
    kavi::test::TempDir dir;
    const std::string pasta = dir.str();
    // The copy holds the lock and sleeps until it is killed.
    auto outro = kavi::test::Processo::copia([&pasta] {
        TravaGeracao t(pasta, "maria", "kavi-siope-gerar");
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    });
    // Polls up to 6000 times at 10 ms, about a minute, for the copy to take the lock.
    for (int i = 0; i < 6000 && !TravaGeracao::emAndamento(pasta); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(TravaGeracao::emAndamento(pasta));
    // The record names the copy's process id, read from the file, not this process's.
    EXPECT_EQ(TravaGeracao::emAndamento(pasta)->processo, std::to_string(outro.id()));
    try {
        TravaGeracao t(pasta, "joao", "kavi-siope");
        ADD_FAILURE() << "taken from a living holder";
    } catch (const GeracaoEmAndamento& e) {
        EXPECT_EQ(e.dono().usuario, "maria");
        EXPECT_TRUE(contem(e.what(), "Iniciada por maria na estação " + kavi::plataforma::nomeEstacao() + " em "))
            << e.what();
    }
    // Killed: no lock left behind, though the file and its text stay.
    outro.mata();
    // The file and its text outlive the kill, yet emAndamento reports no run, so a run is judged
    // by the held lock and not by the file existing.
    EXPECT_TRUE(fs::exists(dir / TravaGeracao::ARQUIVO));
    EXPECT_FALSE(TravaGeracao::emAndamento(pasta));
    TravaGeracao t(pasta, "joao", "kavi-siope");
}

TEST(TravaGeracao, AHolderThatNeverWroteItsNameIsStillRefusedAndKilledFreesTheFolder) {
    if (auto r = kavi::test::Processo::semCopia()) GTEST_SKIP() << *r;
    kavi::test::TempDir dir;
    const std::string pasta = dir.str();
    const fs::path arq = dir / TravaGeracao::ARQUIVO;
    // A holder that never wrote its name (killed right after taking the lock).
    auto mudo = kavi::test::Processo::copia([&arq] {
        kavi::plataforma::TravaArquivo::Estado e;
        std::string erro;
        // Takes the bare file lock and writes no holder record; exits with code 3 if the lock
        // cannot be taken.
        auto t = kavi::plataforma::TravaArquivo::obtem(arq, e, erro);
        if (!t) std::_Exit(3);
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    });
    std::string erro;
    // Waits on the raw lock state rather than on emAndamento, because this holder writes no
    // record.
    for (int i = 0; i < 6000 && kavi::plataforma::testaTrava(arq, erro) != kavi::plataforma::SituacaoTrava::Travada; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    try {
        TravaGeracao t(pasta, "", "kavi-siope");
        ADD_FAILURE() << "taken from a living holder";
    } catch (const GeracaoEmAndamento& e) {
        // Without a record, the message says the holder did not identify itself.
        EXPECT_TRUE(contem(e.what(), "Iniciada por uma estação que não se identificou.")) << e.what();
    }
    mudo.mata();
    EXPECT_FALSE(TravaGeracao::emAndamento(pasta));
    TravaGeracao t(pasta, "", "kavi-siope");
    // An empty user name falls back to the system user.
    EXPECT_EQ(t.dono().usuario, kavi::plataforma::usuarioSistema());
}

TEST(TravaGeracao, AReaderIsRefusedWhenARunIsUnderWayOrBeganWhileItRead) {
    kavi::test::TempDir dir;
    const std::string pasta = dir.str();
    int leituras = 0;
    const auto le = [&leituras] { ++leituras; };

    // No run ever: read, and no lock file is made by reading.
    TravaGeracao::semGeracao(pasta, "O resumo não foi lido", le);
    EXPECT_EQ(leituras, 1);
    EXPECT_FALSE(fs::exists(dir / TravaGeracao::ARQUIVO));

    // A run under way: not read at all.
    {
        TravaGeracao run(pasta, "maria", "kavi-siope");
        try {
            TravaGeracao::semGeracao(pasta, "O resumo não foi lido", le);
            ADD_FAILURE() << "read during a run";
        } catch (const GeracaoEmAndamento& e) {
            EXPECT_TRUE(contem(e.what(), "Uma geração do SIOPE está em andamento na pasta de dados\r" + pasta)) << e.what();
            EXPECT_TRUE(contem(e.what(), "Iniciada por maria")) << e.what();
            EXPECT_TRUE(contem(e.what(), "\rO resumo não foi lido. Aguarde o término da geração e tente novamente."))
                << e.what();
        }
        // The reader was not called while the run held the folder.
        EXPECT_EQ(leituras, 1);
    }
    // A run that began, and even ended, while the files were read.
    for (const bool termina : {false, true}) {
        SCOPED_TRACE(termina ? "ended meanwhile" : "still running");
        std::unique_ptr<TravaGeracao> run;
        // A run that starts inside the reader makes semGeracao throw even when it has already
        // ended by the time the reader returns, so a read that overlapped a run's start is
        // refused.
        EXPECT_THROW(TravaGeracao::semGeracao(pasta, "O resumo não foi lido",
                                              [&] {
                                                  run = std::make_unique<TravaGeracao>(pasta, "joao", "kavi-siope");
                                                  if (termina) run.reset();
                                              }),
                     GeracaoEmAndamento);
    }
    TravaGeracao::semGeracao(pasta, "O resumo não foi lido", le);
    // Once the folder is free again, the reader runs.
    EXPECT_EQ(leituras, 2);
}

TEST(TravaGeracao, TheHoldersTextKeepsOneValuePerLine) {
    // Fields in order: user, station, program, process, start, marker.
    DonoGeracao d{"ma\r\nria", "CONTAB-02", "kavi-siope", "12", "13/12/2026 10:31:05", "99-12"};
    const std::string t = d.texto();
    // The text opens with a bracketed section line ending in CRLF.
    EXPECT_EQ(t.substr(0, 17), "[SIOPE_GERACAO]\r\n");
    const DonoGeracao lido = DonoGeracao::le(t);
    // CR and LF inside a value become blanks, so each value stays on one line.
    EXPECT_EQ(lido.usuario, "ma  ria");
    EXPECT_EQ(lido.estacao, "CONTAB-02");
    EXPECT_EQ(lido.inicio, "13/12/2026 10:31:05");
    EXPECT_EQ(lido.marca, "99-12");
    // Empty text reads as a holder that is not identified, the case of a holder that never wrote
    // its name.
    EXPECT_FALSE(DonoGeracao::le("").identificado());
}
