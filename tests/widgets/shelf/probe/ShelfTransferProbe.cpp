// Drops files on the personal shelf of the support folder it is given and ends itself with SIGKILL
// at one step of their way into the store, as a crash or `kill -9` would end the program there:
//   shelf_transfer_probe <support folder> <Copy|Move> <recorded|copied|stored|listed|saved> <file>...
// "listed": once the shelf shows the files, before its list is saved; "saved": it ends normally
// after the save. Exits 2 when it is not used as said.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <string>
#include <vector>

#include "widgets/shelf/ShelfDataSource.h"

namespace {

using namespace wharfside;

const char* stepName(ShelfTransferStep step) {
    switch (step) {
        case ShelfTransferStep::recorded:
            return "recorded";
        case ShelfTransferStep::copied:
            return "copied";
        case ShelfTransferStep::stored:
            return "stored";
    }
    return "";
}

void runFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 5) return 2;
    const std::string support = argv[1];
    const auto action = fromRaw<ShelfAction>(argv[2]);
    const std::string stop = argv[3];
    if (!action) return 2;
    std::vector<std::filesystem::path> files(argv + 4, argv + argc);

    ShelfFiles shelfFiles{support, nullptr, nullptr};
    shelfFiles.step = [stop](ShelfTransferStep step) {
        if (stop == stepName(step)) std::raise(SIGKILL);
    };
    ShelfDataSource::Collaborators collaborators;
    collaborators.files = shelfFiles;
    ShelfDataSource shelf(ShelfScope{ShelfKind::personal}, collaborators);
    shelf.addFiles(ShelfDataSource::lookAtDrop(files), *action);
    shelf.waitForTransfers();
    // The answers of the transfers come on the main loop; the list is saved half a second later.
    runFor(50);
    if (stop == "listed") std::raise(SIGKILL);
    runFor(static_cast<int>(ShelfDataSource::kSaveDelay * 1000) + 200);
    return stop == "saved" ? 0 : 3;
}
