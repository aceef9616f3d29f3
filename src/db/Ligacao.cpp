/*
 * Wraps the Firebird 3 object client API. carrega loads each client library once per name and
 * keeps its master, util and provider. Ligacao attaches with a DPB built from the credentials.
 * consulta and executa turn named parameters into positional ones and build the input message from
 * the values' own kinds. They run either in the caller's transaction or in one of their own that
 * is committed at once. Results become a Dataset whose field types come from the output metadata:
 * single-byte text is decoded as Windows-1252 and scaled integers become doubles. Client errors
 * are rethrown as DatabaseError carrying the server's wording, and a lost link is worded so the
 * error handler recognises it. executa keeps one statement prepared, keyed by its SQL text, until
 * another text, a failure or desliga drops it.
 */
#include "db/Ligacao.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "config/Config.h"
#include "core/Cp1252.h"
#include "core/Errors.h"
#include "platform/Plataforma.h"

namespace kavi::db {

using namespace Firebird;

// One loaded client library. The interface pointers belong to the library and are never released
// here; sqlcode is null when the library does not export isc_sqlcode, and erro then reports 0.
struct ClienteFb {
    std::string nome;
    IMaster* master = nullptr;
    IUtil* util = nullptr;
    IProvider* provider = nullptr;
    ISC_LONG (*sqlcode)(const ISC_STATUS*) = nullptr;
};

std::string bibliotecaPadraoConexao() { return plataforma::bibliotecaClienteConexao(); }

std::string bibliotecaPadraoSonda() { return plataforma::bibliotecaClienteSonda(); }

Credenciais credenciais(const config::Ambiente& amb) {
    return {config::UsuarioBanco(amb), config::SenhaBanco(amb)};
}

namespace {


// Libraries stay loaded for the life of the process: the client library keeps
// threads and plugins that do not survive being unloaded.
ClienteFb& carrega(const std::string& nome) {
    // One map for the whole process, guarded by the mutex, so that callers on more than one thread
    // load each name only once and share one ClienteFb.
    static std::mutex mtx;
    static std::map<std::string, std::unique_ptr<ClienteFb>> carregados;
    std::lock_guard lock(mtx);
    if (auto it = carregados.find(nome); it != carregados.end()) return *it->second;

    std::string motivo;
    void* h = plataforma::carregaBiblioteca(nome, motivo);
    // The cause line returned with the error points the user at the DLL key, since that is where
    // the name comes from.
    if (!h) {
        const std::string t = "Não foi possível carregar a biblioteca cliente do Firebird \"" + nome + "\": " + motivo;
        throw FalhaLigacao(DatabaseError(t), "Causa: " + t + " (chave DLL do KAVI.INI).");
    }
    using GetMaster = IMaster* (*)();
    auto getMaster = reinterpret_cast<GetMaster>(plataforma::simbolo(h, "fb_get_master_interface"));
    if (!getMaster) {
        // The only place a library is unloaded: it was never registered, so nothing can refer to
        // it.
        plataforma::liberaBiblioteca(h);
        const std::string t = "A biblioteca \"" + nome + "\" não é um cliente do Firebird (sem fb_get_master_interface).";
        throw FalhaLigacao(DatabaseError(t),
                           "Causa: " + t + " Indique na chave DLL do KAVI.INI um cliente do Firebird 3 de 64 bits.");
    }
    auto c = std::make_unique<ClienteFb>();
    c->nome = nome;
    c->master = getMaster();
    c->util = c->master->getUtilInterface();
    c->provider = c->master->getDispatcher();
    c->sqlcode = reinterpret_cast<ISC_LONG (*)(const ISC_STATUS*)>(plataforma::simbolo(h, "isc_sqlcode"));
    // emplace returns the inserted entry. The unique_ptr keeps each ClienteFb at a fixed address,
    // so references handed out earlier stay valid as the map grows.
    return *carregados.emplace(nome, std::move(c)).first->second;
}

// The codes of a link that is gone; used by erro to reword the message and by ligacaoPerdida.
bool perdaDeConexao(ISC_STATUS gds) {
    return gds == isc_network_error || gds == isc_net_read_err || gds == isc_net_write_err ||
           gds == isc_att_shutdown || gds == isc_conn_lost || gds == isc_lost_db_connection ||
           gds == isc_net_server_shutdown;
}

// The server of a location "host[/port]:path"; empty for a local path (C:\... included).
std::string hostDe(const std::string& local) {
    auto c = local.find(':');
    // A colon before position 2 is a drive letter ("C:\KAVI\KAVI2024.FDB" has it at 1), so the
    // path is local. With "srv/3050:D:\db\K.FDB" the first colon is at 8, the host is "srv/3050",
    // and the port is cut off below, leaving "srv".
    if (c == std::string::npos || c < 2) return {};
    std::string h = local.substr(0, c);
    if (auto b = h.find('/'); b != std::string::npos) h.erase(b);
    return h;
}

// The status vector as the server words it: one line per item, without the leading "-".
DatabaseError erro(ClienteFb& c, IStatus* s, const std::string& host) {
    std::vector<char> buf(8192);
    unsigned n = c.util->formatStatus(buf.data(), static_cast<unsigned>(buf.size()), s);
    // formatStatus returns the length of the whole text; the min keeps the copy inside the buffer
    // if that length is larger.
    std::string bruto(buf.data(), std::min<std::size_t>(n, buf.size()));
    std::string texto;
    std::size_t i = 0;
    // The "<=" takes in a last line with no newline. Empty lines are dropped and "\r\n" endings
    // are handled, so "-Error A\r\n-detail\n" becomes "Error A\ndetail".
    while (i <= bruto.size()) {
        std::size_t f = bruto.find('\n', i);
        if (f == std::string::npos) f = bruto.size();
        std::string linha = bruto.substr(i, f - i);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty() && linha.front() == '-') linha.erase(0, 1);
        if (!linha.empty()) {
            if (!texto.empty()) texto += '\n';
            texto += linha;
        }
        i = f + 1;
    }
    const ISC_STATUS* v = s->getErrors();
    // gds is the first error code, and only when the vector starts with an isc_arg_gds item;
    // otherwise it is 0.
    long gds = (v && v[0] == isc_arg_gds) ? static_cast<long>(v[1]) : 0;
    int sqlcode = c.sqlcode ? static_cast<int>(c.sqlcode(v)) : 0;
    // A link to the server that is gone reads "Error reading data from the connection"
    // and the like; the error handler reconnects on "Unable to complete", so say it first.
    bool perdida = false;
    // isc_arg_cstring items take three slots (tag, length, pointer) and every other item two.
    // Every code is checked, not only the first.
    for (const ISC_STATUS* p = v; p && *p != isc_arg_end; p += (*p == isc_arg_cstring ? 3 : 2))
        if (*p == isc_arg_gds && perdaDeConexao(p[1])) perdida = true;
    // The prefix is added only when the server's text lacks it; an empty host, meaning a local
    // path, is named "localhost".
    if (perdida && texto.find("Unable to complete network request") == std::string::npos)
        texto = "Unable to complete network request to host \"" + (host.empty() ? std::string("localhost") : host) +
                "\".\n" + texto;
    return DatabaseError(texto, sqlcode, gds);
}

// Why an attachment failed, from the codes of the status vector: the error numbers and
// the operating system's own (errno of the server's system, or a Windows error code).
std::string causaDaFalha(const ISC_STATUS* v, const std::string& local, const std::string& texto) {
    // The checks below are tried in order (in use, then missing, then denied), so a vector
    // carrying both a sharing violation and "not found" reports the file as in use.
    bool emUso = false, ausente = false, negado = false;
    for (const ISC_STATUS* p = v; p && *p != isc_arg_end; p += (*p == isc_arg_cstring ? 3 : 2)) {
        const ISC_STATUS c = p[1];
        switch (p[0]) {
            case isc_arg_gds:
                emUso = emUso || c == isc_already_opened;
                negado = negado || c == isc_no_priv;
                break;
            case isc_arg_unix:  // ENOENT, EACCES, EPERM, EAGAIN (a lock held by another process)
                ausente = ausente || c == 2;
                negado = negado || c == 13 || c == 1;
                emUso = emUso || c == 11;
                break;
            case isc_arg_win32:  // file/path not found, access denied, sharing/lock violation
                ausente = ausente || c == 2 || c == 3;
                negado = negado || c == 5;
                emUso = emUso || c == 32 || c == 33;
                break;
            default: break;
        }
    }
    if (emUso)
        return "Causa: o arquivo \"" + local + "\" está em uso por outro programa (outra cópia deste programa ou outro "
               "módulo do KAVI nesta máquina). Feche esse programa e tente novamente.";
    if (ausente) return "Causa: o arquivo \"" + local + "\" não existe. Verifique as chaves Ano e Caminho_Base_Dados do KAVI.INI.";
    if (negado)
        return "Causa: acesso negado ao arquivo \"" + local + "\": o usuário não tem permissão de leitura e gravação nele.";
    // Falls back to the first line of the server's text, or "(nenhuma)" when there is none.
    const std::string primeira = texto.substr(0, texto.find('\n'));
    return "Causa informada pelo Firebird: " + (primeira.empty() ? std::string("(nenhuma)") : primeira);
}

// A status object for one call, disposed when it leaves scope. ThrowStatusWrapper turns every
// error it records into an FbException.
struct Status {
    explicit Status(ClienteFb& c) : st(c.master->getStatus()) {}
    ~Status() { st.dispose(); }
    ThrowStatusWrapper st;
};

// Only FbException is converted, into a DatabaseError with the server's wording; any other
// exception passes through unchanged.
template <typename F>
auto protegido(ClienteFb& c, const std::string& host, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const FbException& e) {
        throw erro(c, e.getStatus(), host);
    }
}

}  // namespace

