#pragma once

#include <QDropEvent>

namespace wharfside::platform {

// How every drag of files over the program and every drop is answered: as a copy or not at all. A
// move answered to the source lets it delete the files (a file manager does), while the program
// only keeps the files' places, copies them, or moves them itself; so a move is never answered,
// whatever the source proposed. `taken`: what is dropped here is kept (added, copied, moved by the
// program); a drop that is not is answered as refused.
inline void answerFileDrop(QDropEvent& event, bool taken) {
    if (!taken) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
}

}  // namespace wharfside::platform
