/*
 * Exercises the icon library page and its cells over an icon manager that stores into a temporary
 * folder, with a clock and a scheduler moved by hand. Dropped and chosen files follow the same
 * course: the cards are cleared at once, the files are read while the event loop turns, and the
 * cards then tell of failures and successes together. The tests therefore start an action, wait
 * for the importing or loading state to end, and only then read cards and cells. A changed name or
 * a deletion replaces or removes the cell, so cells are looked up again by icon id afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "../support/SpecialFiles.h"
#include "SettingsWindowTestSupport.h"
#include "platform/sim/ManualClock.h"
#include "ui/settings/IconLibrarySettingsView.h"
#include "ui/settings/IconLibraryThumbnail.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/SettingsView.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;
using testing::shownIn;

QImage picture(Qt::GlobalColor color = Qt::blue) {
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage holds uninitialized pixels until it is filled.
    image.fill(color);
    return image;
}

QUrl fileURL(const fs::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

// Turns the event loop until the condition holds or the time is up. The condition is asked once
// more at the end, so one that came true during the last turn still counts; it must bear being
// called many times.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20'000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// A library of its own, with a clock that moves one second per added icon so the order is known,
// and the page over it with a file chooser the test answers.
struct Library {
    // The order of these members matters: dir needs root, and icons needs dir and clock.
    // Destruction runs the other way, so the temporary folder goes after the manager that writes
    // into it.
    QTemporaryDir root;
    fs::path dir = root.path().toStdString();
    platform::sim::ManualClock clock{Date{0}};
    CustomIconManager icons{dir / "icons", clock};
    platform::sim::ManualScheduler scheduler;
    // The answer of the file chooser, to be set before a browse. Left empty, it stands for a
    // cancelled dialog.
    std::vector<fs::path> chosen;
    int chooserRuns = 0;

    // The source is merely recorded. The stored picture is the same blue square each time, so the
    // path or address need not exist.
    Uuid add(IconSource source, std::optional<std::string> app = std::nullopt) {
        clock.advance(1);
        return icons.saveIcon(picture(), source, std::move(app));
    }
    // Writes a real PNG, or plain text when image is false. The format is named outright, so the
    // content does not depend on the file's extension.
    fs::path file(const std::string& name, bool image = true) {
        const fs::path path = dir / name;
        if (image)
            EXPECT_TRUE(picture(Qt::green).save(QString::fromStdString(path.string()), "PNG"));
        else
            std::ofstream(path) << "no picture here";
        return path;
    }
    // The chooser captures this library and the page is given its icons and scheduler, so the
    // library has to outlive the page. The tests declare it first for that reason.
    std::unique_ptr<IconLibrarySettingsView> page() {
        auto view = std::make_unique<IconLibrarySettingsView>(
            IconLibrarySettingsView::Collaborators{icons, scheduler, [this](QWidget*) {
                                                       ++chooserRuns;
                                                       // Picking files takes one second of the clock, so
                                                       // they are newer than what was there before, while
                                                       // files picked together share one time.
                                                       clock.advance(1);
                                                       return chosen;
                                                   }});
        view->resize(700, 900);
        return view;
    }
};

std::vector<Uuid> shownIds(const IconLibrarySettingsView& page) {
    std::vector<Uuid> ids;
    for (const auto* cell : page.cells()) ids.push_back(cell->item().id);
    return ids;
}

// What the cards say: "failure | success", each empty for a hidden card.
std::string cards(const IconLibrarySettingsView& page) {
    const QString failure = shownIn(page.failureCard(), page) ? page.failureCard()->message() : QString();
    const QString success = shownIn(page.successCard(), page) ? page.successCard()->message() : QString();
    return (failure + " | " + success).toStdString();
}

IconLibraryThumbnail* cellOf(const IconLibrarySettingsView& page, const Uuid& id) {
    for (auto* cell : page.cells())
        if (cell->item().id == id) return cell;
    return nullptr;
}

// The page's files were read and their icons saved.
bool imported(const IconLibrarySettingsView& page) {
    return waitFor([&] { return !page.isImporting(); });
}

// Removes widgets that were handed to deleteLater(). The first call lets queued work finish; the
// second is needed because processEvents() outside a running event loop can leave deferred
// deletions waiting.
void flushDeletes() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends the key straight to the widget, so neither focus nor an active window is needed and the
// effect is there when this returns.
void key(QWidget* target, int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

TEST(IconLibraryPage, AnEmptyLibraryAndASearchWithoutMatchSayWhyNothingShows) {
    Library l;
    auto page = l.page();
    page->show();
    EXPECT_EQ(page->countLabel()->text(), "0 icons");
    EXPECT_TRUE(shownIn(page->emptyState(), *page));
    EXPECT_FALSE(shownIn(page->grid(), *page));
    EXPECT_EQ(page->emptyTitle()->text(), "No Icons Yet");
    EXPECT_EQ(page->emptyCaption()->text(), "Import icons using the options above");
    EXPECT_FALSE(shownIn(page->clearSearchButton(), *page));
    EXPECT_EQ(cards(*page), " | ");

    l.add({IconSource::SourceType::file, "/pics/a.png"});
    page->setSearchText("zzz");
    // The library holds one icon by now, but the label counts matches. The texts change as well,
    // since the reason for the empty grid is the search and no longer the library.
    EXPECT_EQ(page->countLabel()->text(), "0 icons");
    EXPECT_EQ(page->emptyTitle()->text(), "No Matching Icons");
    EXPECT_EQ(page->emptyCaption()->text(), "Try a different search term");
    EXPECT_TRUE(shownIn(page->clearSearchButton(), *page));
    testing::click(*page->clearSearchButton());
    EXPECT_EQ(page->searchText(), "");
    EXPECT_EQ(page->countLabel()->text(), "1 icon");
    EXPECT_TRUE(shownIn(page->grid(), *page));
    EXPECT_FALSE(shownIn(page->emptyState(), *page));
}

TEST(IconLibraryPage, ListsNewestFirstAndSearchesNamesAndSourcesOldestFirst) {
    Library l;
    const Uuid site = l.add({IconSource::SourceType::url, "https://Icons.Example.org/mail.png"});
    const Uuid app = l.add({IconSource::SourceType::app, "Terminal"}, "Terminal");
    const Uuid named = l.add({IconSource::SourceType::file, "/pics/x.png"});
    ASSERT_TRUE(l.icons.renameIcon(named, "Mail Blue"));
    // The manager keeps icons in the order they were added, so index 0 is the icon from the web
    // address.
    const std::string storedName = l.icons.library().items[0].filename;
    auto page = l.page();
    page->show();
    EXPECT_EQ(shownIds(*page), (std::vector<Uuid>{named, app, site}));

    // "MAIL" finds mail.png in an address and "Mail Blue" in a name, so case does not count and
    // both places are searched. " mail" finds nothing because neither has a space before the word;
    // trimmed, it would find both.
    const std::tuple<const char*, std::vector<Uuid>, const char*> searches[] = {
        {"MAIL", {site, named}, "2 icons"},  // the address and the display name, in stored order
        {"terminal", {app}, "1 icon"},      {"/pics/", {named}, "1 icon"},
        {"mail blue", {named}, "1 icon"},   {" mail", {}, "0 icons"},  // not trimmed
    };
    for (const auto& [query, expected, count] : searches) {
        page->setSearchText(query);
        EXPECT_EQ(shownIds(*page), expected) << query;
        EXPECT_EQ(page->countLabel()->text(), count) << query;
    }
    // Eight characters of the stored name would be enough for a hit if that name were searched
    // too.
    page->setSearchText(QString::fromStdString(storedName.substr(0, 8)));
    EXPECT_TRUE(page->cells().empty()) << "the stored file name is not searched";
    page->setSearchText("");
    EXPECT_EQ(shownIds(*page), (std::vector<Uuid>{named, app, site}));
}

TEST(IconLibraryPage, ADropImportsImagesByTheirExtensionInAnyCaseAndCountsEverythingElse) {
    Library l;
    auto page = l.page();
    page->show();
    const fs::path folder = l.dir / "folder";
    fs::create_directory(folder);
    // The drag and drop events keep a pointer to this object, so it has to outlive them.
    QMimeData data;
    data.setUrls({fileURL(l.file("one.png")), fileURL(l.file("text.txt", false)), fileURL(l.file("TWO.PNG")),
                  QUrl("https://example.com/web.png"), fileURL(folder)});

    // The drag over the zone lights it up; leaving puts it out.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page->dropZone(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(page->isDropTargeted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(page->dropZone(), &leave);
    EXPECT_FALSE(page->isDropTargeted());

    // A drop comes after an enter, and the leave above ended the first one, so the drag enters
    // again.
    QApplication::sendEvent(page->dropZone(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page->dropZone(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(page->isDropTargeted());
    // The drop's addresses are taken on the next turn, the files read after.
    QCoreApplication::processEvents();
    ASSERT_TRUE(imported(*page));
    // The web address was not asked for; the text file and the folder fail unread, named with why.
    const std::string dropFailed =
        "Failed to import 2 files: 'text.txt', 'folder'\nOnly PNG, JPEG, SVG and ICNS pictures can be "
        "imported.";
    EXPECT_EQ(cards(*page), dropFailed + " | Imported 2 icons");
    EXPECT_EQ(l.icons.library().items.size(), 2u);
    EXPECT_EQ(page->cells().size(), 2u);

    // The two steps meet at the delay: the success text still stands a tenth of a second before it
    // and is gone at it. The failure text has no such timer and stays until the next import.
    l.scheduler.advance(IconLibrarySettingsView::kSuccessClearDelay - 0.1);
    EXPECT_EQ(cards(*page), dropFailed + " | Imported 2 icons");
    l.scheduler.advance(0.1);
    EXPECT_EQ(cards(*page), dropFailed + " | ");

    // One more: one icon, and the earlier failure goes as the import begins.
    page->importDroppedURLs({fileURL(l.file("three.jpg.png"))});
    // Read before the event loop turns, which shows that the cards are cleared within the call and
    // not together with the result.
    EXPECT_EQ(cards(*page), " | ");
    ASSERT_TRUE(imported(*page));
    EXPECT_EQ(cards(*page), " | Imported 1 icon");
    // A picture that does not read and an address that never came are failures too.
    page->importDroppedURLs({fileURL(l.file("fake.jpeg", false)), QUrl()});
    // The empty address is named first although it was dropped second: it fails without a read,
    // while fake.jpeg must be opened to learn that it holds no picture. The two reasons then
    // follow on lines of their own, in the same order.
    ASSERT_TRUE(imported(*page));
    EXPECT_EQ(cards(*page),
              "Failed to import 2 files: '(no address)', 'fake.jpeg'\nOnly files on this computer can be "
              "imported.\nThe file does not contain a valid image | ");
    // Nothing usable: the cards are only cleared.
    page->importDroppedURLs({});
    EXPECT_EQ(cards(*page), " | ");

    // A drag of web addresses only is not taken.
    QMimeData web;
    web.setUrls({QUrl("https://example.com/web.png")});
    QDragEnterEvent webEnter(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    // Starts from a definite no, so an accepted event could only be the page's doing.
    webEnter.setAccepted(false);
    QApplication::sendEvent(page->dropZone(), &webEnter);
    EXPECT_FALSE(webEnter.isAccepted());
    EXPECT_FALSE(page->isDropTargeted());
}

TEST(IconLibraryPage, BrowseImportsTheChosenFilesAndAnEarlyClearingTakesALaterSuccess) {
    Library l;
    auto page = l.page();
    page->show();
    l.chosen = {l.file("a.png")};
    testing::click(*page->browseButton());
    EXPECT_EQ(l.chooserRuns, 1);
    ASSERT_TRUE(imported(*page));
    EXPECT_EQ(cards(*page), " | Imported 1 icon");

    // The first success has its clearing pending. These 2 seconds and the 1 further down make the
    // 3 after which it runs, when the second success is only 1 second old.
    l.scheduler.advance(2);
    l.chosen = {l.file("b.png"), l.file("c.png"), l.file("bad.png", false)};
    page->browseFiles();
    ASSERT_TRUE(imported(*page));
    EXPECT_EQ(
        cards(*page),
        "Failed to import 1 file: 'bad.png'\nThe file does not contain a valid image | Imported 2 icons");
    EXPECT_EQ(page->cells().size(), 3u);
    // Newest first; the two of one import keep the order they were chosen in.
    ASSERT_EQ(page->libraryItems().size(), 3u);
    // Both files carry the same time, because the clock moves once per chooser run and not once
    // per file. A sort that did not keep the order of equal times could swap them.
    EXPECT_EQ(page->libraryItems()[0].originalSource.value, (l.dir / "b.png").string());
    EXPECT_EQ(page->libraryItems()[1].originalSource.value, (l.dir / "c.png").string());
    EXPECT_EQ(page->libraryItems()[2].originalSource.value, (l.dir / "a.png").string());
    // The first success's clearing, one second later, takes the second text too.
    l.scheduler.advance(1);
    EXPECT_EQ(cards(*page), "Failed to import 1 file: 'bad.png'\nThe file does not contain a valid image | ");

    // A cancelled chooser leaves the cards cleared and the library as it was.
    l.chosen.clear();
    page->browseFiles();
    EXPECT_EQ(cards(*page), " | ");
    EXPECT_EQ(l.icons.library().items.size(), 3u);
}

// A pipe named like a picture, dropped or chosen: refused by its kind within a second.
TEST(IconLibraryPage, APipeNamedLikeAPictureIsRefusedWithinASecond) {
    Library l;
    auto page = l.page();
    page->show();
    // The extension is a supported one, so only a look at the file's kind can tell this from a
    // picture.
    const testing::UnwrittenPipe pipe(l.dir / "x.png");
    ASSERT_TRUE(pipe.made());
    // The whole import, from the call to the cards, within a second: a page that opened the pipe
    // would wait there until it is released, two seconds on.
    const auto importsWithinASecond = [&](const std::function<void()>& import) {
        QElapsedTimer timer;
        timer.start();
        import();
        // Two checks, because they catch different faults. This one fails when the import does not
        // finish; the elapsed time below also covers the call itself, which could have blocked
        // before the waiting began.
        EXPECT_TRUE(waitFor([&] { return !page->isImporting(); }, 1000));
        EXPECT_LT(timer.elapsed(), 1000);
    };
    importsWithinASecond([&] { page->importDroppedURLs({fileURL(pipe.path())}); });
    // The card names the file and why, not only the log.
    EXPECT_EQ(cards(*page), "Failed to import 1 file: 'x.png'\nCannot read x.png: it is a named pipe. | ");

    // A good picture next to the pipe shows that one refusal does not stop the rest of the import.
    l.chosen = {pipe.path(), l.file("fine.png")};
    importsWithinASecond([&] { testing::click(*page->browseButton()); });
    EXPECT_EQ(cards(*page),
              "Failed to import 1 file: 'x.png'\nCannot read x.png: it is a named pipe. | Imported 1 icon");
    ASSERT_EQ(l.icons.library().items.size(), 1u);
    EXPECT_EQ(l.icons.library().items[0].originalSource.value, (l.dir / "fine.png").string());
}

TEST(IconLibraryPage, TheResultTextsCountInTheSingularOnlyForOne) {
    // 11 is among the numbers because it ends in a one and still takes the plural.
    const std::tuple<int, const char*, const char*> cases[] = {
        {1, "Imported 1 icon", "Failed to import 1 file"},
        {2, "Imported 2 icons", "Failed to import 2 files"},
        {11, "Imported 11 icons", "Failed to import 11 files"},
    };
    for (const auto& [count, imported, failed] : cases) {
        EXPECT_EQ(IconLibrarySettingsView::importedText(count), imported);
        EXPECT_EQ(IconLibrarySettingsView::failedText(count), failed);
    }
    for (const char* name : {"a.png", "a.PNG", "b.Jpg", "c.JPEG", "d.icns", "e.ICNS"})
        EXPECT_TRUE(IconLibrarySettingsView::isSupportedExtension(name)) << name;
    // "png" has no dot, "a.png.txt" ends in another extension, "folder/" has no file name, and
    // "a.jpe" is only the beginning of a supported extension.
    for (const char* name : {"a.gif", "png", "a.png.txt", "folder/", "a.jpe"})
        EXPECT_FALSE(IconLibrarySettingsView::isSupportedExtension(name)) << name;
}

// A web server on the loopback address that answers every request with one body.
struct OneFileServer {
    QTcpServer server;
    QByteArray body;
    // Starts listening at once on a port picked by the system, which address() then reports. The
    // connections have the server or the socket as their context, so they end with it.
    explicit OneFileServer(QByteArray content) : body(std::move(content)) {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Nothing is sent for a read without the blank line that ends a request's
                    // header.
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // The socket closes only after the bytes still waiting have been written, so
                    // the reply is not cut short.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString address() const { return QString("http://127.0.0.1:%1/icon.png").arg(server.serverPort()); }
};

TEST(IconLibraryPage, DownloadsAnAddressAsTypedAndTellsWhatWentWrong) {
    Library l;
    auto page = l.page();
    page->show();
    EXPECT_FALSE(page->downloadButton()->isEnabled()) << "no address";

    // Refused at once, and the address stays for mending.
    page->setURLText("icon.png");
    // Any text enables the button. Whether it is a usable address is judged when the download is
    // asked for, and this one has no scheme.
    ASSERT_TRUE(page->downloadButton()->isEnabled());
    testing::click(*page->downloadButton());
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(cards(*page), "Invalid URL format | ");
    EXPECT_EQ(page->urlField()->text(), "icon.png");

    // An older icon, with the clock moved on before the download, so that the download has to come
    // first among the cells.
    l.add({IconSource::SourceType::file, "/pics/old.png"});
    QByteArray png;
    {
        // The PNG is made in memory. The buffer writes into png and goes with this block, before
        // the bytes are handed to the server.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture(Qt::red).save(&buffer, "PNG");
    }
    OneFileServer server(png);
    l.clock.advance(1);
    page->setURLText(server.address());
    page->download();
    // The event loop has not turned since download() was called, so the checks up to the wait see
    // the page in the middle of its work.
    EXPECT_TRUE(page->isLoading());
    EXPECT_FALSE(page->downloadButton()->isEnabled());
    EXPECT_TRUE(shownIn(page->downloadSpinner(), *page));
    EXPECT_EQ(cards(*page), " | ") << "the failure goes as the download begins";
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(cards(*page), " | Icon imported successfully");
    // The field is emptied only on success, which also disables the button again; after the
    // refusal above the text stayed.
    EXPECT_EQ(page->urlField()->text(), "");
    EXPECT_FALSE(page->downloadButton()->isEnabled());
    EXPECT_FALSE(shownIn(page->downloadSpinner(), *page));
    ASSERT_EQ(page->cells().size(), 2u);
    EXPECT_EQ(page->cells().front()->item().originalSource.value, server.address().toStdString());
    EXPECT_EQ(page->cells().front()->shownName().toStdString(), "127.0.0.1")
        << "a download is labelled by its host";
    l.scheduler.advance(IconLibrarySettingsView::kSuccessClearDelay);
    EXPECT_EQ(cards(*page), " | ");

    // A page gone before its download ends: the icon is kept, nothing else happens.
    page->setURLText(server.address());
    page->download();
    page.reset();
    // Three are the old icon, the first download and this one, which is saved although the page
    // that asked for it no longer exists.
    ASSERT_TRUE(waitFor([&] { return l.icons.library().items.size() == 3; }));
    // Runs anything the page could have scheduled after it was destroyed. There is nothing to
    // compare; the step has to end without touching the page.
    l.scheduler.advance(IconLibrarySettingsView::kSuccessClearDelay);
}

TEST(IconLibraryCell, ShowsTheDerivedLabelAndItsButtonsOnlyWhileHoveredAndNotEditing) {
    Library l;
    const Uuid web = l.add({IconSource::SourceType::url, "https://ex.org/a/b.png"});
    const Uuid missing = l.add({IconSource::SourceType::file, "/pics/gone.png"});
    const Uuid longName = l.add({IconSource::SourceType::file, "/pics/x.png"});
    ASSERT_TRUE(l.icons.renameIcon(longName, "A very long name that cannot fit on one line"));
    // Index 1 is the second icon added, the one named missing. Its picture is deleted from disk
    // while its entry stays, so its cell has an item but nothing to draw.
    fs::remove(l.icons.iconsDirectory() / l.icons.library().items[1].filename);
    l.icons.reloadLibrary();
    auto page = l.page();
    page->show();
    // Lets the page finish its layout, since widths and positions are compared below.
    QCoreApplication::processEvents();

    IconLibraryThumbnail* cell = cellOf(*page, web);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->shownName().toStdString(), "ex.org");
    EXPECT_TRUE(cell->showsPicture());
    EXPECT_FALSE(cellOf(*page, missing)->showsPicture()) << "the placeholder stands in";
    const QString cut = cellOf(*page, longName)->shownName();
    // U+2026 is the ellipsis that ends a shortened name.
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LE(cellOf(*page, longName)->findChild<QLabel*>("iconLibrary.cell.name")->width(),
              IconLibraryThumbnail::kNameWidth);

    EXPECT_FALSE(shownIn(cell->deleteButton(), *cell));
    // The enter event is made by hand, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(cell, &enter);
    EXPECT_TRUE(cell->isHovered());
    EXPECT_TRUE(shownIn(cell->deleteButton(), *cell));
    EXPECT_TRUE(shownIn(cell->renameButton(), *cell));
    // The buttons sit at the picture's top-right corner, reaching beyond it.
    EXPECT_GT(cell->renameButton()->geometry().right(), cell->picture()->geometry().right());
    // A geometry is given in the parent's coordinates, so the button and the picture can be
    // compared like this only while they have the same parent.
    EXPECT_LT(cell->renameButton()->geometry().top(), cell->picture()->geometry().top());

    testing::click(*cell->renameButton());
    EXPECT_TRUE(cell->isEditing());
    EXPECT_EQ(cell->editingName(), "") << "the derived label is not offered for editing";
    EXPECT_FALSE(shownIn(cell->deleteButton(), *cell)) << "no buttons while editing, hovered or not";
    // The pointer leaves in the middle of editing: the hover ends, but the name field has to stay
    // open.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cell, &leave);
    EXPECT_FALSE(cell->isHovered());
    EXPECT_TRUE(shownIn(cell->nameField(), *cell));
}

TEST(IconLibraryCell, ReturnRenamesAsTypedEscapeRenamesNothingAndAnEmptyNameFallsBack) {
    Library l;
    const Uuid web = l.add({IconSource::SourceType::url, "https://ex.org/b.png"});
    const Uuid other = l.add({IconSource::SourceType::file, "/pics/other.png"});
    auto page = l.page();
    page->show();

    // Return keeps the name exactly as typed; the cell is replaced by a fresh one.
    IconLibraryThumbnail* cell = cellOf(*page, web);
    cell->startEditing();
    cell->nameField()->setText("  Mail ");
    key(cell->nameField(), Qt::Key_Return);
    // The two leading spaces and the trailing one are kept. Index 0 is the web icon, which was
    // added first.
    EXPECT_EQ(l.icons.library().items[0].displayName, "  Mail ");
    // From here on the old cell may be gone, so the pointer to it is not used again and the icon
    // is looked up by its id.
    flushDeletes();
    IconLibraryThumbnail* renamed = cellOf(*page, web);
    ASSERT_TRUE(renamed);
    EXPECT_FALSE(renamed->isEditing());
    EXPECT_EQ(renamed->toolTip(), "  Mail ");

    // Escape closes the field and keeps the name.
    renamed->startEditing();
    EXPECT_EQ(renamed->editingName(), "  Mail ");
    renamed->nameField()->setText("Other");
    key(renamed->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(renamed->isEditing());
    EXPECT_EQ(renamed->editingName(), "");
    EXPECT_EQ(l.icons.library().items[0].displayName, "  Mail ");
    // Escape left the library as it was, so no new cell was made and the pointer is still good.
    EXPECT_EQ(cellOf(*page, web), renamed);

    // An unchanged name keeps the cell; another cell's change leaves an open field open.
    renamed->startEditing();
    // This icon has no display name, so its field opens empty, and Return on the empty field asks
    // for what is already the case.
    cellOf(*page, other)->startEditing();
    key(cellOf(*page, other)->nameField(), Qt::Key_Return);
    EXPECT_EQ(cellOf(*page, web), renamed);
    EXPECT_TRUE(renamed->isEditing());

    // An empty name removes the display name: the host shows again.
    renamed->nameField()->clear();
    key(renamed->nameField(), Qt::Key_Return);
    flushDeletes();
    // The name becomes absent and is not stored as an empty text; only so does the derived label
    // come back.
    EXPECT_FALSE(l.icons.library().items[0].displayName);
    EXPECT_EQ(cellOf(*page, web)->shownName().toStdString(), "ex.org");
}

TEST(IconLibraryCell, TheMenuRenamesOrDeletesWithoutAsking) {
    Library l;
    const Uuid first = l.add({IconSource::SourceType::file, "/pics/one.png"});
    const Uuid second = l.add({IconSource::SourceType::file, "/pics/two.png"});
    auto page = l.page();
    page->show();
    IconLibraryThumbnail* cell = cellOf(*page, first);
    // The menu is built but not opened, so its actions can be triggered without a popup waiting
    // for input.
    auto menu = cell->makeContextMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Rename");
    EXPECT_EQ(menu->actions()[1]->text(), "Delete Icon");
    menu->actions()[0]->trigger();
    EXPECT_TRUE(cell->isEditing());
    // The cell is still being edited from the Rename above, and deleting has to work in that state
    // too.
    menu->actions()[1]->trigger();
    // The menu is released before the flush below deletes the cell that made it.
    menu.reset();
    flushDeletes();
    EXPECT_EQ(shownIds(*page), std::vector<Uuid>{second});
    EXPECT_EQ(l.icons.library().items.size(), 1u);

    // The hover button deletes at once too.
    IconLibraryThumbnail* last = cellOf(*page, second);
    // The delete button shows only while the cell is hovered, so that state is set first.
    last->setHovered(true);
    testing::click(*last->deleteButton());
    flushDeletes();
    EXPECT_TRUE(page->cells().empty());
    EXPECT_TRUE(shownIn(page->emptyState(), *page));
    EXPECT_TRUE(l.icons.library().items.empty());
}

TEST(IconLibraryPage, TheSettingsWindowShowsItForItsSidebarEntry) {
    testing::SettingsWorld world;
    Library l;
    l.add({IconSource::SourceType::app, "Mail"}, "Mail");
    SettingsView::Collaborators collaborators{world.make(), world.notifications, world.accessibility,
                                              world.scheduler};
    // The view gets a pointer to the manager, so the library must outlive the view.
    collaborators.customIcons = &l.icons;
    SettingsView view(collaborators);
    view.select(SettingsCategory::iconLibrary);
    // The cast gives null for a page of another type, so this also checks which page the category
    // opened.
    auto* page = qobject_cast<IconLibrarySettingsView*>(view.page());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->cells().size(), 1u);
}

}  // namespace
}  // namespace wharfside
