// Export and import of a relationship file: a data packet of CONTA_SIOPE and CODIGO.
#include <filesystem>

#include "config/Arquivo.h"
#include "core/Errors.h"
#include "datapacket/DataPacket.h"
#include "relationship/Aguarde.h"
#include "relationship/EditorRelacionamento.h"

namespace kavi::relationship {

namespace {
// Both dialogs offer only XML files, under the filter caption from texto.
const FiltroArquivo kFiltro{texto::kFiltroArquivos, "*.xml"};
}

void EditorRelacionamento::exportar() {
    // Deduction mode has neither export nor import, so both actions return at once there.
    if (modo_ == Modo::Deducao) return;
    const auto escolhido = ui_.escolheArquivoSalvar(texto::kDialogoExportar, kFiltro, "xml");
    if (!escolhido) return;
    const std::string caminho = nomeArquivoExportacao(*escolhido);

    // The two 30-character text columns are the ones importar requires; cdsDADOS is the name the
    // packet is saved under.
    Dataset dados({Field::text("CONTA_SIOPE", 30), Field::text("CODIGO", 30)}, "cdsDADOS");
    dados.setChangeLog(true);
    const GradeRelacionamento& g = grade();
    for (std::size_t l = 0; l < g.linhas(); ++l) {
        // Rows without a code are left out, so the file holds only the relations already made.
        if (g.semConta(l)) continue;
        dados.insert();
        dados.set(0, Value(g.conta(l)));
        dados.set(1, Value(g.codigo(l)));
        dados.post();
    }
    // Written once, whole: the target is the old file or the complete new one.
    datapacket::save(dados, caminho);
    // The current row goes back to the first row after the export.
    grade().atual = 0;
    ui_.mensagem(texto::kAtencao, texto::kExportado, Icone::Informacao);
}

void EditorRelacionamento::importar() {
    if (modo_ == Modo::Deducao) return;
    const auto escolhido = ui_.escolheArquivoAbrir(texto::kDialogoImportar, kFiltro);
    std::error_code ec;
    // A cancelled dialog, or a path that is not a regular file, returns without a message; the
    // error_code keeps the filesystem check from throwing.
    if (!escolhido || !std::filesystem::is_regular_file(config::caminhoFs(*escolhido), ec)) return;

    Dataset arquivo;
    try {
        arquivo = datapacket::load(*escolhido);
    } catch (const FileError& e) {
        // A load failure is raised again with the file name in front of the loader's own reason.
        throw FileError("O arquivo \"" + *escolhido + "\" não é um arquivo de relacionamento: " + e.what());
    }
    // Checked before anything changes, so a foreign file leaves the grid as it was.
    for (const char* campo : {"CONTA_SIOPE", "CODIGO"})
        if (!arquivo.hasField(campo))
            throw FileError("O arquivo \"" + *escolhido + "\" não é um arquivo de relacionamento: falta o campo " +
                            campo + ".");
    // A file without records leaves the grid untouched and only informs the person.
    if (arquivo.currentRecords().empty()) {
        ui_.mensagem(texto::kAtencao, texto::kArquivoSemContas, Icone::Informacao);
        return;
    }
    {
        // The wait indicator is scoped to the import so it is gone before the closing message.
        Aguarde aguarde(ui_);
        importaLinhas(arquivo);
    }
    ui_.mensagem(texto::kAtencao, texto::kImportado, Icone::Informacao);
}

void EditorRelacionamento::importaLinhas(const Dataset& arquivo) {
    const int conta = arquivo.field("CONTA_SIOPE");
    const int codigo = arquivo.field("CODIGO");
    GradeRelacionamento& g = grade();
    for (std::size_t r : arquivo.currentRecords()) {
        const auto& v = arquivo.records()[r].values;
        const std::string c = v[static_cast<std::size_t>(conta)].asText();
        // A record with a blank account is skipped, so importing never clears a code already in
        // the grid.
        if (c.empty()) continue;
        const std::string k = v[static_cast<std::size_t>(codigo)].asText();
        if (modo_ == Modo::Receita) {
            // Every row of that revenue code, as F2 relates them, not only the first.
            for (std::size_t l : g.comCodigo(k)) g.defineConta(l, c);
        } else {
            // In other modes every row whose code starts with the file's code is a target, but
            // only rows still without an account take it, so existing relations win over the file.
            for (std::size_t l : g.comPrefixo(k))
                if (g.semConta(l)) g.defineConta(l, c);
        }
    }
    g.atual = 0;
}

}  // namespace kavi::relationship
