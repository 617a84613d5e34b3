/*
 * Builds the settings form for one dock item and keeps it in step with a view model. Edits go from
 * a control to the view model, whose `changed` signal runs `showValues`, which sets the controls
 * and decides which parts are visible. Icon requests bypass the model and go directly to the
 * callbacks. Save reads the values from the model, hands them over and then asks for dismissal.
 */
#include "ui/items/ItemConfigSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/items/ConfigWindowParts.h"

namespace wharfside {

ItemConfigSheet::ItemConfigSheet(DockItem item, Uuid dockId, ItemConfigCallbacks callbacks,
                                 platform::Scheduler& scheduler, platform::NotificationCenter& notifications,
                                 DockItemLookup lookup, QWidget* parent)
    : ConfigSheet(parent), dockId_(dockId), callbacks_(std::move(callbacks)) {
    setObjectName("itemConfig.sheet");
    // The item is moved into the view model, so from here on it is read through `shown`; the
    // parameter no longer holds it. The sheet is the model's parent and deletes it.
    viewModel_ = new ItemConfigViewModel(std::move(item), scheduler, notifications, std::move(lookup), this);
    const DockItem& shown = viewModel_->item();
    const QString name = QString::fromStdString(shown.name);

    // An item without an icon passes an empty image along with the theme icon's name.
    // `standInIcon` reads the item's type from the view model, which must therefore exist by now.
    icon_ = makeConfigIcon(shown.icon ? *shown.icon : QImage(), standInIcon(), 32);
    const ConfigHeader header = makeConfigHeader(icon_, "Item Settings", "Customize " + name);
    cancel_ = header.cancel;
    save_ = header.save;
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });

    auto* column = new QWidget;
    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(24, 24, 24, 24);
    sections->setSpacing(24);

    auto* iconSection = addConfigSection(*sections, "Icon");
    auto* iconButtons = new QHBoxLayout;
    iconButtons->setSpacing(12);
    changeIcon_ = new QPushButton("Change Icon...");
    changeIcon_->setObjectName("itemConfig.changeIcon");
    revertIcon_ = new QPushButton("Revert to Original");
    revertIcon_->setObjectName("itemConfig.revertIcon");
    iconButtons->addWidget(changeIcon_);
    iconButtons->addWidget(revertIcon_);
    iconButtons->addStretch();
    iconSection->addLayout(iconButtons);
    connect(changeIcon_, &QPushButton::clicked, this, [this] {
        // Looked up at the click, and a request without a handler is ignored. The form itself does
        // not change here; the revert button follows the model's `customIconId`.
        if (callbacks_.onChangeIcon) callbacks_.onChangeIcon();
    });
    connect(revertIcon_, &QPushButton::clicked, this, [this] {
        if (callbacks_.onRevertIcon) callbacks_.onRevertIcon();
    });

    auto* nameSection = addConfigSection(*sections, "Display Name");
    // Offers two modes. The setters go straight to the view model, so neither the mode nor the
    // text is stored in the sheet.
    const DisplayNameChoice choice = makeDisplayNameChoice(
        *this, "itemConfig",
        {{FolderDisplayNameMode::name, "Default Name"}, {FolderDisplayNameMode::custom, "Custom Name"}},
        "Custom name", viewModel_->customName(),
        [this](FolderDisplayNameMode mode) { viewModel_->setDisplayMode(mode); },
        [this](const std::string& text) { viewModel_->setCustomName(text); });
    mode_ = choice.modes;
    customName_ = choice.customName;
    nameSection->addLayout(choice.layout);

    // The section has a widget of its own so that its heading, box and caption can be hidden
    // together.
    extensionSection_ = new QWidget;
    auto* extensionLayout = new QVBoxLayout(extensionSection_);
    extensionLayout->setContentsMargins(0, 0, 0, 0);
    auto* extensionSection = addConfigSection(*extensionLayout, "File Extension");
    hideExtension_ = new QCheckBox("Hide file extension");
    hideExtension_->setObjectName("itemConfig.hideExtension");
    // The text is computed once from the name at opening; `showValues` later switches just its
    // visibility.
    result_ =
        makeConfigCaption("Will display as: " + QString::fromStdString(deletingPathExtension(shown.name)));
    result_->setObjectName("itemConfig.result");
    extensionSection->addWidget(hideExtension_);
    extensionSection->addWidget(result_);
    sections->addWidget(extensionSection_);
    sections->addStretch();

    layOutConfigWindow(*this, header, column);
    // Fills the controls before the connections below exist, so showing the starting values is not
    // taken for an edit.
    showValues();

    connect(hideExtension_, &QCheckBox::toggled, this,
            [this](bool on) { viewModel_->setHideFileExtension(on); });
    connect(viewModel_, &ItemConfigViewModel::changed, this, [this] { showValues(); });
}

QAbstractButton* ItemConfigSheet::modeButton(FolderDisplayNameMode mode) const {
    // Works because the group's button ids are the numeric values of the modes. A mode without a
    // button gives null, so callers asking for one not offered must expect that.
    return mode_->button(static_cast<int>(mode));
}

void ItemConfigSheet::showValues() {
    const ItemConfigViewModel& model = *viewModel_;
    const bool custom = model.displayMode() == FolderDisplayNameMode::custom;
    // A mode the window does not offer (the full path) leaves both options unselected.
    showDisplayNameMode(*mode_, model.displayMode());
    // Only the visibility is set. The field's text is not written back, so typing does not disturb
    // the cursor.
    customName_->setVisible(custom);
    // A custom name replaces the whole label, so hiding the extension is offered just for the
    // other modes, and only when the model allows it for this item.
    extensionSection_->setVisible(model.canHideFileExtension() && !custom);
    {
        // `setChecked` emits `toggled` when the state changes, which would send the model's own
        // value back to it as an edit. The blocker ends with this scope, so later clicks are heard
        // again.
        const QSignalBlocker blocker(hideExtension_);
        hideExtension_->setChecked(model.hideFileExtension());
    }
    result_->setVisible(model.hideFileExtension());
    // There is something to revert to only while the item has a custom icon.
    revertIcon_->setVisible(model.customIconId().has_value());
}

void ItemConfigSheet::startPreview() {
    viewModel_->onConfigChange = callbacks_.onConfigChange;
}

QString ItemConfigSheet::standInIcon() const {
    // Every type other than an application, folders included, gets the generic document icon.
    return viewModel_->item().type == DockItemType::application ? "application-x-executable"
                                                                : "text-x-generic";
}

void ItemConfigSheet::showIcon(const QImage& picture) {
    showConfigIcon(*icon_, picture, standInIcon(), 32);
}

void ItemConfigSheet::save() {
    // The values are copied before the handler runs, so nothing it does to the model can alter
    // what is being saved. Without a handler the sheet still asks to close. The signal comes last,
    // and no member is used after it.
    const ItemConfigValues values = viewModel_->values();
    if (callbacks_.onSave) callbacks_.onSave(values);
    emit dismissRequested();
}

}  // namespace wharfside
