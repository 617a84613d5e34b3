/*
 * Builds the World Cup settings page and its licences dialog, and turns the user's actions into
 * configuration writes and keyring jobs. The constructor builds the sections first; refreshTeams()
 * and refreshKeyBox() then fill in what depends on the current state, and run again whenever that
 * state changes. Choices pass through write(), which stores the changed configuration and tells
 * the listener. The API key takes another path: it goes to the keyring in a background job, whose
 * result comes back through keyStored().
 */
#include "widgets/worldcup/WorldCupConfigView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCollator>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <algorithm>

#include "controls/PastedKey.h"
#include "controls/TextStyle.h"
#include "dock/views/PaintColor.h"
#include "dock/views/SymbolPainter.h"
#include "dock/views/WindowModalRule.h"
#include "platform/UserDefaults.h"
#include "widgets/core/KeychainService.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/worldcup/FlagAssetManager.h"
#include "widgets/worldcup/LiveMatchService.h"
#include "widgets/worldcup/WCAssetViews.h"
#include "widgets/worldcup/WCLiveScoreKey.h"
#include "widgets/worldcup/WorldCupFamily.h"

namespace wharfside {

namespace {

// A non-empty text under this name in the user defaults replaces the site named in the sign-up
// steps.
constexpr const char* kSignUpSetting = "worldCupLiveScoreSignUpSite";
constexpr const char* kDefaultSignUpSite = "https://dashboard.api-football.com/register";

QColor wcPageAccent(double opacity = 1) {
    return paintColor(*Color::systemColor("blue"), opacity);
}

// Page text is secondary unless told otherwise and takes the parent's placeholder colour. Titles
// pass false to get the full window text colour.
QLabel* wcPageText(const QString& text, TextStyle style, QWidget* parent, bool secondary = true,
                   QFont::Weight weight = QFont::Normal) {
    QColor color = parent->palette().color(QPalette::WindowText);
    if (secondary) color = parent->palette().color(QPalette::PlaceholderText);
    return styledLabel(text, style, weight, color, parent);
}

// A row of the team list: the flag (or the globe), the name, a check mark when chosen.
class WCTeamRow final : public QAbstractButton {
  public:
    WCTeamRow(const WorldCupConfigView::Team& team, FlagAssetManager& flags, QWidget* parent)
        : QAbstractButton(parent), iso_(team.iso) {
        // paintEvent() draws no text, so the button's own text is not seen; the label further down
        // shows the name.
        setText(team.name);
        setAccessibleName(team.name);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(10);
        // An empty code marks the row for the whole tournament, which has no flag to show.
        if (team.iso.isEmpty()) {
            auto* globe =
                new SettingsSymbolView("globe", palette().color(QPalette::PlaceholderText), 20, this);
            row->addWidget(globe);
        } else {
            row->addWidget(new FlagView(WCTeam{team.name.toStdString(), team.iso.toStdString(), false}, 20,
                                        this, &flags));
        }
        auto* name = new QLabel(team.name, this);
        name->setFont(textStyleFont(*name, TextStyle::body));
        row->addWidget(name, 1);
        check_ = new SettingsSymbolView("checkmark", wcPageAccent(), 14, this);
        row->addWidget(check_);
        // Without this the labels and symbols would take the pointer's events and a click on the
        // name would miss the button. It has to follow the creation of the children, since it
        // reaches just those that exist by now.
        for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Hides the check mark, which a new symbol view would otherwise show along with the row.
        // refreshTeams() then marks the right rows.
        setSelected(false);
    }
    const QString& iso() const { return iso_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) {
        selected_ = selected;
        check_->setVisible(selected);
        update();
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        // An unchosen row paints nothing and lets the plate behind the list show through.
        if (!selected_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wcPageAccent(0.12));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }

