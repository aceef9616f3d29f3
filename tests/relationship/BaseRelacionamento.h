#pragma once
// A demo installation opened by the editor, with a scripted lookup list.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "common/InteracaoGravada.h"
#include "db/Tdm.h"
#include "relationship/EditorRelacionamento.h"
#include "support/Demo.h"
#include "support/Isql.h"
#include "support/TempDir.h"

namespace kavi::test {

// Picks the first listed code beginning with `escolha` (the list is ordered by code),
// or cancels when there is nothing to pick.
struct SeletorGravado : relationship::SeletorConta {
    std::optional<std::string> escolha;
    int abertas = 0;
    std::string filtro, titulo, status;
    bool escolhe(relationship::ListaCodigos& lista) override {
        ++abertas;
        filtro = lista.textoCodigo();
        titulo = lista.titulo;
        status = lista.status;
        if (!escolha) return false;
        lista.defineCodigo(*escolha);
        return true;
    }
};

class BaseRelacionamento : public ::testing::Test {
protected:
    void SetUp() override {
        makeDemo(dir.path(), 1, 1, false);
        amb.pastaPrograma = dir.str() + "/";
        dm = std::make_unique<db::Tdm>(amb, ui);
    }
    void TearDown() override { fecha(); }

    void fecha() {
        editor.reset();
        if (dm) {
            dm->conexao().fecha();
            dm->conexaoSeg().fecha();
        }
    }
    std::filesystem::path base(int ano = 2016) const { return demoDb(dir.path(), ano); }
    // isql needs the database file to itself.
    std::string sql(const std::string& s, int ano = 2016) {
        dm->conexao().fecha();
        dm->conexaoSeg().fecha();
        return isql(base(ano), s);
    }
    std::string valor(const std::string& s, int ano = 2016) {
        dm->conexao().fecha();
        dm->conexaoSeg().fecha();
        return isqlValue(base(ano), s);
    }
    relationship::EditorRelacionamento& abre(relationship::Modo modo) {
        editor = std::make_unique<relationship::EditorRelacionamento>(*dm, ui, modo, errors::ConsultasAtualizacao{});
        editor->FormShow();
        return *editor;
    }
    // Grid row of an accounting code (first match); fails the test when absent.
    std::size_t linha(const std::string& codigo) {
        auto l = editor->grade().comCodigo(codigo);
        EXPECT_FALSE(l.empty()) << codigo;
        return l.empty() ? 0 : l.front();
    }
    std::string conta(const std::string& codigo) { return editor->grade().conta(linha(codigo)); }

    TempDir dir;
    config::Ambiente amb;
    InteracaoGravada ui;
    std::unique_ptr<db::Tdm> dm;
    std::unique_ptr<relationship::EditorRelacionamento> editor;
    SeletorGravado seletor;
};

}  // namespace kavi::test
