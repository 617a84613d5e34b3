/*
 * Describes the connected screens and reports how they differ from the last report. Qt's signals
 * lead to scheduleReport(), which drops the cached connectors and starts the timer; the timer runs
 * report(), which builds a new list with screens(), compares it with reported_ and emits the
 * difference if there is one. screens() can also be called directly, and fills the connector cache
 * when it is empty.
 */
#include "QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/Edid.h"
#include "platform/ScreenGeometry.h"

namespace wharfside::platform {

QtScreens::QtScreens(std::filesystem::path drmRoot, QObject* parent,
                     std::shared_ptr<OwnReservedSpaces> ownSpaces)
    : Screens(parent), drmRoot_(std::move(drmRoot)), ownSpaces_(std::move(ownSpaces)) {
    // Qt reports one configuration change as a burst of signals; they become one report.
    reportTimer_.setSingleShot(true);
    // An interval of zero fires once the events already waiting have been handled, which is what
    // gathers the burst.
    reportTimer_.setInterval(0);
    connect(&reportTimer_, &QTimer::timeout, this, &QtScreens::report);
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        scheduleReport();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtScreens::scheduleReport);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreens::scheduleReport);
    // The starting point for the first comparison; without it the screens present from the start
    // would be reported as new.
    reported_ = screens();
}

void QtScreens::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &QtScreens::scheduleReport);
    connect(screen, &QScreen::availableGeometryChanged, this, &QtScreens::scheduleReport);
    connect(screen, &QScreen::physicalSizeChanged, this, &QtScreens::scheduleReport);
}

void QtScreens::scheduleReport() {
    // A monitor may have been swapped behind the same connector, so the next screens() must read
    // them again.
    connectors_.reset();
    reportTimer_.start();
}

void QtScreens::report() {
    auto current = screens();
    ScreenChanges changes = compareScreens(reported_, current);
    // Stored before the signal goes out, so a report set off while its receivers run compares
    // against the new state.
    reported_ = std::move(current);
    if (!changes.isEmpty()) emit screensChanged(changes);
}

std::vector<ScreenInfo> QtScreens::screens() const {
    if (!connectors_) connectors_ = readDrmConnectors(drmRoot_);
    const auto& connectors = *connectors_;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const ScreenGeometry geometry = ScreenGeometry::current();
    const auto ownStrips = ownSpaces_ ? ownSpaces_->all() : std::vector<ReservedSpace>{};
    std::vector<ScreenInfo> result;
    for (const QScreen* screen : QGuiApplication::screens()) {
        ScreenInfo info;
        info.name = screen->name().toStdString();
        info.manufacturer = screen->manufacturer().toStdString();
        info.model = screen->model().toStdString();
        info.serial = screen->serialNumber().toStdString();
        // Without a match, or with an EDID that does not parse, the vendor, model and serial
        // numbers keep their defaults and the screen is still listed.
        if (auto index = matchDrmConnector(info.name, info.model, info.serial, connectors)) {
            info.edid = connectors[*index].edid;
            if (auto identity = parseEdid(info.edid)) {
                info.vendorNumber = identity->vendorNumber;
                info.modelNumber = identity->productCode;
                info.serialNumber = identity->serialNumber;
            }
        }
        // Has to come after the match above, because the id is made from the EDID as well as the
        // name.
        info.runtimeId = screenRuntimeId(info.name, info.edid);
        info.displayName = info.model.empty() ? info.name : info.model;
        info.frame = geometry.toGlobal(screen->geometry());
        info.visibleFrame = visibleFrameWithoutOwnStrips(geometry.toGlobal(screen->availableGeometry()),
                                                         info.frame, ownStrips);
        info.physicalSizeMillimetres = {screen->physicalSize().width(), screen->physicalSize().height()};
        info.scaleFactor = screen->devicePixelRatio();
        // With B as primary, screens A, B, C come out as B, A, C: the others keep Qt's order.
        info.isPrimary = screen == primary;
        // The primary screen first, as the rest of the program expects.
        if (info.isPrimary)
            result.insert(result.begin(), std::move(info));
        else
            result.push_back(std::move(info));
    }
    return result;
}

}  // namespace wharfside::platform