  private:
    QString iso_;
    bool selected_ = false;
    SettingsSymbolView* check_;
};

// A rounded plate behind a box of the page.
class WCPagePlate final : public QWidget {
  public:
    WCPagePlate(double radius, double opacity, QWidget* parent)
        : QWidget(parent), radius_(radius), opacity_(opacity) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = palette().color(QPalette::PlaceholderText);
        // Replaces the palette colour's own alpha instead of scaling it, so opacity_ alone decides
        // how strong the plate is.
        fill.setAlphaF(opacity_);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

  private:
    double radius_;
    double opacity_;
};

}  // namespace

// A file that cannot be opened, read in full or decoded gives the same notice, so the sheet never
// shows part of a licence. An empty file is no failure and gives an empty text.
QString LicensesSheet::licenseText(const QString& resource) {
    const QString missing = QStringLiteral("License file not found.");
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return missing;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return missing;
    // Stateless makes a sequence cut off at the end of the file an error; otherwise the decoder
    // would hold it back and wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder's call returns a proxy that converts when it is assigned to a QString. The
    // explicit type therefore matters: with auto, hasError() would be asked before anything was
    // decoded.
    const QString text = utf8(bytes);
    return utf8.hasError() ? missing : text;
}

LicensesSheet::LicensesSheet(const QString& resource, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("World Cup Widget \u2014 Licenses"));
    WindowModalRule::hold(*this);
    setFixedSize(560, 520);
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    auto* title = new QLabel(QString::fromUtf8("World Cup Widget \u2014 Licenses"), this);
    title->setFont(textStyleFont(*title, TextStyle::headline));
    header->addWidget(title);
    header->addStretch(1);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    // Lets the Enter key close the sheet like a click on the button.
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done_);
    stack->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    stack->addWidget(divider);
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    text_->setFont(mono);
    text_->setPlainText(licenseText(resource));
    stack->addWidget(text_, 1);
}

QString LicensesSheet::shownText() const {
    return text_->toPlainText();
}

// Connects the page to the program's shared services. Of the bundled key only its presence is
// passed on, since the page merely chooses its wording by it. An empty sign-up setting counts as
// unset and gives the default site.
WorldCupConfigServices WorldCupConfigServices::standard() {
    const auto site = platform::UserDefaults::standard().string(kSignUpSetting);
    return {KeychainService::shared(),
            FlagAssetManager::shared(),
            [] { LiveMatchService::shared().supervise(); },
            bundledLiveScoreKey().has_value(),
            kWorldCupLicensesResource,
            QString::fromStdString(site && !site->empty() ? *site : kDefaultSignUpSite)};
}

// Makes one entry for each name in the mapping, so two names with the same code give two entries.
// The map's order is by bytes, which would put accented and lower-case names after "Z"; the
// collator sorts them as a reader of the user's language expects.
std::vector<WorldCupConfigView::Team> WorldCupConfigView::sortedTeams(
    const std::map<std::string, std::string>& nameToISO) {
    std::vector<Team> teams;
    for (const auto& [name, iso] : nameToISO)
        teams.push_back({QString::fromStdString(name), QString::fromStdString(iso)});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that the collator holds equal, such as two that differ in case alone, keep the map's
    // order, so the list comes out the same each time.
    std::stable_sort(teams.begin(), teams.end(),
                     [&](const Team& a, const Team& b) { return collator.compare(a.name, b.name) < 0; });
    return teams;
}

// Matches anywhere in the name and ignores case: "LAND" finds "Switzerland". The search is taken
// as typed, so " land" with a leading blank does not.
bool WorldCupConfigView::nameMatches(const QString& name, const QString& search) {
    return search.isEmpty() || name.contains(search, Qt::CaseInsensitive);
}