namespace {

// Character set numbers as Firebird gives them; the metadata values are masked with 0xFF before
// they are compared with these.
constexpr unsigned CS_NONE = 0, CS_OCTETS = 1, CS_FSS = 3, CS_UTF8 = 4;

// Used to turn byte lengths into character widths: a UTF8 CHAR(10) has length 40 and gets width
// 10.
unsigned bytesPorCaractere(unsigned cs) {
    return cs == CS_UTF8 ? 4 : cs == CS_FSS ? 3 : 1;
}

// Column bytes to program text: single-byte sets are read as Windows-1252.
std::string decodifica(unsigned cs, const char* p, std::size_t n) {
    // UTF8, UNICODE_FSS and OCTETS bytes are passed on as they are; NONE and every other set are
    // read as Windows-1252.
    if (cs == CS_UTF8 || cs == CS_FSS || cs == CS_OCTETS) return std::string(p, n);
    return cp1252::toUtf8(std::string_view(p, n));
}

// Program text to the bytes a parameter of character set cs takes.
std::string codifica(unsigned cs, const std::string& utf8) {
    if (cs == CS_UTF8 || cs == CS_FSS || cs == CS_OCTETS) return utf8;
    std::size_t bad = 0;
    auto b = cp1252::fromUtf8(utf8, &bad);
    // bad is zero-based; the message shows it counted from 1.
    if (!b) throw ConversionError("O texto \"" + utf8 + "\" tem um caractere sem equivalente em Windows-1252 (posição " +
                                  std::to_string(bad + 1) + ").");
    return *b;
}

// A column's description copied from the output metadata; off and nullOff are offsets into the row
// message buffer.
struct Coluna {
    unsigned tipo, sub, len, cs, off, nullOff;
    int scale;
    bool decimalTexto = false;  // an INT128 or DECFLOAT column, fetched as its exact text
};

Field campoDe(const Coluna& c, std::string nome) {
    Field f;
    f.name = std::move(nome);
    // A wide decimal is always described as Float64, whatever its declared type, since valorDe
    // returns it as a double.
    if (c.decimalTexto) {
        f.type = FieldType::Float64;
        return f;
    }
    switch (c.tipo) {
    case SQL_TEXT:
        f.type = c.cs == CS_OCTETS ? FieldType::Binary : FieldType::String;
        // Width in characters, not bytes.
        f.width = static_cast<int>(c.len / bytesPorCaractere(c.cs));
        f.subtype = c.cs == CS_OCTETS ? "Binary" : "FixedChar";
        break;
    case SQL_VARYING:
        f.type = c.cs == CS_OCTETS ? FieldType::Binary : FieldType::String;
        f.width = static_cast<int>(c.len / bytesPorCaractere(c.cs));
        break;
    // A NUMERIC or DECIMAL (nonzero scale) is described as Float64 because valorDe returns it as a
    // double.
    case SQL_SHORT: f.type = c.scale ? FieldType::Float64 : FieldType::Int16; break;
    case SQL_LONG: f.type = c.scale ? FieldType::Float64 : FieldType::Int32; break;
    case SQL_INT64: f.type = c.scale ? FieldType::Float64 : FieldType::Int64; break;
    case SQL_FLOAT: f.type = FieldType::Float32; break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: f.type = FieldType::Float64; break;
    case SQL_TYPE_DATE: f.type = FieldType::Date; break;
    case SQL_TYPE_TIME: f.type = FieldType::Time; break;
    case SQL_TIMESTAMP: f.type = FieldType::DateTime; break;
    case SQL_BOOLEAN: f.type = FieldType::Boolean; break;
    case SQL_BLOB:
        // Subtype 1 is a text blob; every other subtype is treated as binary.
        if (c.sub == 1) {
            f.type = FieldType::String;
            f.subtype = "Text";
        } else {
            f.type = FieldType::Binary;
            f.subtype = "Binary";
        }
        break;
    // Any other type is described as Binary; valorDe copies its raw bytes.
    default: f.type = FieldType::Binary; break;
    }
    return f;
}

// Types of newer servers that an older client library does not name.
constexpr unsigned kSqlInt128 = 32752, kSqlDec16 = 32760, kSqlDec34 = 32762;

bool ehDecimalLargo(unsigned tipo) { return tipo == kSqlInt128 || tipo == kSqlDec16 || tipo == kSqlDec34; }

// The double nearest to v·10^scale. Dividing step by step rounds at each step (999.98
// came out 999.9799999999999); one division by the exact power of ten rounds once, and
// beyond 53 bits, where the integer itself would round first, the exact text is read.
double escala(std::int64_t v, int scale) {
    // Powers of ten up to 1e22 are exact in a double, which is why the table and the fast path
    // stop at 22.
    static constexpr double kPot[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::int64_t k2a53 = std::int64_t{1} << 53;
    // Below 2^53 the integer converts exactly, so only the single division rounds: 99998 with
    // scale -2 gives 99998 / 100 = 999.98.
    if (v > -k2a53 && v < k2a53 && scale >= -22 && scale <= 22)
        return scale < 0 ? static_cast<double>(v) / kPot[-scale] : static_cast<double>(v) * kPot[scale];
    // Otherwise the text "<v>e<scale>" is built and parsed; from_chars rounds it correctly once.
    // For example v = 123 and scale = -30 gives "123e-30". The first 24 bytes hold any int64 and
    // its sign.
    char buf[48];
    auto r = std::to_chars(buf, buf + 24, v);
    *r.ptr++ = 'e';
    r = std::to_chars(r.ptr, buf + sizeof buf, scale);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

// Exact decimal text (an INT128 or DECFLOAT column the server wrote as text) as the
// nearest double.
Value decimalDeTexto(const std::string& texto) {
    std::string_view s = texto;
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    // from_chars does not accept a leading '+', so it is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double d = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    // Rejects empty text, trailing characters, infinities, NaN and out-of-range values alike.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(d))
        throw ConversionError("O valor \"" + texto + "\" lido da base de dados não é um número que o programa consiga ler.");
    return Value(d);
}

// The integer nearest to v·10^casas, a tie away from zero as the server itself rounds,
// taken from v's exact binary value; nothing when it does not fit 64 bits.
std::optional<std::int64_t> inteiroEscalado(double v, int casas) {
    if (!std::isfinite(v) || casas < 0 || casas > 18) return std::nullopt;
    // 9.2e18 stays just under the int64 limit, so the rounded integer always fits. With casas = 2,
    // |v| must be below 9.2e16.
    if (std::fabs(v) >= 9.2e18 / std::pow(10.0, casas)) return std::nullopt;
    // Every digit of a double fits in 1074 decimals.
    char buf[1200];
    // Fixed notation with 1080 decimals prints the double's exact binary value. For example, 0.125
    // with casas = 2 gives digits "0.125000…": n = 12, the next digit is '5', so the result is 13.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, 1080);
    if (r.ec != std::errc()) return std::nullopt;
    const char* ponto = std::find(buf, r.ptr, '.');
    std::uint64_t n = 0;
    for (const char* p = buf; p < ponto; ++p) n = n * 10 + static_cast<unsigned>(*p - '0');
    // Integer digits, then casas decimal digits. The digit after them rounds the magnitude, which
    // makes a tie go away from zero once the sign is put back.
    for (int i = 1; i <= casas; ++i) n = n * 10 + static_cast<unsigned>(ponto[i] - '0');
    if (ponto[casas + 1] >= '5') ++n;
    const auto x = static_cast<std::int64_t>(n);
    return v < 0 ? -x : x;
}

std::string leBlob(IAttachment* att, ITransaction* tra, ThrowStatusWrapper& st, ISC_QUAD id) {
    // If openBlob throws, there is no blob to release. Once it is open, any failure releases it
    // instead of closing it.
    IBlob* blob = att->openBlob(&st, tra, &id, 0, nullptr);
    std::string out;
    std::vector<char> buf(65535);
    try {
        for (;;) {
            unsigned lido = 0;
            int r = blob->getSegment(&st, static_cast<unsigned>(buf.size()), buf.data(), &lido);
            // RESULT_SEGMENT means the buffer was filled with part of a longer segment, so reading
            // goes on; any other result ends the loop.
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
                out.append(buf.data(), lido);
                continue;
            }
            break;  // RESULT_NO_DATA
        }
        blob->close(&st);
    } catch (...) {
        blob->release();
        throw;
    }
    return out;
}

// Writes in pieces of at most 32767 bytes. An empty string still creates and closes a blob with no
// segment; the id comes from createBlob.
ISC_QUAD escreveBlob(IAttachment* att, ITransaction* tra, ThrowStatusWrapper& st, const std::string& bytes) {
    ISC_QUAD id{};
    IBlob* blob = att->createBlob(&st, tra, &id, 0, nullptr);
    try {
        for (std::size_t i = 0; i < bytes.size(); i += 32767) {
            auto n = static_cast<unsigned>(std::min<std::size_t>(32767, bytes.size() - i));
            blob->putSegment(&st, n, bytes.data() + i);
        }
        blob->close(&st);
    } catch (...) {
        blob->release();
        throw;
    }
    return id;
}

// An input message built from the values themselves, so the server converts them to
// the parameters' types; text goes as bytes of the parameter's own character set.
struct Entrada {
    // Owns the built metadata; buf is the message laid out by it. meta stays null when the
    // statement has no parameters.
    IMessageMetadata* meta = nullptr;
    std::vector<unsigned char> buf;
    ~Entrada() {
        if (meta) meta->release();
    }
};

// Works in two passes. The first retypes each parameter in a builder after its value's kind and
// keeps the encoded text and scaled integers. The second lays out the message and writes each
// value at its offset. Values missing from vals are sent as NULL. With no parameters e stays
// empty, and callers then pass no message at all.
void montaEntrada(ClienteFb& c, ThrowStatusWrapper& st, IAttachment* att, ITransaction* tra, IStatement* stmt,
                  const std::vector<Value>& vals, Entrada& e) {
    IMessageMetadata* orig = stmt->getInputMetadata(&st);
    struct Rel {
        IMessageMetadata* m;
        ~Rel() { m->release(); }
    } relOrig{orig};
    unsigned n = orig->getCount(&st);
    if (n == 0) return;
    IMetadataBuilder* b = orig->getBuilder(&st);
    struct RelB {
        IMetadataBuilder* b;
        ~RelB() { b->release(); }
    } relB{b};
    std::vector<std::string> textos(n);
    std::vector<std::optional<std::int64_t>> escalados(n);
    for (unsigned i = 0; i < n; ++i) {
        const Value& v = i < vals.size() ? vals[i] : Value();
        unsigned tipo = orig->getType(&st, i);
        // The low byte holds the character set number.
        unsigned cs = orig->getCharSet(&st, i) & 0xFF;
        bool ehTexto = tipo == SQL_TEXT || tipo == SQL_VARYING || (tipo == SQL_BLOB && orig->getSubType(&st, i) == 1);
        // A NULL keeps the parameter's declared type; only its null indicator is set in the second
        // pass.
        if (v.isNull()) continue;
        if (tipo == SQL_BLOB) {
            // A text blob gets the parameter's own character set. Any other blob gets the value's
            // bytes unchanged, since OCTETS passes through codifica as is.
            textos[i] = codifica(ehTexto ? cs : CS_OCTETS, v.asText());
            continue;  // stays a blob: filled below with a new blob id
        }
        if (v.isText()) {
            // Text for a non-text parameter goes as NONE, so codifica encodes it in Windows-1252
            // and the server converts it.
            textos[i] = codifica(ehTexto ? cs : CS_NONE, v.text());
            b->setType(&st, i, SQL_VARYING);
            b->setCharSet(&st, i, ehTexto ? cs : CS_NONE);
            // An empty string is still declared with length 1; its message carries a length prefix
            // of 0.
            b->setLength(&st, i, static_cast<unsigned>(std::max<std::size_t>(1, textos[i].size())));
            b->setScale(&st, i, 0);
        } else if (v.isInt()) {
            b->setType(&st, i, SQL_INT64);
            b->setLength(&st, i, 8);
            b->setScale(&st, i, 0);
        } else if (v.isFloat()) {
            // A NUMERIC or DECIMAL parameter gets the scaled integer rounded from the
            // double's exact value; the server would scale it by repeated products.
            const int scale = orig->getScale(&st, i);
            // Only integer types with a negative scale qualify: a NUMERIC(15,2) parameter has
            // scale -2, and 0.125 is sent as the integer 13 with that scale, meaning 0.13.
            const bool escalado = (tipo == SQL_SHORT || tipo == SQL_LONG || tipo == SQL_INT64) && scale < 0;
            // When the value does not fit 64 bits, inteiroEscalado gives nothing, so the value
            // goes as a DOUBLE for the server to convert.
            if (escalado && (escalados[i] = inteiroEscalado(v.real(), -scale))) {
                b->setType(&st, i, SQL_INT64);
                b->setLength(&st, i, 8);
                b->setScale(&st, i, scale);
            } else {
                b->setType(&st, i, SQL_DOUBLE);
                b->setLength(&st, i, 8);
                b->setScale(&st, i, 0);
            }
        } else if (v.isBool()) {
            b->setType(&st, i, SQL_BOOLEAN);
            b->setLength(&st, i, 1);
        } else if (v.isDate()) {
            b->setType(&st, i, SQL_TYPE_DATE);
            b->setLength(&st, i, 4);
        } else if (v.isTime()) {
            b->setType(&st, i, SQL_TYPE_TIME);
            b->setLength(&st, i, 4);
        } else if (v.isDateTime()) {
            b->setType(&st, i, SQL_TIMESTAMP);
            b->setLength(&st, i, 8);
        }
    }
    // The message buffer is zero-filled to the new metadata's length.
    e.meta = b->getMetadata(&st);
    e.buf.assign(e.meta->getMessageLength(&st), 0);
    for (unsigned i = 0; i < n; ++i) {
        const Value& v = i < vals.size() ? vals[i] : Value();
        unsigned char* p = e.buf.data() + e.meta->getOffset(&st, i);
        // The null indicator is a short: -1 marks NULL, 0 a value.
        auto* nulo = reinterpret_cast<short*>(e.buf.data() + e.meta->getNullOffset(&st, i));
        if (v.isNull()) {
            *nulo = -1;
            continue;
        }
        *nulo = 0;
        // The type is read back from the rebuilt metadata, which is what the first pass decided.
        unsigned tipo = e.meta->getType(&st, i);
        if (tipo == SQL_BLOB) {
            // The blob is created in the same transaction the statement will run in, before it
            // runs.
            ISC_QUAD id = escreveBlob(att, tra, st, textos[i]);
            std::memcpy(p, &id, sizeof id);
        } else if (tipo == SQL_VARYING) {
            // VARYING layout: a 2-byte length, then the bytes.
            auto len = static_cast<unsigned short>(textos[i].size());
            std::memcpy(p, &len, 2);
            std::memcpy(p + 2, textos[i].data(), textos[i].size());
        } else if (tipo == SQL_INT64) {
            // Uses the scaled integer when the first pass made one; otherwise the value is an
            // integer.
            std::int64_t x = escalados[i] ? *escalados[i] : v.integer();
            std::memcpy(p, &x, 8);
        } else if (tipo == SQL_DOUBLE) {
            double x = v.real();
            std::memcpy(p, &x, 8);
        } else if (tipo == SQL_BOOLEAN) {
            *p = v.boolean() ? 1 : 0;
        } else if (tipo == SQL_TYPE_DATE) {
            const Date& d = v.date();
            ISC_DATE x = c.util->encodeDate(d.year, d.month, d.day);
            std::memcpy(p, &x, 4);
        } else if (tipo == SQL_TYPE_TIME) {
            int ms = v.time().msecs;
            // Milliseconds are split into hours, minutes and seconds, with the fraction in
            // ten-thousandths of a second: 45296789 ms gives 12:34:56 and fraction 7890.
            ISC_TIME x = c.util->encodeTime(ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000 * 10);
            std::memcpy(p, &x, 4);
        } else if (tipo == SQL_TIMESTAMP) {
            const DateTime& dt = v.dateTime();
            int ms = dt.time.msecs;
            ISC_TIMESTAMP x{c.util->encodeDate(dt.date.year, dt.date.month, dt.date.day),
                            c.util->encodeTime(ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000 * 10)};
            std::memcpy(p, &x, 8);
        }
    }
}

Value valorDe(ClienteFb& c, ThrowStatusWrapper& st, IAttachment* att, ITransaction* tra, const Coluna& col,
              const unsigned char* msg) {
    // A nonzero null indicator gives a null Value.
    if (*reinterpret_cast<const short*>(msg + col.nullOff)) return Value();
    const unsigned char* p = msg + col.off;
    // memcpy reads each value without relying on the buffer's alignment.
    auto ler = [p](auto x) {
        std::memcpy(&x, p, sizeof x);
        return x;
    };
    if (col.decimalTexto) {
        auto len = ler(std::uint16_t{});
        return decimalDeTexto(std::string(reinterpret_cast<const char*>(p + 2), len));
    }
    switch (col.tipo) {
    case SQL_TEXT: {
        std::size_t n = col.len;
        // A multi-byte column is padded to its byte length; keep only its characters.
        if (bytesPorCaractere(col.cs) > 1) {
            std::string s(reinterpret_cast<const char*>(p), n);
            std::size_t chars = col.len / bytesPorCaractere(col.cs);
            while (cp1252::length(s) > chars && !s.empty() && s.back() == ' ') s.pop_back();
            return Value(std::move(s));
        }
        return Value(decodifica(col.cs, reinterpret_cast<const char*>(p), n));
    }
    case SQL_VARYING: {
        // The first 2 bytes hold the length of the text that follows.
        auto len = ler(std::uint16_t{});
        return Value(decodifica(col.cs, reinterpret_cast<const char*>(p + 2), len));
    }
    case SQL_SHORT: {
        auto x = ler(std::int16_t{});
        // A scaled value goes through escala for the nearest double; scale 0 stays an integer.
        return col.scale ? Value(escala(x, col.scale)) : Value(static_cast<std::int64_t>(x));
    }
    case SQL_LONG: {
        auto x = ler(std::int32_t{});
        return col.scale ? Value(escala(x, col.scale)) : Value(static_cast<std::int64_t>(x));
    }
    case SQL_INT64: {
        auto x = ler(std::int64_t{});
        return col.scale ? Value(escala(x, col.scale)) : Value(x);
    }
    case SQL_FLOAT: return Value(static_cast<double>(ler(float{})));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Value(ler(double{}));
    case SQL_BOOLEAN: return Value(*p != 0);
    case SQL_TYPE_DATE: {
        unsigned y, m, d;
        c.util->decodeDate(ler(ISC_DATE{}), &y, &m, &d);
        return Value(Date{int(y), int(m), int(d)});
    }
    case SQL_TYPE_TIME: {
        unsigned h, mi, s, fr;
        c.util->decodeTime(ler(ISC_TIME{}), &h, &mi, &s, &fr);
        // The reverse of the encoding: the fraction in ten-thousandths divided by 10 gives
        // milliseconds.
        return Value(Time{int(((h * 60 + mi) * 60 + s) * 1000 + fr / 10)});
    }
    case SQL_TIMESTAMP: {
        auto ts = ler(ISC_TIMESTAMP{});
        unsigned y, m, d, h, mi, s, fr;
        c.util->decodeDate(ts.timestamp_date, &y, &m, &d);
        c.util->decodeTime(ts.timestamp_time, &h, &mi, &s, &fr);
        return Value(DateTime{Date{int(y), int(m), int(d)}, Time{int(((h * 60 + mi) * 60 + s) * 1000 + fr / 10)}});
    }
    case SQL_BLOB: {
        // The blob is read in the same transaction as the cursor, while that transaction is still
        // open.
        std::string bytes = leBlob(att, tra, st, ler(ISC_QUAD{}));
        if (col.sub == 1) return Value(decodifica(col.cs, bytes.data(), bytes.size()));
        return Value(std::move(bytes));
    }
    // For any other type, the raw bytes of the column's declared length are kept.
    default: return Value(std::string(reinterpret_cast<const char*>(p), col.len));
    }
}

// A wait without a limit would freeze a station for as long as another one keeps its
// transaction open; a bounded one ends in "lock time-out", which a save reports as the
// conflict it is.
std::vector<unsigned char> tpbEscrita(bool semEspera, int segundos) {
    // Write transactions read committed data with record versions.
    std::vector<unsigned char> t = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version};
    if (semEspera) {
        t.push_back(isc_tpb_nowait);
        return t;
    }
    const auto s = static_cast<std::uint32_t>(segundos);
    // The timeout, in seconds, goes least significant byte first after a length of 4: 10 seconds
    // gives 4, 10, 0, 0, 0.
    t.insert(t.end(), {isc_tpb_wait, isc_tpb_lock_timeout, 4, static_cast<unsigned char>(s & 0xFF),
                       static_cast<unsigned char>((s >> 8) & 0xFF), static_cast<unsigned char>((s >> 16) & 0xFF),
                       static_cast<unsigned char>((s >> 24) & 0xFF)});
    return t;
}

}  // namespace

