#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "integrations/WharfsideParleyProviderService.h"

namespace wharfside {

class ParleyConsentView;

namespace platform {
class WindowActions;
}  // namespace platform

// The consent window: a small panel above the other windows, on the workspace the user is on,
// that asks whether an application other than the companion may use the docks. Every way of
// leaving it reports one decision to the service, which then closes it: "Allow" true, "Don’t
// Allow", Escape and the close button false. Main thread.
class ParleyConsentWindowController final : public QObject,
                                            public WharfsideParleyProviderService::ConsentPresenting {
    Q_OBJECT

  public:
    static constexpr const char* kTitle = "Allow Access to Wharfside";

    // `windows` brings a panel shown again to the workspace the user is on; without it the panel
    // stays where it is.
    explicit ParleyConsentWindowController(platform::WindowActions* windows = nullptr,
                                           QObject* parent = nullptr);
    ~ParleyConsentWindowController() override;

    // Makes the panel (centred) on first use or gives the one shown new content where it is, then
    // brings it to the front with the keyboard.
    void show(WharfsideParleyProviderService& service) override;
    // Lets the panel go; nothing when there is none.
    void close() override;

    // The panel while there is one.
    QWidget* window() const { return window_; }
    ParleyConsentView* content() const;

    // The panel's close button: the refusal, then what close() does. The panel itself never closes.
    void windowShouldClose();

  private:
    platform::WindowActions* windows_;
    QPointer<QWidget> window_;
    QPointer<WharfsideParleyProviderService> service_;
};

}  // namespace wharfside