WorldCupConfigView::WorldCupConfigView(ConfigurationBinding<WorldCupConfiguration> configuration,
                                       OnChange onChange, WorldCupConfigServices services, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      services_(std::move(services)),
      teams_(sortedTeams(services_.flags.mapping().nameToISO)) {
    // Asked off the main thread; the key box shows the answer when it comes.
    services_.keychain.perform<bool>(
        [](const KeychainService& keychain) { return keychain.exists(kLiveScoreKeyAccount); },
        [page = QPointer(this)](bool saved) {
            // The page may be closed before the answer comes; the guarded pointer is null then. An
            // answer equal to the present state needs no redraw.
            if (!page || page->hasSavedKey_ == saved) return;
            page->hasSavedKey_ = saved;
            // Until the key box is built there is nothing to refresh. The new value is not lost,
            // because the constructor ends with refreshKeyBox().
            if (page->keyField_) page->refreshKeyBox();
        });
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new WidgetSettingsHeader(
        QStringLiteral("sportscourt.fill"), *Color::systemColor("blue"), QStringLiteral("World Cup 2026"),
        QStringLiteral("Live scores, countdown, fixtures and results"), this));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    page->addWidget(divider);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(24);
    sections->addWidget(new WidgetSettingsSection(QStringLiteral("Favorite team"), buildTeamSection(), body));
    sections->addWidget(
        new WidgetSettingsSection(QStringLiteral("Compact display"), buildModeSection(), body));
    sections->addWidget(
        new WidgetSettingsSection(QStringLiteral("Live scores (optional)"), buildLiveSection(), body));
    sections->addWidget(new WidgetSettingsSection(QStringLiteral("Display"), buildDisplaySection(), body));
    sections->addWidget(
        new WidgetSettingsSection(QStringLiteral("About & licenses"), buildAboutSection(), body));
    // Takes up the spare height, so short content stays at the top instead of spreading out.
    sections->addStretch(1);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
    // These two come last because they touch widgets that the section builders above create.
    refreshTeams();
    refreshKeyBox();
}

// Changes one copy of the whole configuration and sets it back, so fields the change does not
// touch keep their present values. The copy is read afresh on each call, which keeps a change made
// elsewhere since the page was built.
void WorldCupConfigView::write(const std::function<void(WorldCupConfiguration&)>& change) {
    WorldCupConfiguration c = configuration_.get();
    change(c);
    configuration_.set(c);
    // Read again from the binding, so the listener gets what the binding now holds and not the
    // local copy.
    if (onChange_) onChange_(configuration_.get());
}

QWidget* WorldCupConfigView::buildTeamSection() {
    auto* box = new QWidget(this);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(
        wcPageText(QString::fromUtf8("Countdown and the compact cell focus on this team. Pick \u201CWhole "
                                     "tournament\u201D to follow every match."),
                   TextStyle::caption, box));
    // The row carries an empty code, while the configuration stores the same choice as no value at
    // all.
    auto* whole = new WCTeamRow({QStringLiteral("Whole tournament"), QString()}, services_.flags, box);
    connect(whole, &QAbstractButton::clicked, this, [this] { chooseTeam(std::nullopt); });
    wholeTournament_ = whole;
    stack->addWidget(whole);

    auto* searchPlate = new WCPagePlate(6, 0.1, box);
    auto* searchRow = new QHBoxLayout(searchPlate);
    searchRow->setContentsMargins(8, 8, 8, 8);
    searchRow->addWidget(new SettingsSymbolView("magnifyingglass", palette().color(QPalette::PlaceholderText),
                                                14, searchPlate));
    searchField_ = new QLineEdit(searchPlate);
    searchField_->setPlaceholderText(QStringLiteral("Search teams"));
    searchField_->setFrame(false);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The list is rebuilt at each change of the text. setSearch() takes this way too, so the field
    // and search_ stay the same.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        search_ = text;
        refreshTeams();
    });
    searchRow->addWidget(searchField_, 1);
    stack->addWidget(searchPlate);

    auto* listPlate = new WCPagePlate(8, 0.05, box);
    auto* listBox = new QVBoxLayout(listPlate);
    listBox->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(listPlate);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* rows = new QWidget(scroll);
    rows->setAutoFillBackground(false);
    teamRows_ = new QVBoxLayout(rows);
    teamRows_->setContentsMargins(4, 4, 4, 4);
    teamRows_->setSpacing(2);
    // Keeps a short list at the top of the box. refreshTeams() inserts its rows ahead of this
    // stretch, which therefore stays last.
    teamRows_->addStretch(1);
    scroll->setWidget(rows);
    listBox->addWidget(scroll);
    listPlate->setFixedHeight(170);
    stack->addWidget(listPlate);
    return box;
}

