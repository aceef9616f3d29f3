// kavi-datapacket FILE [--csv] [--todos]: shows a data packet.
#include <cstring>
#include <iostream>

#include "datapacket/DataPacket.h"
#include "datapacket/Viewer.h"

int main(int argc, char** argv) {
    kavi::datapacket::ViewOptions opt;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--csv") == 0) {
            opt.csv = true;
        } else if (std::strcmp(argv[i], "--todos") == 0) {
            opt.allRecords = true;
        } else if (argv[i][0] == '-' || file) {
            file = nullptr;
            break;
        } else {
            file = argv[i];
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
