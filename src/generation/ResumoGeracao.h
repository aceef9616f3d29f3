#pragma once
// "Resumo da Geração": what the four data-packet files of the year's data folder
// declare, summed so that the accountant can hold the totals against the ledger before
// importing them into SIOPE. Only the current rows count (the versions that the change
// log replaced do not), and amounts are summed exactly from the numbers' text in the
// files (SomaDecimal), then rounded to cents. Reading never writes anything.
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "generation/CriticasGeracao.h"
#include "generation/SomaDecimal.h"

namespace kavi::generation {

// One line of a file's summary: the worksheet and subfunction of an expense file, or
// the revenue group of a revenue file (the other keys empty). A null key is empty text.
struct ChaveResumo {
    std::string planilha, subfuncao, grupo;
    friend auto operator<=>(const ChaveResumo&, const ChaveResumo&) = default;
};

struct SomasResumo {
    std::size_t linhas = 0;
    std::array<SomaDecimal, 5> valores;  // VALOR1..VALOR5; a null value adds nothing
    void soma(const SomasResumo& outra);
};

struct ArquivoResumo {
    std::string nome;          // "IMPORTAR_DESPESA_SIOPE.XML"
    bool despesa = false;      // keys: worksheet and subfunction; else the revenue group
    bool importado = false;    // the import file (else the not-imported list)
    bool presente = false;     // found in the data folder
    std::array<bool, 5> temValor{};  // the file defines VALORk
    std::map<ChaveResumo, SomasResumo> linhas;  // ordered by the keys as text
    std::vector<Critica> criticas;  // in the file's order of rows, then by rule
    SomasResumo total() const;
};

class ResumoGeracao {
public:
    // The four files, each read when it exists. A file that exists but cannot be read
    // as a data packet (or holds an amount that is not a number) throws FileError naming it.
    static ResumoGeracao le(const std::string& pastaDados);
    // One file (path) summed as the given kind; presente false when it does not exist.
    static ArquivoResumo leArquivo(const std::string& caminho, const std::string& nome, bool despesa, bool importado);

    std::string pasta;
    std::vector<ArquivoResumo> arquivos;  // the four, ordered by file name
    bool algumPresente() const;
    const ArquivoResumo& arquivo(std::string_view nome) const;

    // The summary as a text file: Windows-1252, lines ended by CR LF, fields separated by
    // ";", the header ARQUIVO;PLANILHA;SUBFUNCAO;GRUPO;LINHAS;VALOR1;...;VALOR5, then one
    // line per file and key in order. Amounts with "." and exactly two decimals; a key or
    // an amount that does not apply to the file (a VALORk it does not define) is empty.
    // ";" and line breaks inside a key become blanks; a character Windows-1252 lacks, "?".
    std::string csv() const;
    void gravaCsv(const std::string& caminho) const;  // written whole, then renamed

    // The críticas of the four files, by file name, then row, then rule; csvCriticas()
    // of them, written whole.
    std::vector<Critica> criticas() const;
    void gravaCsvCriticas(const std::string& caminho) const;
};

// The summary as the window and the printed report show it: per section (revenue,
// then expense) the import file and the not-imported list side by side.
struct ColunaResumo {
    std::string titulo, ano;  // "Previsão Atualizada", "2016"
};

struct LinhaTabelaResumo {
    enum class Tipo {
        Grupo,    // an expense worksheet, with its totals, above its subfunctions
        Detalhe,  // a revenue group or a subfunction
        Total,    // the section's totals, at its end
    };
    Tipo tipo = Tipo::Detalhe;
    std::string chave, descricao;
    SomasResumo importado, naoImportado;
};

struct TabelaResumo {
    std::string titulo;                       // "Receitas" / "Despesas"
    std::string tituloChave, tituloDescricao;  // "Grupo" "Descrição" / "Planilha" "Subfunção"
    std::vector<ColunaResumo> colunas;         // 3 for revenue, 5 for expense
    const ArquivoResumo* importado = nullptr;
    const ArquivoResumo* naoImportado = nullptr;
    std::vector<LinhaTabelaResumo> linhas;
};

// The two sections of a summary; ano (the financial year) labels the amount columns,
// 0 leaves the labels out. The tables point into resumo.
std::vector<TabelaResumo> tabelasResumo(const ResumoGeracao& resumo, int ano);

// "#,0.00;-#,0.00" of an amount given as duasCasas() text, with the given separators,
// without going through floating point: "-1234567.80" gives "-1.234.567,80".
std::string formataMilharTexto(const std::string& duasCasas, char decimal, char milhar);

}  // namespace kavi::generation