// Marks the chosen row and builds the list anew from the configuration and the search text. It has
// to follow a change of either, as the rows do not watch them.
void WorldCupConfigView::refreshTeams() {
    const auto selected = configuration_.get().favoriteTeamISO;
    // No favourite means the whole tournament. That row stands outside the list and the search
    // does not hide it.
    static_cast<WCTeamRow*>(wholeTournament_)->setSelected(!selected);
    // A deleted widget also leaves its layout. Only the stretch remains, so the new rows can be
    // counted from 0 again.
    for (auto& [iso, row] : shownRows_) delete row;
    shownRows_.clear();
    int at = 0;
    for (const Team& team : filteredTeams()) {
        auto* row = new WCTeamRow(team, services_.flags, teamRows_->parentWidget());
        // With no favourite no row is marked, and a favourite missing from the mapping or filtered
        // out marks none either.
        row->setSelected(selected && team.iso.toStdString() == *selected);
        const std::string iso = team.iso.toStdString();
        connect(row, &QAbstractButton::clicked, this, [this, iso] { chooseTeam(iso); });
        teamRows_->insertWidget(at++, row);
        shownRows_.emplace_back(team.iso, row);
    }
}

// teams_ is sorted once in the constructor and filtering keeps its order, so the result needs no
// sorting.
std::vector<WorldCupConfigView::Team> WorldCupConfigView::filteredTeams() const {
    if (search_.isEmpty()) return teams_;
    std::vector<Team> found;
    for (const Team& team : teams_)
        if (nameMatches(team.name, search_)) found.push_back(team);
    return found;
}

// Goes through the field, whose change signal sets search_ and rebuilds the list. Setting the text
// it already has does nothing.
void WorldCupConfigView::setSearch(const QString& text) {
    searchField_->setText(text);
}

// No value chooses the whole tournament. The write comes first because refreshTeams() reads the
// choice back from the configuration.
void WorldCupConfigView::chooseTeam(const std::optional<std::string>& iso) {
    write([&](WorldCupConfiguration& c) { c.favoriteTeamISO = iso; });
    refreshTeams();
}

// Gives the codes from top to bottom, without the row for the whole tournament.
std::vector<QString> WorldCupConfigView::shownTeamRows() const {
    std::vector<QString> rows;
    for (const auto& [iso, row] : shownRows_) rows.push_back(iso);
    return rows;
}

// Tells three cases apart: an empty text for the whole tournament, a code for a marked team, and
// nothing when the favourite is not among the rows shown. With "br" chosen and a search that hides
// its row, the result is nothing, though the configuration still holds "br".
std::optional<QString> WorldCupConfigView::selectedTeamRow() const {
    if (static_cast<WCTeamRow*>(wholeTournament_)->isSelected()) return QString();
    for (const auto& [iso, row] : shownRows_)
        if (static_cast<WCTeamRow*>(row)->isSelected()) return iso;
    return std::nullopt;
}

QWidget* WorldCupConfigView::buildModeSection() {
    auto* box = new QWidget(this);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    const WCCompactMode current = configuration_.get().compactMode;
    // Makes one card for each case of the enum, so a new case with its title and summary appears
    // here by itself.
    for (const auto& [mode, raw] : EnumTraits<WCCompactMode>::cases) {
        auto* card = new OptionCard(
            {QString::fromUtf8(title(mode).data(), qsizetype(title(mode).size())),
             QString::fromUtf8(summary(mode).data(), qsizetype(summary(mode).size())), QString()},
            mode == current, [this, mode = mode] { chooseMode(mode); }, box);
        modeRows_.emplace_back(mode, card);
        stack->addWidget(card);
    }
    return box;
}