Ligacao::Ligacao(const std::string& biblioteca, const std::string& local, const Credenciais& cred)
    : cli_(carrega(biblioteca)), host_(hostDe(local)) {
    try {
        Status s(cli_);
        IXpbBuilder* dpb = cli_.util->getXpbBuilder(&s.st, IXpbBuilder::DPB, nullptr, 0);
        struct Rel {
            IXpbBuilder* b;
            ~Rel() { b->dispose(); }
        } rel{dpb};
        dpb->insertString(&s.st, isc_dpb_user_name, cred.usuario.c_str());
        dpb->insertString(&s.st, isc_dpb_password, cred.senha.c_str());
        // With NONE the server sends each column's bytes in its own character set untranslated,
        // which decodifica then interprets per column.
        dpb->insertString(&s.st, isc_dpb_lc_ctype, "NONE");
        dpb->insertInt(&s.st, isc_dpb_sql_dialect, 3);
        dpb->insertString(&s.st, isc_dpb_sql_role_name, "RoleName");
        // Our names are UTF-8; without this tag the Windows client reads the name in the
        // system's code page and misses a folder with accents.
        dpb->insertTag(&s.st, isc_dpb_utf8_filename);
        // The name handed to the client comes from the platform layer, not the location unchanged.
        const std::string nome = plataforma::nomeBaseParaCliente(local);
        att_ = cli_.provider->attachDatabase(&s.st, nome.c_str(), dpb->getBufferLength(&s.st), dpb->getBuffer(&s.st));
    } catch (const FbException& e) {
        DatabaseError d = erro(cli_, e.getStatus(), host_);
        // The error carries both the server's text and a cause worked out from the codes.
        throw FalhaLigacao(d, causaDaFalha(e.getStatus()->getErrors(), local, d.what()));
    }
}

