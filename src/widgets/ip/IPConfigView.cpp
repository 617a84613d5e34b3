/*
 * Builds the settings page and keeps its controls in step with the configuration behind the
 * binding. An edit takes a copy of the configuration, changes it, stores it, reports it through
 * notifyChange and ends in refresh, which fills the controls again from the stored value. Adapters
 * come from the reader through reloadInterfaces alone; their list and the preferred id are kept in
 * between, so refresh, the check boxes and the preview work from that last reading.
 */
#include "widgets/ip/IPConfigView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "widgets/core/TextIconSettingsSections.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/ip/IPDataSource.h"

namespace wharfside {

namespace {

// One entry of the mode picker: the text shown and the mode it stands for.
struct IPModeOption {
    const char* title;
    IPAddressMode mode;
};
// The position in this table is also the index in the combo box: the constructor adds the titles
// in this order and the activated handler looks the mode up by index, so index 1 gives local.
// Entries may be reordered, but the picker must be filled from the whole table.
constexpr IPModeOption kIPModeOptions[] = {{"Public (internet)", IPAddressMode::publicAddress},
                                           {"Local network", IPAddressMode::local},
                                           {"Both", IPAddressMode::both}};

}  // namespace

// Without a reader the page makes its own LocalIPService, so reader_ is not null when
// reloadInterfaces uses it.
IPConfigView::IPConfigView(ConfigurationBinding<IPConfiguration> configuration, OnChange onChange,
                           std::shared_ptr<const LocalIPReading> reader, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      reader_(reader ? std::move(reader) : std::make_shared<LocalIPService>()) {
    const ControlPalette colours{palette()};
    preview_ = new TextIconPreview;
    header_ = new WidgetSettingsHeader("wifi", configuration_.get().iconColor, tr("IP Address Configuration"),
                                       tr("Customize how your IP address is displayed"), preview_, this);
    QVBoxLayout* column = widgetSettingsPageColumn(*this, header_, 20);
    QWidget* content = column->parentWidget();

    auto* addresses = new QWidget(content);
    auto* addressColumn = new QVBoxLayout(addresses);
    addressColumn->setContentsMargins(16, 16, 16, 16);
    addressColumn->setSpacing(12);
    addressColumn->addWidget(
        styledLabel(tr("Addresses"), TextStyle::headline, QFont::Normal, colours.primary(), addresses));
    auto* showRow = new QHBoxLayout;
    showRow->addWidget(new QLabel(tr("Show"), addresses));
    mode_ = new QComboBox(addresses);
    mode_->setObjectName("ip.mode");
    for (const auto& option : kIPModeOptions) mode_->addItem(option.title);
    // activated comes from a choice by the user, not from setCurrentIndex, so refresh can set the
    // picker without ending up here. It also comes when the current entry is picked again, which
    // is why setMode checks for a real change.
    connect(mode_, &QComboBox::activated, this, [this](int index) { setMode(kIPModeOptions[index].mode); });
    showRow->addWidget(mode_);
    showRow->addStretch(1);
    addressColumn->addLayout(showRow);

    adapterBox_ = new QWidget(addresses);
    auto* adapterColumn = new QVBoxLayout(adapterBox_);
    adapterColumn->setContentsMargins(0, 0, 0, 0);
    adapterColumn->setSpacing(12);
    adapterColumn->addWidget(styledLabel(
        tr("Select one or more local adapters. With none selected, the primary active adapter is used."),
        TextStyle::caption, QFont::Normal, colours.secondary(), adapterBox_));
    // The check boxes have a container and layout of their own, so that refresh can empty the
    // layout without touching the caption, the label or the button around it.
    checksBox_ = new QWidget(adapterBox_);
    checks_ = new QVBoxLayout(checksBox_);
    checks_->setContentsMargins(0, 0, 0, 0);
    adapterColumn->addWidget(checksBox_);
    noAdapters_ = new QLabel(tr("No local adapters found."), adapterBox_);
    adapterColumn->addWidget(noAdapters_);
    refreshAdapters_ = new QPushButton(tr("Refresh adapters"), adapterBox_);
    refreshAdapters_->setObjectName("ip.refreshAdapters");
    connect(refreshAdapters_, &QPushButton::clicked, this, [this] { reloadInterfaces(); });
    adapterColumn->addWidget(refreshAdapters_, 0, Qt::AlignLeft);
    addressColumn->addWidget(adapterBox_);
    column->addWidget(addresses);

    // The sections get a binding whose setter also refreshes the page; without that, an edit made
    // there would leave the header's symbol and the preview showing the old look.
    sections_ = new TextIconSettingsSections(
        textIconSectionsBinding(ConfigurationBinding<IPConfiguration>{configuration_.get,
                                                                      [this](const IPConfiguration& value) {
                                                                          configuration_.set(value);
                                                                          refresh();
                                                                      }},
                                [this] { notifyChange(); }),
        kIPRefreshIntervals, nullptr, content);
    column->addWidget(sections_->displaySection());
    column->addWidget(sections_->fontSection());
    column->addWidget(sections_->additionalSection());
    column->addStretch(1);
    // No adapters have been read yet, so until the first showEvent the list holds just the
    // selected ids, as disconnected placeholders.
    refresh();
}

IPConfigView::~IPConfigView() = default;

// A spontaneous show event comes from the window system, for instance when a minimized window is
// restored. Those do not read the adapters again; being shown by the application does.
void IPConfigView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) reloadInterfaces();
}