// Gives null for a mode without a card. The cards belong to the page, so callers must not delete
// the result.
OptionCard* WorldCupConfigView::modeRow(WCCompactMode mode) const {
    for (const auto& [m, card] : modeRows_)
        if (m == mode) return card;
    return nullptr;
}

void WorldCupConfigView::chooseMode(WCCompactMode mode) {
    write([&](WorldCupConfiguration& c) { c.compactMode = mode; });
    // Sets each card, not just the chosen one, because the previously chosen card has to be
    // cleared as well.
    for (const auto& [m, card] : modeRows_) card->setSelected(m == mode);
}

QWidget* WorldCupConfigView::buildLiveSection() {
    auto* box = new QWidget(this);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    auto* intro = wcPageText(
        QStringLiteral("Schedule, countdown, fixtures and results work with no setup. Add a free "
                       "API-Football key to also see <b>live scores and the match minute</b> while "
                       "games are being played \u2014 with goal-celebration confetti."),
        TextStyle::caption, box);
    // Makes sure the bold tags in the text are read as formatting and not shown as characters.
    intro->setTextFormat(Qt::RichText);
    stack->addWidget(intro);

    auto* toggleRow = new QHBoxLayout;
    liveToggle_ = new QCheckBox(box);
    liveToggle_->setChecked(configuration_.get().liveUpdatesEnabled);
    liveToggle_->setAccessibleName(QStringLiteral("Show live in-play scores"));
    // Connected after the first setChecked(), so building the page does not write the
    // configuration back or call the listener.
    connect(liveToggle_, &QCheckBox::toggled, this, [this](bool on) { setLiveUpdates(on); });
    auto* toggleTexts = new QVBoxLayout;
    toggleTexts->setSpacing(2);
    toggleTexts->addWidget(
        wcPageText(QStringLiteral("Show live in-play scores"), TextStyle::body, box, false));
    liveDetail_ = wcPageText(liveToggleDetail(), TextStyle::caption, box);
    toggleTexts->addWidget(liveDetail_);
    toggleRow->addWidget(liveToggle_, 0, Qt::AlignTop);
    toggleRow->addLayout(toggleTexts, 1);
    stack->addLayout(toggleRow);

    keyBox_ = new WCPagePlate(8, 0.06, box);
    auto* key = new QVBoxLayout(keyBox_);
    key->setContentsMargins(10, 10, 10, 10);
    key->setSpacing(8);
    builtInNotice_ =
        styledLabel(QString::fromUtf8("Live scores use a built-in key \u2014 no setup needed."),
                    TextStyle::caption, QFont::Normal, paintColor(*Color::systemColor("green")), keyBox_);
    key->addWidget(builtInNotice_);
    howTo_ = new QWidget(keyBox_);
    auto* steps = new QVBoxLayout(howTo_);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(3);
    steps->addWidget(wcPageText(QStringLiteral("How to enable live scores"), TextStyle::caption, howTo_,
                                false, QFont::DemiBold));
    steps->addWidget(wcPageText(QStringLiteral("1.  Create a free account at ") + services_.signUpSite,
                                TextStyle::caption2, howTo_));
    steps->addWidget(
        wcPageText(QStringLiteral("2.  Copy your API key from the dashboard"), TextStyle::caption2, howTo_));
    steps->addWidget(
        wcPageText(QStringLiteral("3.  Paste it below and press Save"), TextStyle::caption2, howTo_));
    key->addWidget(howTo_);
    // Left empty here; refreshKeyBox() supplies the title, the placeholder and the status text.
    keyTitle_ = wcPageText(QString(), TextStyle::subheadline, keyBox_, false, QFont::Medium);
    key->addWidget(keyTitle_);
    auto* fieldRow = new QHBoxLayout;
    keyField_ = new QLineEdit(keyBox_);
    keyField_->setEchoMode(QLineEdit::Password);
    // Typing has to enable or disable Save. refreshKeyBox() also uses the buttons and the status
    // line made below, so the field's text must not be changed before they exist.
    connect(keyField_, &QLineEdit::textChanged, this, [this] { refreshKeyBox(); });
    fieldRow->addWidget(keyField_, 1);
    save_ = new QPushButton(QStringLiteral("Save"), keyBox_);
    connect(save_, &QPushButton::clicked, this, &WorldCupConfigView::saveKey);
    fieldRow->addWidget(save_);
    remove_ = new QPushButton(QStringLiteral("Remove"), keyBox_);
    connect(remove_, &QPushButton::clicked, this, &WorldCupConfigView::removeKey);
    fieldRow->addWidget(remove_);
    key->addLayout(fieldRow);
    keyStatusLabel_ = wcPageText(QString(), TextStyle::caption, keyBox_);
    key->addWidget(keyStatusLabel_);
    key->addWidget(
        wcPageText(QString::fromUtf8("The free tier allows 100 requests/day; the widget only polls while a "
                                     "match is live, so a normal match day stays well within it. Live data "
                                     "is feed-only \u2014 no FIFA marks or third-party crests are shown."),
                   TextStyle::caption2, keyBox_));
    stack->addWidget(keyBox_);
    return box;
}

