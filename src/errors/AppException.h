#pragma once
// The one handler of uncaught errors, shared by the desktop program and the
// command-line generator. It sorts an error into four kinds by its type:
//   kind 1  DatasetError     - texts of the dataset layer
//   kind 2  ConversionError  - text that is not a valid number or date
//   kind 3  none: no error of this program stands for an invalid memory access (that
//           is not recoverable in C++), so the kind exists only as "show nothing"
//   kind 4  everything else  - DatabaseError, FileError, any std::exception
// SilentCancel and EndProgram are not errors: they show nothing here; the action
// boundary deals with them before.
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Interacao.h"

namespace kavi::errors {

// The product's download page named by the structure messages.
inline constexpr std::string_view kEnderecoDownload = "www.tremanto.com.br";

struct Mensagem {
    std::string titulo, texto;
    kavi::Icone icone;
    friend bool operator==(const Mensagem&, const Mensagem&) = default;
};

struct Tratamento {
    int tipo = 0;                     // 1 to 4; 0 for SilentCancel and EndProgram
    std::vector<Mensagem> mensagens;  // in the order they are shown; may be empty
    bool reconecta = false;           // a lost connection: reopen it after the messages
};

// What AppException shows for an error, without showing it.
Tratamento ClassificaErro(const std::exception& erro);

// Shows the message(s) for one uncaught error, then calls reconectar when the error
// was a lost connection (an empty function is not called).
void AppException(const std::exception& erro, Interacao& ui, const std::function<void()>& reconectar);

}  // namespace kavi::errors

namespace kavi {
// Found by argument-dependent lookup from any namespace, through Interacao.
using errors::AppException;
}  // namespace kavi
