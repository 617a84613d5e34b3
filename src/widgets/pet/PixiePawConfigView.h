#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/pet/PixiePawConfiguration.h"

class QLineEdit;

namespace wharfside {

class OptionCard;

// The pet widget's settings page: the pet's name, the widget's size and the pet mode. Each edit is
// written through the binding and then reported once through `onChange` with the whole
// configuration; choosing the selected card again does the same. The page saves nothing.
class PixiePawConfigView final : public QWidget {
    Q_OBJECT

  public:
    using OnChange = std::function<void(const PixiePawConfiguration&)>;

    PixiePawConfigView(ConfigurationBinding<PixiePawConfiguration> configuration, OnChange onChange,
                       QWidget* parent = nullptr);

    static QString sizeTitle(PixiePawWidgetSize size);
    // "Same as dock icon", "1.75× icon size", "2.5× icon size".
    static QString sizeHint(PixiePawWidgetSize size);

    void setPetName(const QString& name);
    void selectSize(PixiePawWidgetSize size);
    void selectStatsMode(bool enabled);

    QLineEdit* nameField() const { return nameField_; }
    OptionCard* sizeCard(PixiePawWidgetSize size) const;
    OptionCard* simplePetCard() const { return simplePetCard_; }
    OptionCard* statsModeCard() const { return statsModeCard_; }

  private:
    // One write through the binding, then the report.
    void apply(const std::function<void(PixiePawConfiguration&)>& edit);
    // Shows what the binding holds now.
    void refresh();

    ConfigurationBinding<PixiePawConfiguration> configuration_;
    OnChange onChange_;
    QLineEdit* nameField_;
    std::vector<OptionCard*> sizeCards_;
    OptionCard* simplePetCard_;
    OptionCard* statsModeCard_;
};

}  // namespace wharfside
