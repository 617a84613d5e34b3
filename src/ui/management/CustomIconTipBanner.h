#pragma once

#include <QWidget>

namespace wharfside {

namespace platform {
class UserDefaults;
}

// The hint above the items list that icons can be changed, until its close button hides it for good
// ("hideCustomIconTip" in the settings, shared by every items tab). Main thread.
class CustomIconTipBanner : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kHideKey = "hideCustomIconTip";

    explicit CustomIconTipBanner(platform::UserDefaults& defaults, QWidget* parent = nullptr);

    bool hideTip() const;
    // The close button's action.
    void dismiss();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    platform::UserDefaults& defaults_;
};

}  // namespace wharfside
