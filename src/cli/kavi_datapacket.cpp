// kavi-datapacket ARQUIVO [--csv] [--todos]: shows a data packet.
// Exit: 0 shown, 1 the file cannot be read or the output written, 2 a wrong command line.
#include <iostream>
#include <string>
#include <vector>

#include "datapacket/DataPacket.h"
#include "datapacket/Viewer.h"
#include "platform/Plataforma.h"

namespace {
// Printed on standard output for --help, and on standard error when the command line is wrong.
const char* const kUso =
    "uso: kavi-datapacket ARQUIVO [--csv] [--todos]\n"
    "     kavi-datapacket --help\n"
    "  mostra o conteúdo de um arquivo data packet (XML)\n"
    "  --csv        as linhas em CSV (UTF-8)\n"
    "  --todos      todos os registros, com número e estado, e o registro de alterações (CHANGE_LOG)\n"
    "  --help, -h   mostra este texto\n"
    "Saída: 0 mostrado; 1 o arquivo não pôde ser lido ou a saída gravada; 2 linha de comando errada.\n";
}  // namespace

// Shows one data packet file on standard output, as chosen by the options.
int main(int argc, char** argv) {
    kavi::plataforma::preparaTerminal();
    const std::vector<std::string> args = kavi::plataforma::argumentos(argc, argv);
    kavi::datapacket::ViewOptions opt;
    const char* file = nullptr;
    // Options and the file name may come in any order; --help exits at once with 0 if it is
    // reached before a wrong argument.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUso;
            return 0;
        }
        if (args[i] == "--csv") {
            opt.csv = true;
        } else if (args[i] == "--todos") {
            opt.allRecords = true;
        } else if (args[i].empty() || args[i][0] == '-' || file) {
            file = nullptr;
            break;
        } else {
            file = args[i].c_str();
        }
    }
    if (!file) {
        std::cerr << kUso;
        return 2;
    }
    try {
        // load throws when the file is missing or cannot be read; both cases exit with 1 below.
        kavi::datapacket::printPacket(kavi::datapacket::load(file), std::cout, opt);
        // Flushing first lets the stream's state show a write that failed, such as on a full disk
        // or a closed output.
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "kavi-datapacket: não foi possível gravar a saída (disco cheio ou saída fechada)\n";
            return 1;
        }
    } catch (const kavi::datapacket::FileNotFoundError&) {
        std::cerr << "kavi-datapacket: o arquivo \"" << file << "\" não foi encontrado\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "kavi-datapacket: não foi possível ler o arquivo: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
