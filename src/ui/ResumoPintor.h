#pragma once
// The summary on paper, with the look of the not-imported reports: A4 landscape, 6.35 mm
// margins, title and entity, column headings, money-green worksheet bands, "Página N de
// M". Each section (revenue, expense) starts on its own page under its own headings;
// the import file and the not-imported list stand side by side. The críticas follow,
// expense then revenue, the compared amounts marked; "none" is said on a page of its own.
#include <QColor>
#include <QString>
#include <vector>

#include "generation/Regional.h"
#include "generation/ResumoGeracao.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QWidget;

namespace kavi::ui {

class ResumoPintor {
public:
    ResumoPintor(const std::vector<generation::TabelaResumo>& tabelas,
                 const std::vector<generation::TabelaCriticas>& criticas, std::string entidade,
                 generation::Regional regional);

    // One page: the section it belongs to and the rows it holds (indexes into its table);
    // with criticas, a table of críticas (no rows: the page that says there are none).
    struct Pagina {
        std::size_t tabela = 0;
        std::vector<std::size_t> linhas;
        bool criticas = false;
    };
    std::vector<Pagina> paginas(QPaintDevice& dispositivo) const;
    void pinta(QPagedPaintDevice& dispositivo) const;

    // An amount cell: "#,0.00;-#,0.00" with the regional separators; empty when it does
    // not apply (the file is missing or does not define the value).
    static QString valor(const generation::ArquivoResumo* arquivo, const generation::SomasResumo& s, std::size_t k,
                         const generation::Regional& regional);
    static QString linhas(const generation::ArquivoResumo* arquivo, const generation::SomasResumo& s);

private:
    struct Medidas;
    Medidas medidas(QPaintDevice& d) const;
    std::vector<double> colunas(const generation::TabelaResumo& t, double largura) const;
    double cabecalho(QPainter& p, QPaintDevice& d, const Medidas& m) const;
    void pintaCriticas(QPainter& p, QPaintDevice& d, const Medidas& m, const Pagina& pagina) const;

    const std::vector<generation::TabelaResumo>& tabelas_;
    const std::vector<generation::TabelaCriticas>& criticas_;
    std::string entidade_;
    generation::Regional regional_;
};

void gravaResumoPdf(const std::vector<generation::TabelaResumo>& tabelas,
                    const std::vector<generation::TabelaCriticas>& criticas, const std::string& entidade,
                    const generation::Regional& regional, const QString& arquivo);
void mostraResumoImpressao(const std::vector<generation::TabelaResumo>& tabelas,
                           const std::vector<generation::TabelaCriticas>& criticas, const std::string& entidade,
                           const generation::Regional& regional, QWidget* dono);

// The cell of a critica's amount k in the money format (empty for a null), and the
// colours that mark the amounts a rule compared.
QString valorCritica(const generation::Critica& c, std::size_t k, const generation::Regional& regional);
extern const QColor kFundoCritica, kTextoCritica;

}  // namespace kavi::ui