Ligacao::~Ligacao() { desliga(); }

void Ligacao::desliga() noexcept {
    // The prepared statement belongs to the attachment, so it is released first. If detach fails,
    // only the interface is released. att_ is null afterwards, which makes a second call do
    // nothing.
    esquecePreparado();
    if (!att_) return;
    try {
        Status s(cli_);
        att_->detach(&s.st);
    } catch (const FbException&) {
        att_->release();
    }
    att_ = nullptr;
}

ITransaction* Ligacao::inicia(bool semEspera) {
    if (!att_) throw DatabaseError("Conexão fechada.");
    // The wait for a lock uses esperaBloqueio_ seconds unless semEspera asks for no wait.
    const std::vector<unsigned char> tpb = tpbEscrita(semEspera, esperaBloqueio_);
    return protegido(cli_, host_, [&] {
        Status s(cli_);
        return att_->startTransaction(&s.st, static_cast<unsigned>(tpb.size()), tpb.data());
    });
}

void Ligacao::confirma(ITransaction*& tra) {
    if (!tra) return;
    ITransaction* t = tra;
    // The caller's pointer is cleared before the commit, so even after a failed commit it holds
    // nothing to roll back or commit again.
    tra = nullptr;
    try {
        Status s(cli_);
        t->commit(&s.st);
    } catch (const FbException& e) {
        t->release();
        throw erro(cli_, e.getStatus(), host_);
    }
}

