#pragma once
// Windows path syntax for paths past MAX_PATH (Windows build only).
#include <string>

namespace kavi::plataforma {

// An absolute path with backslashes as the wide file functions take it at any length:
// short paths as they are; long ones in the \\?\ form, a share's \\SERVIDOR\... as
// \\?\UNC\SERVIDOR\...; a path already in a \\?\ or \\.\ form as it is.
std::wstring formaLonga(const std::wstring& absoluto);

}  // namespace kavi::plataforma
