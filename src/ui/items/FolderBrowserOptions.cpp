/*
 * Builds the controls for a folder's browser settings and keeps them in step with a binding that
 * holds the values. A user's action goes through change(), which reads the whole settings value,
 * alters one field, writes it back and calls refresh() to show what the binding then holds.
 * refresh() keeps the controls' signals from coming back as edits while it sets them. The widget
 * stores no settings of its own, so a change made elsewhere appears here only after refresh() is
 * called.
 */
#include "ui/items/FolderBrowserOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "ui/items/ConfigWindowParts.h"

namespace wharfside {

namespace {

using Settings = FolderBrowserSettings;

// Points per slider step. The slider itself holds whole steps, 3 for 24 points up to 12 for 96, so
// both directions of the conversion must use this constant.
constexpr int kIconSizeStep = 8;

// The box is made without a parent; the layout it is added to gives it one.
QCheckBox* makeSwitch(const char* title, const char* name) {
    auto* box = new QCheckBox(title);
    box->setObjectName(name);
    return box;
}

}  // namespace

// binding.get must already work when this is called, because the first refresh() runs inside the
// constructor.
FolderBrowserOptions::FolderBrowserOptions(FolderBrowserBinding binding, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)) {
    setObjectName("folderBrowserOptions");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    auto* behavior = addConfigSection(*column, "Folder behavior");
    openMode_ = new QComboBox;
    openMode_->setObjectName("folderBrowser.openMode");
    // Each entry carries its enum value as item data. The handler and refresh() go by that data,
    // so entries can be reordered without changing what is stored.
    openMode_->addItem("Browse beside dock", static_cast<int>(Settings::OpenMode::browse));
    openMode_->addItem("Open in Files", static_cast<int>(Settings::OpenMode::finder));
    auto* onClick = new QFormLayout;
    onClick->addRow("On click", openMode_);
    behavior->addLayout(onClick);

    // The section has a widget of its own so that refresh() can hide it as a whole when the folder
    // does not browse beside the dock.
    browserSection_ = new QWidget;
    auto* browserColumn = new QVBoxLayout(browserSection_);
    browserColumn->setContentsMargins(0, 0, 0, 0);
    auto* browser = addConfigSection(*browserColumn, "Folder browser");
    auto* form = new QFormLayout;
    auto* segments = new QWidget;
    auto* segmentsLayout = new QHBoxLayout(segments);
    segmentsLayout->setContentsMargins(0, 0, 0, 0);
    segmentsLayout->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the others. The ids
    // are the enum values, which lets a click, refresh() and layoutButton() find a segment without
    // a table.
    layout_ = new QButtonGroup(this);
    for (const auto& [value, title] :
         {std::pair{Settings::Layout::grid, "Grid"}, std::pair{Settings::Layout::list, "List"},
          std::pair{Settings::Layout::fan, "Fan"}}) {
        auto* segment = new QPushButton(title);
        segment->setCheckable(true);
        segment->setObjectName(QString("folderBrowser.layout.") + QString::fromUtf8(toRaw(value).data()));
        segmentsLayout->addWidget(segment);
        layout_->addButton(segment, static_cast<int>(value));
    }
    form->addRow("Layout", segments);

    auto* sizeRow = new QHBoxLayout;
    iconSize_ = new QSlider(Qt::Horizontal);
    iconSize_->setObjectName("folderBrowser.iconSize");
    // The slider counts steps of 8 points: 24, 32, ..., 96.
    iconSize_->setRange(24 / kIconSizeStep, 96 / kIconSizeStep);
    // The default page step of 10 would cross this range of 3 to 12 in one jump. With 1, a page
    // key moves by 8 points, just as an arrow key does.
    iconSize_->setPageStep(1);
    iconSizeValue_ = new QLabel;
    iconSizeValue_->setMinimumWidth(24);
    sizeRow->addWidget(iconSize_, 1);
    sizeRow->addWidget(iconSizeValue_);
    form->addRow("Icon size", sizeRow);

    columns_ = new QSpinBox;
    columns_->setObjectName("folderBrowser.columns");
    columns_->setRange(3, 8);
    columns_->setPrefix("Columns: ");
    form->addRow(columns_);
    showNames_ = makeSwitch("Show file names", "folderBrowser.showNames");
    form->addRow(showNames_);

    sort_ = new QComboBox;
    sort_->setObjectName("folderBrowser.sort");
    sort_->addItem("Name", static_cast<int>(Settings::Sort::name));
    sort_->addItem("Kind", static_cast<int>(Settings::Sort::kind));
    sort_->addItem("Date modified", static_cast<int>(Settings::Sort::modified));
    form->addRow("Sort by", sort_);
    descending_ = makeSwitch("Reverse order", "folderBrowser.descending");
    foldersFirst_ = makeSwitch("Keep folders first", "folderBrowser.foldersFirst");
    showHidden_ = makeSwitch("Show hidden files", "folderBrowser.showHidden");
    form->addRow(descending_);
    form->addRow(foldersFirst_);
    form->addRow(showHidden_);
    browser->addLayout(form);
    browser->addWidget(
        makeConfigCaption("Drag files in or out to copy them. Existing files are never replaced."));
    column->addWidget(browserSection_);

    // The controls get their first values before anything is connected, so opening the view writes
    // nothing to the binding.
    refresh();

    // activated comes only from a user's choice, not from setCurrentIndex(). It also comes when
    // the current entry is picked again, and the binding is then written with the same mode.
    connect(openMode_, &QComboBox::activated, this, [this](int index) {
        const auto mode = static_cast<Settings::OpenMode>(openMode_->itemData(index).toInt());
        change([mode](Settings& s) { s.openMode = mode; });
    });
    // idClicked follows clicks and not setChecked(), which is why refresh() can check a segment
    // without blocking this group.
    connect(layout_, &QButtonGroup::idClicked, this,
            [this](int id) { change([id](Settings& s) { s.layout = static_cast<Settings::Layout>(id); }); });
    // The slider reports while it is being dragged, so the binding is written at every step
    // passed. Step 5 stores 40 points.
    connect(iconSize_, &QSlider::valueChanged, this,
            [this](int steps) { change([steps](Settings& s) { s.iconSize = steps * kIconSizeStep; }); });
    connect(columns_, &QSpinBox::valueChanged, this,
            [this](int value) { change([value](Settings& s) { s.columns = value; }); });
    connect(showNames_, &QCheckBox::toggled, this,
            [this](bool on) { change([on](Settings& s) { s.showNames = on; }); });
    connect(sort_, &QComboBox::activated, this, [this](int index) {
        const auto sort = static_cast<Settings::Sort>(sort_->itemData(index).toInt());
        change([sort](Settings& s) { s.sort = sort; });
    });
    connect(descending_, &QCheckBox::toggled, this,
            [this](bool on) { change([on](Settings& s) { s.descending = on; }); });
    connect(foldersFirst_, &QCheckBox::toggled, this,
            [this](bool on) { change([on](Settings& s) { s.foldersFirst = on; }); });
    connect(showHidden_, &QCheckBox::toggled, this,
            [this](bool on) { change([on](Settings& s) { s.showHiddenFiles = on; }); });
}

