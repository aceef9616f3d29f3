// kavi-datapacket FILE [--csv] [--todos]: shows a data packet.
#include <iostream>
#include <string>
#include <vector>

#include "datapacket/DataPacket.h"
#include "datapacket/Viewer.h"
#include "platform/Plataforma.h"

int main(int argc, char** argv) {
    kavi::plataforma::preparaTerminal();
    const std::vector<std::string> args = kavi::plataforma::argumentos(argc, argv);
    kavi::datapacket::ViewOptions opt;
    const char* file = nullptr;
    for (std::size_t i = 1; i < args.size(); ++i) {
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
        std::cerr << "usage: kavi-datapacket FILE [--csv] [--todos]\n"
                     "  --csv    the rows as CSV (UTF-8)\n"
                     "  --todos  every record with its number and state, and the change log\n";
        return 1;
    }
    try {
        kavi::datapacket::printPacket(kavi::datapacket::load(file), std::cout, opt);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "kavi-datapacket: cannot write the output\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "kavi-datapacket: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
