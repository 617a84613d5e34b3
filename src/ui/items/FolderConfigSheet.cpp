/*
 * Builds the folder settings window's content and ties its controls to a view model that holds the
 * edited state. An edit calls a setter of the model, the model emits changed(), and showValues()
 * then sets switches, rows and previews from it. Saving passes the model's values to onSave and
 * asks for the window to be dismissed. Live previews travel separately, from the model straight to
 * onConfigChange, once startPreview() has connected them. The view model must exist before the
 * controls, since several of them read it through callbacks.
 */
#include "ui/items/FolderConfigSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ColorWell.h"
#include "dock/views/IconImage.h"
#include "platform/Log.h"
#include "ui/items/ConfigWindowParts.h"
#include "ui/items/FolderBrowserOptions.h"

namespace wharfside {

namespace {

const platform::Log sheetLog{"FolderConfigSheet"};

// A row of a label in the secondary colour, a space and the control.
QWidget* labelledRow(const QString& title, QWidget* control) {
    // The layout makes the label and the control children of the row, so hiding the returned row
    // hides both.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
    layout->addStretch();
    layout->addWidget(control);
    return row;
}

// Gives a picture for a square of `size` points at two pixels per point, keeping its proportions.
// For size 48, a 100 by 50 image becomes 96 by 48 pixels and is drawn 48 by 24 points large.
QPixmap iconPixmap(const QImage& image, int size) {
    QPixmap pixmap =
        QPixmap::fromImage(image.scaled(size * 2, size * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

}  // namespace

FolderConfigSheet::FolderConfigSheet(DockItem folderItem, FolderConfigCallbacks callbacks,
                                     platform::Scheduler& scheduler, FolderPickerServices pickers,
                                     QWidget* parent)
    : ConfigSheet(parent), callbacks_(std::move(callbacks)) {
    setObjectName("folderConfig.sheet");
    // Copied before the item is moved into the view model; the header and the log line below still
    // need it.
    const std::string name = folderItem.name;
    // The sheet is the model's parent and deletes it, so the callbacks below may use viewModel_
    // for as long as the sheet's controls live.
    viewModel_ = new FolderConfigViewModel(std::move(folderItem), scheduler, this);
    FolderConfigViewModel& model = *viewModel_;

    const ConfigHeader header = makeConfigHeader(makeConfigIcon(QImage(), "folder", 32), "Folder Settings",
                                                 QString::fromStdString("Customize " + name));
    cancel_ = header.cancel;
    save_ = header.save;
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });

    auto* column = new QWidget;
    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(24, 24, 24, 24);
    sections->setSpacing(24);

    // The options read the model through the first callback while they are being built, and write
    // each edit through the second. They refresh themselves after an edit, so showValues() does
    // not touch them.
    browser_ = new FolderBrowserOptions(
        {[this] { return viewModel_->folderBrowser(); },
         [this](const FolderBrowserSettings& settings) { viewModel_->setFolderBrowser(settings); }});
    sections->addWidget(browser_);

    auto* hover = addConfigSection(*sections, "Hover Label");
    hover->addWidget(makeConfigCaption("Choose what appears when you hover over this folder."));
    // The custom text is handed over once, here. Later passes of showValues() only show or hide
    // the field and never rewrite it, so the cursor stays put while someone types.
    const DisplayNameChoice choice = makeDisplayNameChoice(
        *this, "folderConfig",
        {{FolderDisplayNameMode::name, "Folder Name"},
         {FolderDisplayNameMode::fullPath, "Full Path"},
         {FolderDisplayNameMode::custom, "Custom Hover Text"}},
        "Custom hover text", model.customName(),
        [this](FolderDisplayNameMode mode) { viewModel_->setDisplayMode(mode); },
        [this](const std::string& text) { viewModel_->setCustomName(text); });
    mode_ = choice.modes;
    customName_ = choice.customName;
    hover->addLayout(choice.layout);

    auto* color = addConfigSection(*sections, "Icon Color");
    tint_ = new QCheckBox("Enable color tint");
    tint_->setObjectName("folderConfig.tint");
    color->addWidget(tint_);
    colorWell_ = new ColorWell({[this] { return viewModel_->tintColor(); },
                                [this](const Color& picked) { viewModel_->setTintColor(picked); }});
    colorWell_->setObjectName("folderConfig.colorWell");
    colorRow_ = labelledRow("Color:", colorWell_);
    color->addWidget(colorRow_);
    tintPreviewImage_ = new QLabel;
    tintPreviewImage_->setObjectName("folderConfig.tintPreview");
    tintPreviewImage_->setFixedSize(48, 48);
    tintPreview_ = labelledRow("Preview:", tintPreviewImage_);
    color->addWidget(tintPreview_);

    auto* visible = addConfigSection(*sections, "Visible Name");
    alwaysShowName_ = new QCheckBox("Always show folder name below icon");
    alwaysShowName_->setObjectName("folderConfig.alwaysShowName");
    visible->addWidget(alwaysShowName_);
    visibleNameHelp_ = makeConfigCaption(
        "Show a label under the icon. Leave the custom name blank to use the real folder name.");
    visible->addWidget(visibleNameHelp_);
    visibleName_ = new QLineEdit(QString::fromStdString(model.customVisibleName()));
    visibleName_->setObjectName("folderConfig.visibleName");
    visibleName_->setPlaceholderText("Custom visible name (optional)");
    visible->addWidget(visibleName_);
    auto* box = new QWidget;
    box->setFixedSize(48, 48);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(2);
    namePreviewIcon_ = new QLabel;
    namePreviewIcon_->setFixedSize(34, 34);
    namePreviewLabel_ = new QLabel;
    namePreviewLabel_->setObjectName("folderConfig.visibleNamePreview");
    // Without this QLabel would guess the format, and a folder name that looks like markup would
    // be rendered instead of shown as typed.
    namePreviewLabel_->setTextFormat(Qt::PlainText);
    QFont small = namePreviewLabel_->font();
    small.setPixelSize(9);
    small.setWeight(QFont::Medium);
    namePreviewLabel_->setFont(small);
    namePreviewLabel_->setAlignment(Qt::AlignHCenter);
    boxColumn->addWidget(namePreviewIcon_, 0, Qt::AlignHCenter);
    boxColumn->addWidget(namePreviewLabel_, 0, Qt::AlignHCenter);
    namePreview_ = labelledRow("Preview:", box);
    visible->addWidget(namePreview_);

    auto* openWith = addConfigSection(*sections, "Open With");
    openWith->addWidget(makeConfigCaption("Choose which app opens this folder when clicked."));
    openWith_ = new OpenWithAppPicker({[this] { return viewModel_->openWithAppBundleID(); },
                                       [this](const std::optional<std::string>& identifier) {
                                           viewModel_->setOpenWithAppBundleID(identifier);
                                       }},
                                      std::move(pickers));
    openWith->addWidget(openWith_);
    sections->addStretch();

    layOutConfigWindow(*this, header, column);
    // Runs before the connections below, so filling the controls calls none of the setters.
    showValues();

    connect(tint_, &QCheckBox::toggled, this, [this](bool on) { viewModel_->setTintEnabled(on); });
    connect(alwaysShowName_, &QCheckBox::toggled, this,
            [this](bool on) { viewModel_->setAlwaysDisplayName(on); });
    // textEdited follows typing and not setText(). The model gets the text untrimmed and trims it
    // only when values are taken.
    connect(visibleName_, &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_->setCustomVisibleName(text.toStdString()); });
    // The loop ends by itself: the model emits changed() only for a value that differs, and
    // showValues() writes nothing to the model.
    connect(viewModel_, &FolderConfigViewModel::changed, this, [this] { showValues(); });
    sheetLog.info("Initialized for folder: " + name);
}

// Relies on the group's ids being the enum values; null when the group has no button for the mode.
QAbstractButton* FolderConfigSheet::modeButton(FolderDisplayNameMode mode) const {
    return mode_->button(static_cast<int>(mode));
}

// Brings everything but the two text fields and the browser options in line with the model. It
// runs at construction, after each change of the model and when a late picture arrives, so it must
// be fit to run at any time.
void FolderConfigSheet::showValues() {
    const FolderConfigViewModel& model = *viewModel_;
    {
        // Held only for this block, so that setting the two switches does not come back as an
        // edit.
        const QSignalBlocker tintBlocker(tint_), nameBlocker(alwaysShowName_);
        showDisplayNameMode(*mode_, model.displayMode());
        tint_->setChecked(model.tintEnabled());
        alwaysShowName_->setChecked(model.alwaysDisplayName());
    }
    customName_->setVisible(model.displayMode() == FolderDisplayNameMode::custom);
    colorRow_->setVisible(model.tintEnabled());
    colorWell_->update();

    // The desktop's picture of the folder stands in for an item that keeps none.
    const auto& kept = model.folderItem().icon;
    // A kept picture that is null counts as none. The fallback may be empty as well, and then
    // hasIcon is false and both pictures are hidden.
    const std::optional<QImage>& icon = kept && !kept->isNull() ? kept : pathIcon_;
    const bool hasIcon = icon && !icon->isNull();
    const QImage shownIcon =
        hasIcon ? (model.tintEnabled() ? IconImage::tintedImage(*icon, model.tintColor()) : *icon) : QImage();
    // The visible name's preview already shows the tinted icon, so this row appears only while
    // that one is hidden: with tint and name both on, only the name preview is seen.
    tintPreview_->setVisible(model.tintEnabled() && !model.alwaysDisplayName() && hasIcon);
    // Without a picture the labels keep their old pixmaps, which does no harm because both are
    // hidden then.
    if (hasIcon) {
        tintPreviewImage_->setPixmap(iconPixmap(shownIcon, 48));
        namePreviewIcon_->setPixmap(iconPixmap(shownIcon, 34));
    }
    namePreviewIcon_->setVisible(hasIcon);

    const bool always = model.alwaysDisplayName();
    visibleNameHelp_->setVisible(always);
    visibleName_->setVisible(always);
    namePreview_->setVisible(always);
    namePreviewLabel_->setText(QString::fromStdString(model.previewLabel()));
}

// Until this runs the model's callback is empty and edits report nothing outside the sheet. An
// empty onConfigChange is allowed, as the model tests it before calling.
void FolderConfigSheet::startPreview() {
    viewModel_->onConfigChange = callbacks_.onConfigChange;
}

// A picture the item keeps still wins over this one. A later call replaces the earlier picture.
void FolderConfigSheet::showIcon(const QImage& picture) {
    pathIcon_ = picture;
    showValues();
}

// onSave runs before the signal is emitted on this sheet, so it must not delete the sheet. The
// request to dismiss goes out even when no onSave was given.
void FolderConfigSheet::save() {
    const FolderConfigValues values = viewModel_->values();
    if (callbacks_.onSave) callbacks_.onSave(values);
    emit dismissRequested();
}

}  // namespace wharfside