QString WorldCupConfigView::liveToggleDetail() const {
    return services_.hasBundledKey
               ? QStringLiteral("Updates only while a match is live.")
               : QStringLiteral("Requires a free key (below). Updates only while a match is live.");
}

// Picks one of three states: no notice once the user has saved a key, "builtIn" when only the
// bundled key is there, and "howTo" when there is neither. A saved key wins over the bundled one.
// refreshKeyBox() compares these words to decide which block to show.
QString WorldCupConfigView::notice() const {
    if (hasSavedKey_) return {};
    return services_.hasBundledKey ? QStringLiteral("builtIn") : QStringLiteral("howTo");
}

QString WorldCupConfigView::keyTitle() const {
    return hasSavedKey_ ? QStringLiteral("Your API-Football key") : QStringLiteral("API-Football key");
}

// The saved key itself is never put back into the field. A fixed row of dots stands for it, so its
// length does not show either.
QString WorldCupConfigView::keyPlaceholder() const {
    return hasSavedKey_ ? QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022\u2022 (saved)")
                        : QStringLiteral("Paste API-Football key");
}

QString WorldCupConfigView::keyInput() const {
    return keyField_->text();
}

// Trims a copy and leaves the field as typed. Two blanks leave nothing and keep Save disabled; " a
// " leaves "a" and enables it.
bool WorldCupConfigView::saveEnabled() const {
    // Blanks only: a field of line breaks enables Save, which then stores nothing.
    QString text = keyField_->text();
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) text.chop(1);
    return !text.isEmpty();
}

bool WorldCupConfigView::removeShown() const {
    return hasSavedKey_;
}

// Asks the configuration and not the check box, so a change must be written before the box is
// refreshed.
bool WorldCupConfigView::keyBoxShown() const {
    return configuration_.get().liveUpdatesEnabled;
}

// Derives the look of the whole key box from the saved-key flag, the configuration, the last
// status and the typed text. Callers change that state first and then call this, instead of
// setting single widgets. Calling it again without a change gives the same result.
void WorldCupConfigView::refreshKeyBox() {
    keyBox_->setVisible(keyBoxShown());
    builtInNotice_->setVisible(notice() == "builtIn");
    howTo_->setVisible(notice() == "howTo");
    keyTitle_->setText(keyTitle());
    keyField_->setPlaceholderText(keyPlaceholder());
    save_->setEnabled(saveEnabled());
    remove_->setVisible(removeShown());
    // The line is hidden until there is a first result, so it takes up no empty space.
    keyStatusLabel_->setVisible(keyStatus_.has_value());
    keyStatusLabel_->setText(keyStatus_.value_or(QString()));
    QPalette palette = keyStatusLabel_->palette();
    palette.setColor(QPalette::WindowText, hasSavedKey_ ? paintColor(*Color::systemColor("green"))
                                                        : this->palette().color(QPalette::PlaceholderText));
    keyStatusLabel_->setPalette(palette);
}

