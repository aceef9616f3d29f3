#pragma once
// A save: begins a transaction on the connection (opening it when needed); the
// destructor rolls back unless commit() was called. While it lives, every statement
// of that connection runs inside it.
#include "db/Conexao.h"

namespace Firebird { class ITransaction; }

namespace kavi::db {

class Transacao {
public:
    explicit Transacao(Conexao& c);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void commit();
    void rollback();
    bool ativa() const { return ativa_; }

private:
    friend class Conexao;
    Conexao& con_;
    Firebird::ITransaction* handle_ = nullptr;  // owned
    bool ativa_ = false;
};

}  // namespace kavi::db
