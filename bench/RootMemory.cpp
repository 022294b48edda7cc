// The resident memory of the loaded design-scale tree, in a process that loads only it:
//   trellune_bench_root_memory --write <file>   writes the seeded design-scale tree there;
//   trellune_bench_root_memory <file>           loads it and prints what the loaded tree holds
// (resident size after the load with the parsed dictionary freed and its pages handed back, and
// the bytes still allocated), per record, and the peak; then the same with the tree's snapshot,
// which the first save keeps;
//   trellune_bench_root_memory --streamed <file.plist>   the same with the file read as the
// application's local cache reads it: item by item, on a thread of its own, the heap bounded as
// the application bounds it.

#include "bench/support/DesignScaleRoot.h"
#include "model/ZKTreeItemDictionary.h"
#include "model/ZKTreeItemPlistFile.h"
#include "platform/foundation/PropertyList.h"
#include "tasks/KTTasksList.h"
#include "tasks/StoredClasses.h"
#include "timer/KTPomodorosContainer.h"
#include "util/FreedHeapBound.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <thread>

namespace {

// Current and peak resident size in bytes, from /proc.
std::pair<double, double> residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    double current = 0, peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) current = std::stod(line.substr(6)) * 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) * 1024;
    }
    return {current, peak};
}

} // namespace

int main(int argc, char** argv) {
    boundFreedHeap();
    registerStoredClasses();
    if (argc == 3 && std::string(argv[1]) == "--write")
        return PropertyList::writeBinaryFile(argv[2],
                                             ZKTreeItemDictionary::toDictionary(*makeDesignScaleRoot()))
                   ? 1
                   : 0;
    const bool streamed = argc == 3 && std::string(argv[1]) == "--streamed";
    if (argc != 2 && !streamed) {
        std::fprintf(stderr, "usage: %s [--write | --streamed] <file>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path file = argv[argc - 1];
    const double before = residentBytes().first;
    const double inUseBefore = double(mallinfo2().uordblks);
    std::shared_ptr<ZKTreeItem> root;
    if (streamed) {
        if (file.extension() != ".plist") {
            std::fprintf(stderr, "--streamed reads a working copy: a .plist file, not %s\n", file.c_str());
            return 2;
        }
        std::thread([&] {
            root = ZKTreeItemPlistFile::readItem(file.stem().string(), file.parent_path().string(),
                                                 KTLocalDataTreeItem::treeItemClass())
                       .item;
        }).join();
    } else {
        PropertyList::ReadResult read = PropertyList::readFile(file.string());
        if (!read.value) return 1;
        root = ZKTreeItemDictionary::itemWithDictionary(
            *read.value, ZKTreeItemDictionary::defaultConfigurationWithDictionaryOptions(),
            KTLocalDataTreeItem::treeItemClass());
    }
    // What the load freed (the file's dictionary, several times the tree in small blocks) hands its
    // pages back, as the application's start does once its first share is written.
    handBackFreedHeap();
    const auto loaded = std::dynamic_pointer_cast<KTLocalDataTreeItem>(root);
    if (!loaded) return 1;
    const auto [held, peak] = residentBytes();
    const double records = double(loaded->tasksList()->pomodorosContainer()->totalChildsCount());
    const double inUse = double(mallinfo2().uordblks) - inUseBefore;
    std::printf("records %.0f  resident %.1f MB (%.0f bytes a record)  allocated %.1f MB (%.0f bytes a "
                "record)  peak %.1f MB\n",
                records, (held - before) / 1e6, (held - before) / records, inUse / 1e6, inUse / records,
                peak / 1e6);
    const auto snapshot = loaded->snapshot();
    const double withSnapshot = residentBytes().first;
    const double inUseWithSnapshot = double(mallinfo2().uordblks) - inUseBefore;
    std::printf("with its snapshot: resident %.1f MB (%.0f bytes a record)  allocated %.1f MB\n",
                (withSnapshot - before) / 1e6, (withSnapshot - before) / records, inUseWithSnapshot / 1e6);
    return 0;
}