// Null for a layout that has no segment.
QAbstractButton* FolderBrowserOptions::layoutButton(Settings::Layout layout) const {
    return layout_->button(static_cast<int>(layout));
}

// The settings are read afresh for each edit, so fields changed elsewhere since the last refresh
// are kept. The closing refresh() updates the size label and the rows that depend on the mode or
// layout, and shows what the binding really took.
void FolderBrowserOptions::change(const std::function<void(Settings&)>& edit) {
    Settings settings = binding_.get();
    edit(settings);
    binding_.set(settings);
    refresh();
}

void FolderBrowserOptions::refresh() {
    const Settings s = binding_.get();
    // The blockers last until the function returns. Without them a stored size of 45 would put the
    // slider on step 6, and its signal would write 48 over the stored value just by showing it.
    const QSignalBlocker blockers[] = {QSignalBlocker(openMode_),     QSignalBlocker(iconSize_),
                                       QSignalBlocker(columns_),      QSignalBlocker(showNames_),
                                       QSignalBlocker(sort_),         QSignalBlocker(descending_),
                                       QSignalBlocker(foldersFirst_), QSignalBlocker(showHidden_)};
    openMode_->setCurrentIndex(openMode_->findData(static_cast<int>(s.openMode)));
    if (auto* button = layout_->button(static_cast<int>(s.layout))) button->setChecked(true);
    const double size = s.clampedIconSize();
    // Rounds to the nearest step, while the label beside it keeps the real size: 44 points is 5.5
    // steps, so the slider stands at 6 and the label says 44.
    iconSize_->setValue(static_cast<int>(std::lround(size / kIconSizeStep)));
    iconSizeValue_->setText(QString::number(static_cast<int>(std::lround(size))));
    // The stepper shows the count held to 3...8; the stored value changes only when it is used.
    columns_->setValue(static_cast<int>(s.clampedColumns()));
    showNames_->setChecked(s.showNames);
    sort_->setCurrentIndex(sort_->findData(static_cast<int>(s.sort)));
    descending_->setChecked(s.descending);
    foldersFirst_->setChecked(s.foldersFirst);
    showHidden_->setChecked(s.showHiddenFiles);

    // Hiding a control leaves its stored value alone, so the column count and the names switch
    // come back unchanged when the grid is chosen again.
    const bool browse = s.openMode == Settings::OpenMode::browse;
    const bool grid = s.layout == Settings::Layout::grid;
    browserSection_->setVisible(browse);
    columns_->setVisible(grid);
    showNames_->setVisible(grid);
}

}  // namespace wharfside
