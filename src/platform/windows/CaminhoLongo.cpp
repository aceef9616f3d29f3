#include "platform/windows/CaminhoLongo.h"

namespace kavi::plataforma {

namespace {
// MAX_PATH less room for the 8.3 name a folder's file may still add.
constexpr std::size_t kLimite = 260 - 12;
}  // namespace

std::wstring formaLonga(const std::wstring& w) {
    if (w.rfind(L"\\\\?\\", 0) == 0 || w.rfind(L"\\\\.\\", 0) == 0 || w.size() < kLimite) return w;
    if (w.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + w.substr(2);
    return L"\\\\?\\" + w;
}

}  // namespace kavi::plataforma
