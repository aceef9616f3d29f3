/*
 * Maps UTF-8 text to file-system paths and back through the platform layer, finds a file in a
 * folder by name while ignoring ASCII case, and writes a file whole. The write goes to a uniquely
 * named temporary sibling, which the platform layer then moves over the target. encontraArquivo
 * prefers the exact name; otherwise it picks the smallest matching path, so repeated lookups
 * settle on the same entry. gravaArquivoInteiro removes its temporary and throws FileError on any
 * failure.
 */
#include "config/Arquivo.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "core/Errors.h"
#include "platform/Plataforma.h"

namespace kavi::config {

namespace {
// Only ASCII letters are folded; bytes from 0x80 up, such as UTF-8 accented letters, must match
// exactly, so "é" and "É" differ.
bool igualSemCaixa(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}
}  // namespace

std::filesystem::path caminhoFs(std::string_view utf8) { return plataforma::caminho(utf8); }

std::string textoCaminho(const std::filesystem::path& p) { return plataforma::texto(p); }

std::optional<std::filesystem::path> encontraArquivo(const std::filesystem::path& pasta, std::string_view nome) {
    std::error_code ec;
    const auto exato = pasta / caminhoFs(nome);
    // The exact name is tried before the folder is listed; an error from this check just falls
    // through to the scan.
    if (std::filesystem::is_regular_file(exato, ec)) return exato;
    std::optional<std::filesystem::path> achado;
    std::filesystem::directory_iterator it(pasta, ec), fim;
    // An error opening or advancing the iterator ends the scan with what was found so far, so a
    // missing folder yields nullopt.
    for (; !ec && it != fim; it.increment(ec)) {
        if (!igualSemCaixa(textoCaminho(it->path().filename()), nome)) continue;
        if (!it->is_regular_file(ec)) continue;
        // Several spellings may coexist on Linux: take the first by name, always the same one.
        if (!achado || it->path() < *achado) achado = it->path();
    }
    return achado;
}

void gravaArquivoInteiro(const std::filesystem::path& destino, std::string_view bytes) {
    // Shared by every call and atomic, so two writes in the same clock tick still get different
    // temporary names.
    static std::atomic<unsigned> contador{0};
    const auto marca = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string falha = "Não foi possível gravar o arquivo: " + textoCaminho(destino);
    std::filesystem::path temporario;
    std::FILE* f = nullptr;
    std::string erro;
    // At most 100 names are tried; a failure that is not "already exists" stops at once, because
    // another name would not help.
    for (int tentativa = 0; tentativa < 100 && !f; ++tentativa) {
        temporario = destino;
        // For destino "a.ini" this gives "a.ini.tmp<ticks>_<n>", in the target's own folder.
        temporario += caminhoFs(".tmp" + std::to_string(marca) + "_" + std::to_string(contador++));
        bool existia = false;
        f = plataforma::criaArquivoNovo(temporario, existia, erro);
        if (!f && !existia) break;
    }
    if (!f) throw FileError(falha);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Flushed to disk before the replace: a crash right after it must not leave an empty file.
    ok = plataforma::gravaNoDisco(f, erro) && ok;
    // fclose runs even after a failed write, and its result counts, since buffered data can fail
    // only when it is flushed.
    ok = std::fclose(f) == 0 && ok;
    // On any failure the temporary is removed and destino is left as it was.
    if (!ok || !plataforma::substituiArquivo(temporario, destino, erro)) {
        std::error_code ec;
        std::filesystem::remove(temporario, ec);
        throw FileError(falha);
    }
}

}  // namespace kavi::config
