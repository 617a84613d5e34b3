#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/folders/FinderConfiguration.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wharfside {

class OptionCard;

// The file manager widget's settings page: the folder it opens (a standard one or a folder of the
// user's own, with a warning while that is not there), what a click does and the running dot. Every
// edit goes through the binding and is then reported once through `onChange` with what the binding
// holds; nothing is checked before it is reported.
class FinderConfigView final : public QWidget {
  public:
    using OnChange = std::function<void(const FinderConfiguration&)>;
    // The folder chooser; none when cancelled. By default a folder dialog.
    using ChooseFolder = std::function<std::optional<std::string>(QWidget* parent)>;

    FinderConfigView(ConfigurationBinding<FinderConfiguration> configuration, OnChange onChange,
                     QWidget* parent = nullptr, ChooseFolder chooseFolder = {});

    void browseForFolder();

    const std::vector<OptionCard*>& locationRows() const { return locationRows_; }
    const std::vector<OptionCard*>& behaviorRows() const { return behaviorRows_; }
    QWidget* customSection() const { return customSection_; }
    QLineEdit* customPathField() const { return pathField_; }
    QPushButton* browseButton() const { return browse_; }
    QWidget* pathWarning() const { return warning_; }
    QCheckBox* runningIndicatorToggle() const { return indicator_; }

  private:
    void edit(const std::function<void(FinderConfiguration&)>& change);
    void refresh();

    ConfigurationBinding<FinderConfiguration> configuration_;
    OnChange onChange_;
    ChooseFolder chooseFolder_;
    std::vector<OptionCard*> locationRows_;
    std::vector<OptionCard*> behaviorRows_;
    QWidget* customSection_ = nullptr;
    QLineEdit* pathField_ = nullptr;
    QPushButton* browse_ = nullptr;
    QWidget* warning_ = nullptr;
    QCheckBox* indicator_ = nullptr;
};

}  // namespace wharfside