void WorldCupConfigView::setKeyInput(const QString& text) {
    keyField_->setText(text);
}

// Checks the typed key, then stores it in a background job. Nothing on the page changes until
// keyStored() gets the result; the field keeps its text until then.
void WorldCupConfigView::saveKey() {
    // The trimmed text is what gets checked and stored, so blanks or line breaks picked up while
    // copying do not become part of the key.
    const QString key = keyField_->text().trimmed();
    if (key.isEmpty()) return;
    // A key refused here never reaches the keyring. The typed text stays in the field to be
    // corrected, and a key saved earlier stays in force.
    if (const auto problem = pastedKeyProblem(key)) {
        keyStatus_ = QStringLiteral("Could not save key: ") + *problem;
        refreshKeyBox();
        return;
    }
    services_.keychain.perform<std::optional<QString>>(
        [key = key.toStdString()](const KeychainService& keychain) -> std::optional<QString> {
            try {
                keychain.save(key, kLiveScoreKeyAccount);
            } catch (const KeychainError& error) {
                return QString::fromUtf8(error.what());
            }
            return std::nullopt;
        },
        [page = QPointer(this)](const std::optional<QString>& failure) {
            // The page may have been closed in the meantime. The key is stored all the same, and
            // only the report is dropped.
            if (page) page->keyStored(true, failure);
        });
}

// Works like saveKey() with a background job and a guarded page. The button for it is shown only
// while a key is saved.
void WorldCupConfigView::removeKey() {
    services_.keychain.perform<std::optional<QString>>(
        [](const KeychainService& keychain) -> std::optional<QString> {
            try {
                keychain.delete_(kLiveScoreKeyAccount);
            } catch (const KeychainError& error) {
                return QString::fromUtf8(error.what());
            }
            return std::nullopt;
        },
        [page = QPointer(this)](const std::optional<QString>& failure) {
            if (page) page->keyStored(false, failure);
        });
}

// Takes the result of both jobs: saved tells which one ran, and failure is empty on success. After
// a failure hasSavedKey_ and the typed text stay as they were, and the live service is not called.
void WorldCupConfigView::keyStored(bool saved, const std::optional<QString>& failure) {
    if (failure) {
        // A key that could not be removed is still there and still polled with: say so.
        keyStatus_ =
            (saved ? QStringLiteral("Could not save key: ") : QStringLiteral("Could not remove key: ")) +
            *failure;
        refreshKeyBox();
        return;
    }
    // Set before the field is cleared, because clearing it fires the change signal, which already
    // refreshes the box. The second refresh below is still needed for the new status, and for a
    // removal, which does not clear the field.
    hasSavedKey_ = saved;
    if (saved) keyField_->clear();
    keyStatus_ = saved ? QStringLiteral("Key saved to the keyring.") : QStringLiteral("Key removed.");
    refreshKeyBox();
    // Comes after a successful save or removal, so the live service looks at the keyring as it is
    // now. The function may be empty, in which case nothing is notified.
    if (services_.superviseLive) services_.superviseLive();
}

// Serves both the user's click and a call from code. When the box does not show the wanted state
// yet, setting it fires toggled, which calls this again; that second call finds the box in
// agreement and writes. A call with true on an unchecked box thus writes once, not twice.
void WorldCupConfigView::setLiveUpdates(bool on) {
    if (liveToggle_->isChecked() != on) {
        liveToggle_->setChecked(on);
        return;
    }
    write([&](WorldCupConfiguration& c) { c.liveUpdatesEnabled = on; });
    // The write above must come first, since the key box shows or hides itself by the stored
    // value.
    refreshKeyBox();
}

