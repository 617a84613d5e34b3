/*
 * Holds the edited copy of a folder's settings and turns it into the values that are saved or
 * previewed. Each setter goes through assign(), which ignores an equal value and otherwise tells
 * preview_ and emits changed(). preview_ calls deliverPreview() through the scheduler it was
 * given. Save and live preview both take their data from values(), so the same rules apply to
 * both. The methods here do not write edits back to the item.
 */
#include "ui/items/FolderConfigViewModel.h"

#include <QString>
#include <QTextBoundaryFinder>

#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log modelLog{"FolderConfigViewModel"};

std::string boolText(bool value) {
    return value ? "true" : "false";
}

// For the log only: a missing value reads "nil", while an empty string stays empty.
std::string orNil(const std::optional<std::string>& text) {
    return text.value_or("nil");
}

Color systemBlue() {
    return *Color::systemColor("blue");
}

}  // namespace

// Strips white space at both ends and keeps it inside: "  My Docs " gives "My Docs". Nothing but
// spaces gives no name, which callers take as a wish for the real one.
std::optional<std::string> normalizedVisibleName(const std::string& name) {
    const QString trimmed = QString::fromStdString(name).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

// Names of up to 10 characters stay whole; longer ones become their first 9 and an ellipsis.
// "Screenshots" has 11 and turns into "Screensho…". It counts graphemes, so an emoji made of
// several code units counts once and is never cut in half.
std::string visibleNamePreviewLabel(const std::string& label) {
    const QString text = QString::fromStdString(label);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype ninth = 0;
    while (characters.toNextBoundary() != -1) {
        ++count;
        // The finder starts at 0, so the ninth boundary lies at the end of the ninth character.
        // Its position is in UTF-16 units, as left() expects.
        if (count == 9) ninth = characters.position();
    }
    if (count < 11) return label;
    return text.left(ninth).toStdString() + "…";
}

std::string colorLogText(const std::optional<Color>& color) {
    return color ? color->hexString() : "nil";
}

// The values are matched by position, so their order must follow the struct's fields. The tint
// stays the stored text, even if it does not read as a colour.
FolderOriginalConfig FolderOriginalConfig::of(const DockItem& item) {
    return {item.displayNameMode, item.customDisplayName, item.customVisibleName,
            item.iconTintColor,   item.alwaysDisplayName, item.folderOpenWithAppBundleID,
            item.folderBrowser};
}

// Passes the stored names on as they are, without the trimming and the mode check of values(). A
// tint that cannot be read becomes none here, whereas the view model opens it as blue.
FolderConfigValues FolderOriginalConfig::replayed() const {
    return {displayNameMode,   customDisplayName,
            customVisibleName, iconTintColor ? Color::fromHexString(*iconTintColor) : std::nullopt,
            alwaysDisplayName, openWithAppBundleID,
            folderBrowser};
}

// The later initialisers read folderItem_ because the parameter has been moved from, so the class
// must declare that member before them.
FolderConfigViewModel::FolderConfigViewModel(DockItem folderItem, platform::Scheduler& scheduler,
                                             QObject* parent)
    : QObject(parent),
      folderItem_(std::move(folderItem)),
      displayMode_(folderItem_.displayNameMode),
      customName_(folderItem_.customDisplayName.value_or("")),
      customVisibleName_(folderItem_.customVisibleName.value_or("")),
      tintEnabled_(folderItem_.iconTintColor.has_value()),
      // A stored tint that does not read as a colour opens as tinting on, in blue.
      tintColor_(folderItem_.iconTintColor
                     ? Color::fromHexString(*folderItem_.iconTintColor).value_or(systemBlue())
                     : systemBlue()),
      alwaysDisplayName_(folderItem_.alwaysDisplayName),
      openWithAppBundleID_(folderItem_.folderOpenWithAppBundleID),
      folderBrowser_(folderItem_.folderBrowser),
      preview_(scheduler, [this] { deliverPreview(); }) {
    modelLog.info("Initialized with:");
    modelLog.info("  - Display mode: " + std::string(toRaw(displayMode_)));
    modelLog.info("  - Custom name: '" + customName_ + "'");
    modelLog.info("  - Custom visible name: '" + customVisibleName_ + "'");
    modelLog.info("  - Tint enabled: " + boolText(tintEnabled_));
    modelLog.info("  - Tint color: " + tintColor_.hexString());
    modelLog.info("  - Always display name: " + boolText(alwaysDisplayName_));
    modelLog.info("  - Open with app: " + openWithAppBundleID_.value_or("the file manager (default)"));
}

// The early return keeps a control that repeats its value from causing a preview, and stops loops
// between view and model. The field is set before anyone is told, so listeners read the new state.
template <class T>
void FolderConfigViewModel::assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    preview_.changed();
    emit changed();
}

void FolderConfigViewModel::setDisplayMode(FolderDisplayNameMode mode) {
    assign(displayMode_, mode);
}
void FolderConfigViewModel::setCustomName(const std::string& name) {
    assign(customName_, name);
}
void FolderConfigViewModel::setCustomVisibleName(const std::string& name) {
    assign(customVisibleName_, name);
}
// Switching the tint off keeps tintColor_, so switching it on again brings the same colour back.
void FolderConfigViewModel::setTintEnabled(bool enabled) {
    assign(tintEnabled_, enabled);
}
void FolderConfigViewModel::setTintColor(const Color& color) {
    assign(tintColor_, color);
}
void FolderConfigViewModel::setAlwaysDisplayName(bool on) {
    assign(alwaysDisplayName_, on);
}
void FolderConfigViewModel::setOpenWithAppBundleID(const std::optional<std::string>& identifier) {
    assign(openWithAppBundleID_, identifier);
}
void FolderConfigViewModel::setFolderBrowser(const FolderBrowserSettings& settings) {
    assign(folderBrowser_, settings);
}

// Options that are switched off are left out, though the model still remembers them. With the mode
// at fullPath a typed custom name is not passed on; in custom mode it is, even when empty.
FolderConfigValues FolderConfigViewModel::values() const {
    return {displayMode_,
            displayMode_ == FolderDisplayNameMode::custom ? std::optional(customName_) : std::nullopt,
            normalizedVisibleName(customVisibleName_),
            tintEnabled_ ? std::optional(tintColor_) : std::nullopt,
            alwaysDisplayName_,
            openWithAppBundleID_,
            folderBrowser_};
}

std::string FolderConfigViewModel::previewLabel() const {
    return visibleNamePreviewLabel(normalizedVisibleName(customVisibleName_).value_or(folderItem_.name));
}

// The values are read at delivery, so a preview carries the state of that moment and not of the
// edit that asked for it.
void FolderConfigViewModel::deliverPreview() {
    const FolderConfigValues v = values();
    modelLog.info("Live preview update - mode: " + std::string(toRaw(v.displayNameMode)) + ", customName: " +
                  orNil(v.customDisplayName) + ", customVisibleName: " + orNil(v.customVisibleName) +
                  ", tintColor: " + colorLogText(v.tintColor) + ", alwaysDisplayName: " +
                  boolText(v.alwaysDisplayName) + ", openWithApp: " + orNil(v.openWithAppBundleID));
    if (onConfigChange) onConfigChange(v);
}

}  // namespace wharfside
