// Writes the seeded design-scale tree, divided by a whole number, as a working copy:
//   trellune_seed_working_copy <file> <divisor>
#include "bench/support/DesignScaleRoot.h"
#include "model/ZKTreeItemPlistFile.h"
#include "tasks/StoredClasses.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const int divisor = argc == 3 ? std::atoi(argv[2]) : 0;
    if (divisor < 1) {
        std::fprintf(stderr, "usage: %s <file.plist> <divisor>\n", argv[0]);
        return 2;
    }
    registerStoredClasses();
    const std::filesystem::path file(argv[1]);
    const auto error = ZKTreeItemPlistFile::saveToFile(*makeDesignScaleRoot(DesignScale::fraction(divisor)),
                                                       file.stem().string(), file.parent_path().string());
    if (error) std::fprintf(stderr, "%s\n", error->message.c_str());
    return error ? 1 : 0;
}