void Ligacao::desfaz(ITransaction*& tra) noexcept {
    if (!tra) return;
    ITransaction* t = tra;
    // Cleared first as in confirma; a failed rollback only releases the interface.
    tra = nullptr;
    try {
        Status s(cli_);
        t->rollback(&s.st);
    } catch (const FbException&) {
        t->release();
    }
}

namespace {
// Read only, with concurrency isolation: the transaction sees one snapshot for its whole life, and
// it never waits for locks.
const unsigned char TPB_LEITURA[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
}  // namespace

ITransaction* Ligacao::iniciaLeitura() {
    if (!att_) throw DatabaseError("Conexão fechada.");
    return protegido(cli_, host_, [&] {
        Status s(cli_);
        return att_->startTransaction(&s.st, sizeof TPB_LEITURA, TPB_LEITURA);
    });
}

namespace {

// Runs f in tra, or in a transaction of its own committed at once.
template <typename F>
auto emTransacao(Ligacao& l, ITransaction* tra, F&& f) -> decltype(f(tra)) {
    // With a transaction given, committing or rolling back is left to its owner.
    if (tra) return f(tra);
    ITransaction* propria = l.inicia();
    try {
        // Commits only once f has returned, so blobs read inside f are read in the open
        // transaction; any exception rolls back and is rethrown.
        auto r = f(propria);
        l.confirma(propria);
        return r;
    } catch (...) {
        l.desfaz(propria);
        throw;
    }
}

// A statement prepared with its input message filled and its output metadata. Each piece
// is released by its own member, so a failure halfway through the constructor leaks nothing.
template <class T>
struct Liberado {
    T* p = nullptr;
    Liberado() = default;
    Liberado(const Liberado&) = delete;
    Liberado& operator=(const Liberado&) = delete;
    ~Liberado() {
        if (p) p->release();
    }
};

struct Preparado {
    Liberado<IStatement> stmt;
    Entrada in;
    Liberado<IMessageMetadata> out;

