#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/worldcup/WorldCupConfiguration.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace wharfside {

class FlagAssetManager;
class KeychainService;
class OptionCard;

// The licences file of the world cup's sources, a resource of the library.
inline constexpr const char* kWorldCupLicensesResource = ":/worldcup/WorldCupLicenses.md";

// The world cup's acknowledgements: the licences file as it stands, in a monospaced font, or
// "License file not found." when it cannot be read as UTF-8 text.
class LicensesSheet final : public QDialog {
  public:
    explicit LicensesSheet(const QString& resource = kWorldCupLicensesResource, QWidget* parent = nullptr);

    static QString licenseText(const QString& resource);
    QString shownText() const;
    QPushButton* doneButton() const { return done_; }

  private:
    QPlainTextEdit* text_;
    QPushButton* done_;
};

// What the settings page works with; the program's page takes the shared services.
struct WorldCupConfigServices {
    KeychainService& keychain;
    FlagAssetManager& flags;
    // After the key was saved or removed: live polling may start or must stop.
    std::function<void()> superviseLive;
    bool hasBundledKey = false;
    QString licensesResource = kWorldCupLicensesResource;
    // The live-score service's sign-up page that the how-to names.
    QString signUpSite;

    static WorldCupConfigServices standard();
};

// The world cup widget's settings page: the favourite team, the cell's mode, live scores and their
// key (written to the keyring at Save and Remove), confetti, the 24-hour clock and the licences.
// Every choice is written through the binding, then reported.
class WorldCupConfigView final : public QWidget {
  public:
    struct Team {
        QString name;
        QString iso;
    };
    using OnChange = std::function<void(const WorldCupConfiguration&)>;

    WorldCupConfigView(ConfigurationBinding<WorldCupConfiguration> configuration, OnChange onChange,
                       WorldCupConfigServices services, QWidget* parent = nullptr);

    // The mapping's teams sorted by name (locale-aware, case-insensitive), and those whose name
    // contains the search (case-insensitive; accents count).
    const std::vector<Team>& teams() const { return teams_; }
    std::vector<Team> filteredTeams() const;
    static std::vector<Team> sortedTeams(const std::map<std::string, std::string>& nameToISO);
    static bool nameMatches(const QString& name, const QString& search);

    void setSearch(const QString& text);
    void chooseTeam(const std::optional<std::string>& iso);
    void chooseMode(WCCompactMode mode);
    void setLiveUpdates(bool on);
    void setCelebrateGoals(bool on);
    void setTwentyFourHour(bool on);
    void setKeyInput(const QString& text);
    // The key is stored or removed on the keyring's thread; the box tells the outcome when it comes.
    void saveKey();
    void removeKey();
    void showLicenses();

    bool hasSavedKey() const { return hasSavedKey_; }
    const std::optional<QString>& keyStatus() const { return keyStatus_; }
    // What the key box shows now.
    QString keyTitle() const;
    QString keyPlaceholder() const;
    bool saveEnabled() const;
    bool removeShown() const;
    // "builtIn", "howTo" or "" for no notice.
    QString notice() const;
    bool keyBoxShown() const;
    QString liveToggleDetail() const;
    QString keyInput() const;
    // The team rows shown now, by code ("" for the whole tournament), and which is selected.
    std::vector<QString> shownTeamRows() const;
    std::optional<QString> selectedTeamRow() const;
    OptionCard* modeRow(WCCompactMode mode) const;
    LicensesSheet* licensesSheet() const { return sheet_; }

  private:
    void keyStored(bool saved, const std::optional<QString>& failure);
    void write(const std::function<void(WorldCupConfiguration&)>& change);
    void refreshTeams();
    void refreshKeyBox();
    QWidget* buildTeamSection();
    QWidget* buildModeSection();
    QWidget* buildLiveSection();
    QWidget* buildDisplaySection();
    QWidget* buildAboutSection();

    ConfigurationBinding<WorldCupConfiguration> configuration_;
    OnChange onChange_;
    WorldCupConfigServices services_;
    std::vector<Team> teams_;
    QString search_;
    bool hasSavedKey_ = false;
    std::optional<QString> keyStatus_;
    QVBoxLayout* teamRows_ = nullptr;
    std::vector<std::pair<QString, QAbstractButton*>> shownRows_;
    QAbstractButton* wholeTournament_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    std::vector<std::pair<WCCompactMode, OptionCard*>> modeRows_;
    QCheckBox* liveToggle_ = nullptr;
    QLabel* liveDetail_ = nullptr;
    QWidget* keyBox_ = nullptr;
    QWidget* builtInNotice_ = nullptr;
    QWidget* howTo_ = nullptr;
    QLabel* keyTitle_ = nullptr;
    QLineEdit* keyField_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLabel* keyStatusLabel_ = nullptr;
    QCheckBox* celebrate_ = nullptr;
    QCheckBox* twentyFour_ = nullptr;
    LicensesSheet* sheet_ = nullptr;
};

// The page's family of the configuration sheet.
WidgetConfigFamily worldCupConfigFamily();
std::string describe(const WorldCupConfiguration& configuration);

}  // namespace wharfside