// Both values are replaced before the refresh, because the preview combines the adapter list with
// the preferred id.
void IPConfigView::reloadInterfaces() {
    interfaces_ = reader_->readInterfaces();
    preferredID_ = reader_->primaryInterface();
    refresh();
}

// Reads the binding again instead of taking a value, so it has to be called after the new
// configuration is set.
void IPConfigView::notifyChange() {
    if (onChange_) onChange_(configuration_.get());
}

// The set drops repeated ids and sorts the placeholders. With eth0 and wlan0 read and wlan0, tun1,
// tun1 selected, the result is eth0, wlan0, tun1. The placeholder is what lets the user untick an
// adapter that is gone.
std::vector<LocalIPInterface> IPConfigView::displayedInterfaces() const {
    std::vector<LocalIPInterface> shown = interfaces_;
    std::set<std::string> missing;
    for (const std::string& id : configuration_.get().selectedInterfaceIDs)
        if (std::none_of(interfaces_.begin(), interfaces_.end(),
                         [&](const LocalIPInterface& adapter) { return adapter.id == id; }))
            missing.insert(id);
    for (const std::string& id : missing) shown.push_back({id, id, {}});
    return shown;
}

QString IPConfigView::interfaceLabel(const LocalIPInterface& adapter) {
    const QString address =
        adapter.addresses.empty() ? tr("Disconnected") : QString::fromStdString(adapter.addresses.front());
    // Both texts go in with one arg call, so a "%2" inside an adapter's name is not taken for a
    // placeholder.
    return tr("%1 — %2").arg(QString::fromStdString(adapter.displayName()), address);
}

bool IPConfigView::isSelected(const LocalIPInterface& adapter) const {
    const auto& selected = configuration_.get().selectedInterfaceIDs;
    return std::find(selected.begin(), selected.end(), adapter.id) != selected.end();
}

// The ids pass through a set, so the stored list is sorted and free of duplicates: wlan0 and eth0
// stored, then tun0 ticked, gives eth0, tun0, wlan0. Ticking twice or unticking an absent id
// changes nothing in the list.
void IPConfigView::setSelected(const LocalIPInterface& adapter, bool isOn) {
    IPConfiguration value = configuration_.get();
    std::set<std::string> ids(value.selectedInterfaceIDs.begin(), value.selectedInterfaceIDs.end());
    if (isOn)
        ids.insert(adapter.id);
    else
        ids.erase(adapter.id);
    value.selectedInterfaceIDs.assign(ids.begin(), ids.end());
    configuration_.set(value);
    notifyChange();
    refresh();
}

void IPConfigView::setMode(IPAddressMode mode) {
    IPConfiguration value = configuration_.get();
    // Compared before the assignment below overwrites the old mode. The value is stored either
    // way, but an unchanged mode is not reported.
    const bool changed = value.mode != mode;
    value.mode = mode;
    configuration_.set(value);
    if (changed) notifyChange();
    refresh();
}

// Uses the same row builder as the data source, so the preview follows the widget's rules without
// a lookup. The public row has the sample address here, so its "Loading..." status does not
// appear. Mode both without adapters gives the public sample followed by "Local: No network".
QString IPConfigView::previewText() const {
    const IPConfiguration value = configuration_.get();
    QStringList parts;
    for (const IPAddressRow& row :
         IPDataSource::buildRows(value.mode, value.selectedInterfaceIDs, interfaces_,
                                 std::string(kSamplePublicAddress), "Loading...", preferredID_))
        parts << QString::fromStdString(row.label + ": " + row.address.value_or(row.status));
    return parts.join(QString::fromUtf8(" • "));
}

// Goes by the layout, not by the children of checksBox_, as boxes that refresh has replaced can
// still be children until their deferred deletion.
std::vector<QCheckBox*> IPConfigView::adapterChecks() const {
    std::vector<QCheckBox*> found;
    for (int index = 0; index < checks_->count(); ++index)
        if (auto* box = qobject_cast<QCheckBox*>(checks_->itemAt(index)->widget())) found.push_back(box);
    return found;
}

void IPConfigView::refresh() {
    const IPConfiguration value = configuration_.get();
    header_->setSymbolColor(value.iconColor);
    preview_->setLook({textIconFields(value), value.iconName, previewText()});
    {
        // Silences currentIndexChanged for whoever listens through modePicker(), since this only
        // mirrors the stored mode.
        const QSignalBlocker quiet(mode_);
        for (std::size_t index = 0; index < std::size(kIPModeOptions); ++index)
            if (kIPModeOptions[index].mode == value.mode) mode_->setCurrentIndex(int(index));
    }
    adapterBox_->setVisible(value.mode != IPAddressMode::publicAddress);
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The widget is deleted later because refresh may be running inside the toggled signal of that
    // very box, and hidden now so that it is not seen until then.
    while (QLayoutItem* item = checks_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const std::vector<LocalIPInterface> shown = displayedInterfaces();
    for (const LocalIPInterface& adapter : shown) {
        auto* box = new QCheckBox(interfaceLabel(adapter), checksBox_);
        box->setObjectName(QString::fromStdString("ip.adapter." + adapter.id));
        // Set before the signal is connected; the other way round, filling the list would call
        // setSelected, which refreshes and fills the list again.
        box->setChecked(isSelected(adapter));
        // The adapter is captured by value, as the list it comes from ends with this call.
        connect(box, &QCheckBox::toggled, this, [this, adapter](bool on) { setSelected(adapter, on); });
        checks_->addWidget(box);
    }
    noAdapters_->setVisible(shown.empty());
    // sections_ is null until the constructor has assigned it.
    if (sections_) sections_->refresh();
}

}  // namespace wharfside
