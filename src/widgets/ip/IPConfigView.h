#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/ip/IPConfiguration.h"
#include "widgets/ip/LocalIPService.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace wharfside {

class TextIconPreview;
class TextIconSettingsSections;
class WidgetSettingsHeader;

// The IP widget's settings page: a header with a live preview of the text, which addresses it shows
// and from which adapters, then the shared appearance sections. Every control writes through the
// binding at once and then reports the whole configuration through `onChange`. The adapters are
// read when the page comes on screen and on "Refresh adapters", never while drawing.
class IPConfigView final : public QWidget {
    Q_OBJECT
  public:
    using OnChange = std::function<void(const IPConfiguration&)>;
    static constexpr const char* kSamplePublicAddress = "203.0.113.42";

    IPConfigView(ConfigurationBinding<IPConfiguration> configuration, OnChange onChange,
                 std::shared_ptr<const LocalIPReading> reader = nullptr, QWidget* parent = nullptr);
    ~IPConfigView() override;

    void reloadInterfaces();
    void notifyChange();
    // The adapters read last, then each selected one they lack, as a placeholder without address.
    std::vector<LocalIPInterface> displayedInterfaces() const;
    static QString interfaceLabel(const LocalIPInterface& adapter);
    bool isSelected(const LocalIPInterface& adapter) const;
    void setSelected(const LocalIPInterface& adapter, bool isOn);
    void setMode(IPAddressMode mode);
    // What the preview writes: the rows with the sample public address, joined by " • ".
    QString previewText() const;

    TextIconPreview* livePreview() const { return preview_; }
    TextIconSettingsSections* sections() const { return sections_; }
    QComboBox* modePicker() const { return mode_; }
    QWidget* adapterBox() const { return adapterBox_; }
    std::vector<QCheckBox*> adapterChecks() const;
    QLabel* noAdaptersLabel() const { return noAdapters_; }
    QPushButton* refreshAdaptersButton() const { return refreshAdapters_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();

    ConfigurationBinding<IPConfiguration> configuration_;
    OnChange onChange_;
    std::shared_ptr<const LocalIPReading> reader_;
    std::vector<LocalIPInterface> interfaces_;
    std::optional<std::string> preferredID_;
    WidgetSettingsHeader* header_;
    TextIconPreview* preview_;
    TextIconSettingsSections* sections_ = nullptr;
    QComboBox* mode_;
    QWidget* adapterBox_;
    QWidget* checksBox_;
    QVBoxLayout* checks_;
    QLabel* noAdapters_;
    QPushButton* refreshAdapters_;
};

}  // namespace wharfside