    Preparado(ClienteFb& c, ThrowStatusWrapper& st, IAttachment* att, ITransaction* t, const SqlPosicional& cmd,
              const std::vector<Value>& vals) {
        // Dialect 3; prefetching the metadata lets getOutputMetadata answer without another round
        // trip.
        stmt.p = att->prepare(&st, t, 0, cmd.sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        montaEntrada(c, st, att, t, stmt.p, vals, in);
        out.p = stmt.p->getOutputMetadata(&st);
    }
};

}  // namespace

// Every call prepares its statement anew; only executa keeps one prepared.
Dataset Ligacao::consulta(ITransaction* tra, const std::string& sql, const Parametros& params) {
    if (!att_) throw DatabaseError("Conexão fechada.");
    SqlPosicional cmd = converteParametros(sql);
    std::vector<Value> vals = valoresPorPosicao(cmd, params);
    return emTransacao(*this, tra, [&](ITransaction* t) {
        return protegido(cli_, host_, [&] {
            Status s(cli_);
            Preparado pr(cli_, s.st, att_, t, cmd, vals);
            IMessageMetadata* out = pr.out.p;
            unsigned n = out->getCount(&s.st);
            // INT128 and DECFLOAT (newer servers) have no C++ type here: the server sends
            // their exact text instead.
            Liberado<IMessageMetadata> coagida;
            std::vector<bool> largo(n);
            for (unsigned i = 0; i < n; ++i) largo[i] = ehDecimalLargo(out->getType(&s.st, i));
            if (std::find(largo.begin(), largo.end(), true) != largo.end()) {
                IMetadataBuilder* b = out->getBuilder(&s.st);
                struct RelB {
                    IMetadataBuilder* b;
                    ~RelB() { b->release(); }
                } relB{b};
                for (unsigned i = 0; i < n; ++i) {
                    if (!largo[i]) continue;
                    // Each wide decimal is retyped as VARYING(64) in NONE, so the server writes
                    // its exact text into that slot.
                    b->setType(&s.st, i, SQL_VARYING);
                    b->setCharSet(&s.st, i, CS_NONE);
                    b->setLength(&s.st, i, 64);
                    b->setScale(&s.st, i, 0);
                }
                coagida.p = b->getMetadata(&s.st);
                out = coagida.p;
            }
            // The columns come from the metadata actually used for fetching, coerced or not, so
            // their offsets match the message.
            std::vector<Coluna> cols(n);
            std::vector<Field> campos;
            for (unsigned i = 0; i < n; ++i) {
                cols[i] = Coluna{out->getType(&s.st, i),
                                 static_cast<unsigned>(out->getSubType(&s.st, i)),
                                 out->getLength(&s.st, i),
                                 out->getCharSet(&s.st, i) & 0xFF,
                                 out->getOffset(&s.st, i),
                                 out->getNullOffset(&s.st, i),
                                 out->getScale(&s.st, i),
                                 largo[i]};
                std::string nome = out->getAlias(&s.st, i);
                // The alias is preferred; an unaliased column takes its field name, and repeated
                // names are kept as they come.
                if (nome.empty()) nome = out->getField(&s.st, i);
                campos.push_back(campoDe(cols[i], nome));
            }
            Dataset ds(std::move(campos));
            std::vector<unsigned char> msg(out->getMessageLength(&s.st));
            // No input message is passed when the statement has no parameters.
            IResultSet* rs = pr.stmt.p->openCursor(&s.st, t, pr.in.meta, pr.in.meta ? pr.in.buf.data() : nullptr, out, 0);
            try {
                // Rows are fetched until fetchNext stops returning RESULT_OK; one buffer is reused
                // for every row.
                while (rs->fetchNext(&s.st, msg.data()) == IStatus::RESULT_OK) {
                    Record r;
                    r.values.reserve(n);
                    for (unsigned i = 0; i < n; ++i) r.values.push_back(valorDe(cli_, s.st, att_, t, cols[i], msg.data()));
                    ds.appendRecord(std::move(r));
                }
                rs->close(&s.st);
            } catch (...) {
                rs->release();
                throw;
            }
            return ds;
        });
    });
}

std::uint64_t Ligacao::executa(ITransaction* tra, const std::string& sql, const Parametros& params) {
    if (!att_) throw DatabaseError("Conexão fechada.");
    SqlPosicional cmd = converteParametros(sql);
    std::vector<Value> vals = valoresPorPosicao(cmd, params);
    return emTransacao(*this, tra, [&](ITransaction* t) {
        return protegido(cli_, host_, [&] {
            Status s(cli_);
            // A save runs the same UPDATE row after row: prepared once, a round trip saved for each.
            if (!preparado_ || preparadoSql_ != cmd.sql) {
                esquecePreparado();
                preparado_ = att_->prepare(&s.st, t, 0, cmd.sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
                preparadoSql_ = cmd.sql;
            }
            try {
                Entrada in;
                // The input message is rebuilt on every call, since the values change even when
                // the statement is reused.
                montaEntrada(cli_, s.st, att_, t, preparado_, vals, in);
                Liberado<IMessageMetadata> out;
                out.p = preparado_->getOutputMetadata(&s.st);
                std::vector<unsigned char> msg(out.p->getMessageLength(&s.st));
                // The output buffer serves statements that return values; what they return is not
                // used.
                preparado_->execute(&s.st, t, in.meta, in.meta ? in.buf.data() : nullptr, out.p, msg.data());
                return static_cast<std::uint64_t>(preparado_->getAffectedRecords(&s.st));
            } catch (...) {
                // After any failure the statement is dropped, so the next call prepares it afresh.
                esquecePreparado();
                throw;
            }
        });
    });
}

bool ligacaoPerdida(const DatabaseError& e) {
    // erro() words every lost link so, whatever code came first.
    return perdaDeConexao(e.gdsCode()) ||
           std::string_view(e.what()).find("Unable to complete network request") != std::string_view::npos;
}

void Ligacao::esquecePreparado() noexcept {
    // Clearing the text too keeps the cache check in executa from reusing a released statement.
    if (preparado_) preparado_->release();
    preparado_ = nullptr;
    preparadoSql_.clear();
}

}  // namespace kavi::db