QWidget* WorldCupConfigView::buildDisplaySection() {
    auto* box = new QWidget(this);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    celebrate_ = new QCheckBox(QStringLiteral("Celebrate goals with confetti"), box);
    // The stored values are put in before the signals are connected, so opening the page triggers
    // no write.
    celebrate_->setChecked(configuration_.get().celebrateGoals);
    connect(celebrate_, &QCheckBox::toggled, this, [this](bool on) { setCelebrateGoals(on); });
    twentyFour_ = new QCheckBox(QStringLiteral("Use 24-hour kickoff times"), box);
    twentyFour_->setChecked(configuration_.get().twentyFourHourClock);
    connect(twentyFour_, &QCheckBox::toggled, this, [this](bool on) { setTwentyFourHour(on); });
    stack->addWidget(celebrate_);
    stack->addWidget(twentyFour_);
    return box;
}

// Takes the same detour through the check box as setLiveUpdates(), so one change gives one write.
// Nothing else on the page depends on this value, so no refresh follows.
void WorldCupConfigView::setCelebrateGoals(bool on) {
    if (celebrate_->isChecked() != on) {
        celebrate_->setChecked(on);
        return;
    }
    write([&](WorldCupConfiguration& c) { c.celebrateGoals = on; });
}

// Works through the check box as well: the early return leaves the write to the call that toggled
// makes.
void WorldCupConfigView::setTwentyFourHour(bool on) {
    if (twentyFour_->isChecked() != on) {
        twentyFour_->setChecked(on);
        return;
    }
    write([&](WorldCupConfiguration& c) { c.twentyFourHourClock = on; });
}

QWidget* WorldCupConfigView::buildAboutSection() {
    auto* box = new QWidget(this);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(
        wcPageText(QStringLiteral("Schedule & results: openfootball (CC0). Live scores: API-Football (free "
                                  "tier). Flags: circle-flags / flag-icons (MIT). Icons: Tabler (MIT). No "
                                  "FIFA-trademarked assets are used."),
                   TextStyle::caption, box));
    auto* view = new QPushButton(QStringLiteral("View full licenses"), box);
    connect(view, &QPushButton::clicked, this, &WorldCupConfigView::showLicenses);
    stack->addWidget(view, 0, Qt::AlignLeft);
    return box;
}

// Opens the licences over the page. While a sheet exists it is used again, so repeated calls do
// not stack up several.
void WorldCupConfigView::showLicenses() {
    if (!sheet_) {
        sheet_ = new LicensesSheet(services_.licensesResource, this);
        // finished comes for Done and for Escape alike, so both ways of closing end here.
        connect(sheet_, &QDialog::finished, this, [this] {
            // The sheet is still sending this signal, so it may not be deleted on the spot.
            // Clearing the pointer at once lets the next call make a new sheet.
            sheet_->deleteLater();
            sheet_ = nullptr;
        });
    }
    // open() returns at once and does not wait for the sheet to close, which is why the cleanup
    // hangs on the signal.
    sheet_->open();
}

// Gives the configuration as one line of text. With no favourite and just live updates on, it
// starts with "WorldCupConfiguration(team: whole tournament" and ends with "live: on, confetti:
// off, 24h: off)". The brackets around each choice are needed, because + binds more tightly than
// ?:.
std::string describe(const WorldCupConfiguration& c) {
    return "WorldCupConfiguration(team: " + c.favoriteTeamISO.value_or("whole tournament") +
           ", mode: " + std::string(toRaw(c.compactMode)) +
           ", live: " + (c.liveUpdatesEnabled ? "on" : "off") +
           ", confetti: " + (c.celebrateGoals ? "on" : "off") +
           ", 24h: " + (c.twentyFourHourClock ? "on" : "off") + ")";
}

// Ties the configuration type and the widget's identifier to this page. The function at the end
// makes a new page on each call, with the binding and listener it is given and the program's
// standard services.
WidgetConfigFamily worldCupConfigFamily() {
    return configFamily<WorldCupConfiguration>("World Cup", {kWorldCupWidgetIdentifier},
                                               "Saving World Cup configuration: ", LiveChangeKind::forwarding,
                                               [](const WidgetConfigPage<WorldCupConfiguration>& page) {
                                                   return new WorldCupConfigView(
                                                       page.configuration, page.onChange,
                                                       WorldCupConfigServices::standard());
                                               });
}

}  // namespace wharfside
