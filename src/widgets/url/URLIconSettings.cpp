// The icon cards of the URL settings page: the symbol's colours and presets, and the pictures
// downloaded or imported into the custom icon library.

#include <QLineEdit>
#include <QPointer>

#include "dock/views/PathChooser.h"
#include "platform/Scheduler.h"
#include "widgets/url/URLConfigView.h"
#include "widgets/url/URLOpening.h"

namespace wharfside {

namespace {

constexpr const char* kURLWidgetAppName = "URLWidget";

// Runs during static initialisation, so the choice is already added when the first dialog asks for
// it. The extensions are what the dialog offers, in lower case and with their dot.
const PathChoice& kURLIconChoice = PathChoices::add({"urlIconFile",
                                                     "Select Icon File",
                                                     "Open",
                                                     PathChoice::Mode::openFile,
                                                     {".png", ".svg", ".jpg", ".jpeg", ".icns"}});

// Stands in when the services bring no chooser of their own. An empty answer becomes nullopt,
// which selectIconFile takes as "nothing picked"; of several paths only the first would be used.
std::optional<std::filesystem::path> chooseIconFileInDialog() {
    const auto chosen = choosePaths(nullptr, kURLIconChoice);
    if (chosen.empty()) return std::nullopt;
    return chosen.front();
}

}  // namespace

// Built on the first call and kept for the rest of the program, so callers may hold on to the
// reference and the `const char*` texts.
const std::vector<URLColorPreset>& urlColorPresets() {
    static const std::vector<URLColorPreset> presets = {
        {"Blue", "#FFFFFF", "#007AFF"},   {"Green", "#FFFFFF", "#34C759"},  {"Red", "#FFFFFF", "#FF3B30"},
        {"Orange", "#FFFFFF", "#FF9500"}, {"Purple", "#FFFFFF", "#AF52DE"}, {"Light", "#000000", "#FFFFFF"},
        {"Dark", "#FFFFFF", "#1C1C1E"}};
    return presets;
}

// Both lambdas capture `this`, so the binding must not be used after the page is gone. The getter
// reads the configuration afresh on every call; text that does not read as a colour shows as
// white, but stays stored as it is until a colour is picked.
ColorBinding URLConfigView::iconColorBinding() {
    return {
        [this] { return Color::fromHexString(configuration_.get().iconColorHex).value_or(Color::white()); },
        [this](const Color& colour) {
            write([&](URLWidgetConfiguration& c) { c.iconColorHex = colour.hexString(); });
        }};
}

// Works like iconColorBinding with a two-step fallback: the system blue, and white should that
// name yield no colour.
ColorBinding URLConfigView::backgroundColorBinding() {
    return {[this] {
                return Color::fromHexString(configuration_.get().backgroundColorHex)
                    .value_or(Color::systemColor("blue").value_or(Color::white()));
            },
            [this](const Color& colour) {
                write([&](URLWidgetConfiguration& c) { c.backgroundColorHex = colour.hexString(); });
            }};
}

// The two colours go in as separate writes, and the configuration is read again in between, so the
// second write builds on what the binding holds by then. The report waits until both are in:
// "#FFFFFF" and "#34C759" make two writes and one report.
void URLConfigView::applyColorPreset(const std::string& iconColorHex, const std::string& backgroundColorHex) {
    URLWidgetConfiguration c = configuration_.get();
    c.iconColorHex = iconColorHex;
    configuration_.set(c);
    c = configuration_.get();
    c.backgroundColorHex = backgroundColorHex;
    configuration_.set(c);
    report();
}

// An empty field does nothing and leaves an earlier message standing. Otherwise the old error and
// success are cleared and the busy state is shown before the request starts, so a result cannot be
// overwritten by this preparation.
void URLConfigView::downloadCustomIcon() {
    const QString address = iconURL_->text();
    if (address.isEmpty()) return;
    downloading_ = true;
    importError_.reset();
    importSuccess_ = false;
    refresh();
    // The library gets no context object here, so the guarded pointer is what keeps a late answer
    // from reaching a page that was closed meanwhile.
    const QPointer<URLConfigView> self(this);
    services_.environment->iconLibrary().downloadIcon(address.toStdString(), kURLWidgetAppName,
                                                      [self](CustomIconOutcome outcome) {
                                                          if (self) self->handleIconDownloadResult(outcome);
                                                      });
}

// Ends the busy state for either outcome. On an error the configuration stays untouched and only
// the message changes.
void URLConfigView::handleIconDownloadResult(const CustomIconOutcome& outcome) {
    downloading_ = false;
    if (const auto* error = std::get_if<CustomIconError>(&outcome)) {
        importError_ = QString::fromStdString(error->what());
        return refresh();
    }
    const Uuid icon = std::get<Uuid>(outcome);
    // Each change is applied to a fresh copy and written by itself. The id comes first, so whoever
    // reads the binding between two writes does not find the new source paired with the previous
    // picture's id. The later `report` covers all three.
    for (const auto& change : std::initializer_list<std::function<void(URLWidgetConfiguration&)>>{
             [&](URLWidgetConfiguration& c) { c.customIconId = icon; },
             [](URLWidgetConfiguration& c) { c.iconSource = URLWidgetIconSource::customIconURL; },
             [](URLWidgetConfiguration& c) { c.useFavicon = false; }}) {
        URLWidgetConfiguration c = configuration_.get();
        change(c);
        configuration_.set(c);
    }
    showSource(URLWidgetIconSource::customIconURL);
    customIconPreview_ = services_.environment->iconLibrary().iconIfLoaded(icon);
    importSuccess_ = true;
    iconURL_->clear();
    report();
    scheduleSuccessReset();
}

// A cancelled choice returns before the messages are cleared, so the page stays as it was.
void URLConfigView::selectIconFile() {
    const auto file = services_.chooseIconFile ? services_.chooseIconFile() : chooseIconFileInDialog();
    if (!file) return;
    importError_.reset();
    importSuccess_ = false;
    // A single file goes in, so looking at the front result is enough; its `second` holds either
    // the error or the new icon's id. An empty result list changes nothing.
    services_.environment->iconLibrary().importIconsInBackground(
        {*file}, std::string(kURLWidgetAppName), this, [this](CustomIconImports results) {
            if (results.empty()) return;
            if (const auto* error = std::get_if<CustomIconError>(&results.front().second)) {
                importError_ = QString::fromStdString(error->what());
                return refresh();
            }
            const Uuid icon = std::get<Uuid>(results.front().second);
            // Same order as in handleIconDownloadResult, id before source, but with the file
            // source, so the page shows the file card afterwards.
            for (const auto& change : std::initializer_list<std::function<void(URLWidgetConfiguration&)>>{
                     [&](URLWidgetConfiguration& c) { c.customIconId = icon; },
                     [](URLWidgetConfiguration& c) { c.iconSource = URLWidgetIconSource::customIconFile; },
                     [](URLWidgetConfiguration& c) { c.useFavicon = false; }}) {
                URLWidgetConfiguration c = configuration_.get();
                change(c);
                configuration_.set(c);
            }
            showSource(URLWidgetIconSource::customIconFile);
            customIconPreview_ = services_.environment->iconLibrary().iconIfLoaded(icon);
            importSuccess_ = true;
            report();
            scheduleSuccessReset();
        });
}

// Without a stored id the preview is left alone. Otherwise the return value is taken at once, and
// a picture that comes later through the callback replaces it and redraws the page.
void URLConfigView::loadCustomIconPreview() {
    if (const auto id = configuration_.get().customIconId)
        customIconPreview_ =
            services_.environment->iconLibrary().iconIfLoaded(*id, this, [this](QImage picture) {
                customIconPreview_ = std::move(picture);
                refresh();
            });
}

void URLConfigView::scheduleSuccessReset() {
    // Each success ends its own message, whatever came in between.
    platform::Scheduler& scheduler = services_.scheduler ? *services_.scheduler : platform::Scheduler::main();
    // The timer is not tied to the page, which may close before it fires; the guarded pointer then
    // turns the call into nothing.
    scheduler.after(3.0, [self = QPointer<URLConfigView>(this)] {
        if (!self) return;
        self->importSuccess_ = false;
        self->refresh();
    });
}

}  // namespace wharfside
