#pragma once

#include <QIcon>
#include <QScrollArea>
#include <functional>
#include <string>

class QComboBox;
class QPushButton;

namespace wharfside {

class AppSettings;

namespace platform {
class Applications;
}

// Where the onboarding page's links lead. Chosen when the program is built.
struct OnboardingLinks {
    std::string supportAddress;    // the "mailto:" link of the help block
    std::string companionWebsite;  // the companion application's page; the page adds its "ref" query
    std::string integrationDemo;   // the demonstration video of the integration
};

// The first-run page: one scrolling column that greets the user, lets them choose how the program
// presents itself, introduces the widgets and the companion application, says where to get help
// and ends with "Get Started". The App Mode choice is written to the settings when it is made.
class OnboardingView : public QScrollArea {
    Q_OBJECT

  public:
    struct Collaborators {
        AppSettings& settings;
        platform::Applications& applications;
        QString versionLabel;  // "v4.0"
        OnboardingLinks links;
        // The application's icon; none leaves the header with its two lines of text.
        QIcon appIcon;
        std::function<void()> onClose;
    };

    explicit OnboardingView(Collaborators collaborators, QWidget* parent = nullptr);

    // The companion page's address as opened: the given page with "ref=welcometowharfside".
    static QString companionPageAddress(const std::string& page);

    QComboBox* appModePicker() const { return appMode_; }
    QPushButton* supportLink() const { return supportLink_; }
    bool isHoveringEmail() const { return isHoveringEmail_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* header();
    QWidget* appModeSection();
    QWidget* widgetsSection();
    QWidget* integrationSection();
    QWidget* helpBlock();
    QWidget* getStartedRow();
    QWidget* linkTile(const QString& symbol, const QString& text, QColor tint, QString address);
    void open(const QString& address);
    void showAppMode();
    void setHoveringEmail(bool hovering);

    Collaborators c_;
    QWidget* page_;
    QComboBox* appMode_ = nullptr;
    QPushButton* supportLink_ = nullptr;
    bool isHoveringEmail_ = false;
};

}  // namespace wharfside
