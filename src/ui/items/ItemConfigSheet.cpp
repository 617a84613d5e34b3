#include "ui/items/ItemConfigSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/items/ConfigWindowParts.h"

namespace wharfside {

ItemConfigSheet::ItemConfigSheet(DockItem item, Uuid dockId, ItemConfigCallbacks callbacks,
                                 platform::Scheduler& scheduler, platform::NotificationCenter& notifications,
                                 DockItemLookup lookup, QWidget* parent)
    : QWidget(parent), dockId_(dockId), callbacks_(std::move(callbacks)) {
    setObjectName("itemConfig.sheet");
    viewModel_ = new ItemConfigViewModel(std::move(item), scheduler, notifications, std::move(lookup), this);
    const DockItem& shown = viewModel_->item();
    const QString name = QString::fromStdString(shown.name);

    auto* icon = makeConfigIcon(shown.icon ? *shown.icon : QImage(),
                                shown.type == DockItemType::application ? "application-x-executable"
                                                                        : "text-x-generic",
                                32);
    const ConfigHeader header = makeConfigHeader(icon, "Item Settings", "Customize " + name);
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
        if (callbacks_.onChangeIcon) callbacks_.onChangeIcon();
    });
    connect(revertIcon_, &QPushButton::clicked, this, [this] {
        if (callbacks_.onRevertIcon) callbacks_.onRevertIcon();
    });

    auto* nameSection = addConfigSection(*sections, "Display Name");
    mode_ = new QButtonGroup(this);
    auto* modes = new QVBoxLayout;
    modes->setSpacing(4);
    for (const auto& [mode, title] : {std::pair{FolderDisplayNameMode::name, "Default Name"},
                                      std::pair{FolderDisplayNameMode::custom, "Custom Name"}}) {
        auto* button = new QRadioButton(title);
        button->setObjectName(QString("itemConfig.mode.") + QString::fromUtf8(toRaw(mode).data()));
        mode_->addButton(button, static_cast<int>(mode));
        modes->addWidget(button);
    }
    nameSection->addLayout(modes);
    customName_ = new QLineEdit(QString::fromStdString(viewModel_->customName()));
    customName_->setObjectName("itemConfig.customName");
    customName_->setPlaceholderText("Custom name");
    nameSection->addSpacing(8 - nameSection->spacing());
    nameSection->addWidget(customName_);

    extensionSection_ = new QWidget;
    auto* extensionLayout = new QVBoxLayout(extensionSection_);
    extensionLayout->setContentsMargins(0, 0, 0, 0);
    auto* extensionSection = addConfigSection(*extensionLayout, "File Extension");
    hideExtension_ = new QCheckBox("Hide file extension");
    hideExtension_->setObjectName("itemConfig.hideExtension");
    result_ = makeConfigCaption("Will display as: " + QString::fromStdString(deletingPathExtension(shown.name)));
    result_->setObjectName("itemConfig.result");
    extensionSection->addWidget(hideExtension_);
    extensionSection->addWidget(result_);
    sections->addWidget(extensionSection_);
    sections->addStretch();

    layOutConfigWindow(*this, header, column);
    showValues();

    connect(mode_, &QButtonGroup::idClicked, this,
            [this](int id) { viewModel_->setDisplayMode(static_cast<FolderDisplayNameMode>(id)); });
    connect(customName_, &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_->setCustomName(text.toStdString()); });
    connect(hideExtension_, &QCheckBox::toggled, this, [this](bool on) { viewModel_->setHideFileExtension(on); });
    connect(viewModel_, &ItemConfigViewModel::changed, this, [this] { showValues(); });
}

QAbstractButton* ItemConfigSheet::modeButton(FolderDisplayNameMode mode) const {
    return mode_->button(static_cast<int>(mode));
}

void ItemConfigSheet::showValues() {
    const ItemConfigViewModel& model = *viewModel_;
    const bool custom = model.displayMode() == FolderDisplayNameMode::custom;
    // A mode the window does not offer (the full path) leaves both options unselected.
    for (QAbstractButton* button : mode_->buttons()) {
        const QSignalBlocker blocker(button);
        const bool selected = mode_->id(button) == static_cast<int>(model.displayMode());
        if (!selected && button->isChecked()) {
            mode_->setExclusive(false);
            button->setChecked(false);
            mode_->setExclusive(true);
        } else if (selected) {
            button->setChecked(true);
        }
    }
    customName_->setVisible(custom);
    extensionSection_->setVisible(model.canHideFileExtension() && !custom);
    {
        const QSignalBlocker blocker(hideExtension_);
        hideExtension_->setChecked(model.hideFileExtension());
    }
    result_->setVisible(model.hideFileExtension());
    revertIcon_->setVisible(model.customIconId().has_value());
}

void ItemConfigSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    viewModel_->onConfigChange = callbacks_.onConfigChange;
}

void ItemConfigSheet::save() {
    const ItemConfigValues values = viewModel_->values();
    if (callbacks_.onSave) callbacks_.onSave(values);
    emit dismissRequested();
}

void ItemConfigSheet::cancel() {
    emit dismissRequested();
}

}  // namespace wharfside
