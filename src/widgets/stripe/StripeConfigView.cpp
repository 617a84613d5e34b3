/*
 * Builds the settings page of the revenue widget and keeps it in step with the stored
 * configuration, the API key's state, the cache on disk and the running data source. The
 * constructor builds the cards once, with empty labels, and refresh() then fills them from the
 * current state, so it needs the page's controls to exist. A user's choice goes through a setter,
 * which writes the configuration with edit(), tells the owner through notifyChange() and calls
 * refresh(); changes of period or custom dates also schedule a reload of the data source. Showing
 * the page starts the key check, the cache reading and the cache observer, and hiding it ends the
 * observer. Callbacks that may outlive the page hold self_, a shared pointer to the page's address
 * that the destructor sets to null.
 */
#include "widgets/stripe/StripeConfigView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "controls/RelativeDateText.h"
#include "controls/TextStyle.h"
#include "dock/views/PaintColor.h"
#include "model/AppSettings.h"
#include "platform/Clock.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RawEnum.h"
#include "platform/Scheduler.h"
#include "widgets/core/KeychainService.h"
#include "widgets/core/TextIconSettingsSections.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/stripe/StripeCacheService.h"
#include "widgets/stripe/StripeDataSource.h"
#include "widgets/stripe/StripeWidget.h"

namespace wharfside {

namespace {

// The position in these tables is the index of the entry in its combo box, both when the box is
// filled and when a choice comes back. For example, choosing index 2 of the period box gives
// kPageRanges[2], which is monthToDate. Reordering a table therefore reorders the page without
// touching the stored values.
constexpr StripeVolumeType kPageVolumes[] = {StripeVolumeType::gross, StripeVolumeType::net};
constexpr StripeDateRange kPageRanges[] = {
    StripeDateRange::today,      StripeDateRange::weekToDate, StripeDateRange::monthToDate,
    StripeDateRange::yearToDate, StripeDateRange::oneMonth,   StripeDateRange::threeMonths,
    StripeDateRange::sixMonths,  StripeDateRange::oneYear,    StripeDateRange::custom};
// makeClickActionGroup() pairs these by position with its own lists of titles and details and
// loops over exactly three, so an added or moved action has to be changed in all of these places.
constexpr StripeClickAction kPageClickActions[] = {
    StripeClickAction::openSettings, StripeClickAction::openDashboard, StripeClickAction::noAction};

template <class E>
QString rawText(E value) {
    // The size is passed along because a string_view need not end in a null character.
    const std::string_view raw = toRaw(value);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

// A name the palette does not know gives black instead of failing.
QColor namedColour(const char* name) {
    return paintColor(Color::systemColor(name).value_or(Color::black()));
}

// Rounds down to whole milliseconds before converting, because a plain cast rounds towards zero.
// For a time before 1970 that matters: -0.0005 s is -0.5 ms, which floor makes -1, still the
// earlier day in UTC, while a cast would make it 0 and move it past midnight.
QDate localDay(Date date) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(date.unixSeconds() * 1000)), Qt::UTC)
        .toLocalTime()
        .date();
}

// The picked day at the time of day the selection had, so a pick changes only the day.
Date onDay(Date selection, QDate day) {
    // The conversion to local time has to come before the day is replaced, as the picked day is a
    // local one. A selection of 10 March 14:30 local with 15 March picked gives 15 March 14:30
    // local, whatever the UTC day is.
    QDateTime local =
        QDateTime::fromMSecsSinceEpoch(qint64(std::floor(selection.unixSeconds() * 1000)), Qt::UTC)
            .toLocalTime();
    local.setDate(day);
    // The result has millisecond precision; a finer fraction in the old selection was dropped by
    // the floor above.
    return Date::fromUnixSeconds(double(local.toMSecsSinceEpoch()) / 1000.0);
}

// A box on the accent colour at 8 % opacity, rounded by 8, inset by 12.
class AccentBox final : public QWidget {
  public:
    explicit AccentBox(QWidget* parent) : QWidget(parent) {}

  protected:
    // The colour is taken from the widget's palette at each paint, so a changed palette shows at
    // the next repaint without any stored brush to update.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ControlPalette{palette()}.accent(0.08));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

QLabel* accentLabel(const QString& text, QWidget* parent) {
    return styledLabel(text, TextStyle::subheadline, QFont::Normal,
                       ControlPalette{parent->palette()}.accent(), parent);
}

// A symbol, its label in the secondary colour, and the value at the trailing edge.
QHBoxLayout* statRow(const char* symbol, const char* colour, const QString& label, QLabel* value,
                     QWidget* parent) {
    // The row has no parent yet; the caller hands it to a layout with addLayout(), which takes it
    // over. The value label belongs to the widget it was created on, and the page keeps its own
    // pointer to it for later updates.
    auto* row = new QHBoxLayout;
    row->addWidget(new SettingsSymbolView(symbol, namedColour(colour), 14, parent), 0, Qt::AlignVCenter);
    row->addWidget(styledLabel(label, TextStyle::body, QFont::Normal,
                               ControlPalette{parent->palette()}.secondary(), parent));
    row->addStretch(1);
    row->addWidget(value);
    return row;
}

}  // namespace

// Wires the page to the program's shared services. The constructor takes the same struct as a
// parameter, so other settings, clocks, folders and callbacks can be put in its place without
// changing the page.
StripeConfigServices StripeConfigServices::standard() {
    return {AppSettings::shared(),
            platform::NotificationCenter::shared(),
            platform::Scheduler::main(),
            platform::Clock::system(),
            platform::Paths::applicationSupport(),
            [](const Uuid& widget, const StripeConfiguration& configuration) -> StripeDataSource& {
                return StripeWidget::sharedDataSource(widget, configuration);
            },
            StripeWidgetEnvironment::shared().openIntegrationSettings,
            StripeWidgetEnvironment::shared().dashboardHost,
            [](std::function<void()> done) {
                // KeychainService::shared() reports a missing keyring with a logic_error. In that
                // case done() runs at once, inside the call, so the page still clears its
                // unlocking_ flag and reads the key's state again.
                const KeychainService* keychain = nullptr;
                try {
                    keychain = &KeychainService::shared();
                } catch (const std::logic_error&) {
                    // No keyring in this program.
                    done();
                    return;
                }
                // The keyring's prompt waits for the user: on the keyring's thread, and the reads of
                // the key asked meanwhile come after it.
                keychain->perform<bool>(
                    [](const KeychainService& service) {
                        // The result of unlocking is not passed on: done() runs after a refusal as
                        // well as after a success, and the page learns which it was by reading the
                        // key's state again.
                        return service.unlock(AppSettings::kStripeKeychainAccount);
                    },
                    [done = std::move(done)](bool) { done(); });
            }};
}

// The order matters here: the cards are made first, the settings signal is connected next, and
// refresh() comes last because it writes to the widgets that the make functions create.
StripeConfigView::StripeConfigView(ConfigurationBinding<StripeConfiguration> configuration, Uuid widgetId,
                                   OnChange onChange, StripeConfigServices services, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      widgetId_(widgetId),
      onChange_(std::move(onChange)),
      s_(std::move(services)),
      self_(std::make_shared<StripeConfigView*>(this)) {
    preview_ = new TextIconPreview;
    header_ = new WidgetSettingsHeader("creditcard.fill", configuration_.get().iconColor,
                                       tr("Stripe Configuration"), tr("Connect your Stripe account"),
                                       preview_, this);
    // The cards are parented to the widget that carries the column, not to the page itself, so
    // they sit inside the content that the column lays out.
    QVBoxLayout* column = widgetSettingsPageColumn(*this, header_, 20);
    QWidget* content = column->parentWidget();
    column->addWidget(new WidgetSettingsCard(makeConnectionCard(content), content));
    column->addWidget(makeDataSection(content));
    column->addWidget(new WidgetSettingsCard(makeCacheCard(content), content));
    // The sections edit the same configuration as the rest of the page. Their binding reads
    // through the original getter, but its setter also calls refresh(), so an edit of text, icon
    // or font shows in the header and preview at once. Telling the owner is separate and goes
    // through the notifyChange() callback.
    sections_ = new TextIconSettingsSections(
        textIconSectionsBinding(
            ConfigurationBinding<StripeConfiguration>{configuration_.get,
                                                      [this](const StripeConfiguration& value) {
                                                          configuration_.set(value);
                                                          refresh();
                                                      }},
            [this] { notifyChange(); }),
        kStripeRefreshIntervals, makeClickActionGroup(), content);
    column->addWidget(sections_->displaySection());
    column->addWidget(sections_->fontSection());
    column->addWidget(sections_->additionalSection());
    column->addStretch(1);

    // syncAPIKeyState() returns early when the configuration already agrees about the key, so
    // refresh() is called here as well; otherwise a change that only affects the date or the
    // keyring's state would not reach the card. Passing this as context ends the connection with
    // the page.
    connect(&s_.settings, &AppSettings::didChange, this, [this](AppSettings::Setting setting) {
        if (setting == AppSettings::Setting::hasStripeAPIKey) syncAPIKeyState();
        if (setting == AppSettings::Setting::hasStripeAPIKey ||
            setting == AppSettings::Setting::stripeAPIKeyLastUpdated)
            refresh();
    });
    refresh();
}

// The scheduler, the keyring and the notification centre may still hold callbacks. Each has its
// own copy of self_, finds null from here on and returns without touching the page.
StripeConfigView::~StripeConfigView() {
    *self_ = nullptr;
    removeCacheObserver();
}

// The labels and the button start without text, since refresh() chooses their wording from the
// key's state.
QWidget* StripeConfigView::makeConnectionCard(QWidget* parent) {
    const ControlPalette colours{palette()};
    auto* card = new QWidget(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    connectionSymbol_ = new SettingsSymbolView("xmark.shield.fill", colours.secondary(), 20, card);
    row->addWidget(connectionSymbol_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    connectionTitle_ = styledLabel({}, TextStyle::headline, QFont::Normal, colours.primary(), card);
    connectionDetail_ = styledLabel({}, TextStyle::subheadline, QFont::Normal, colours.secondary(), card);
    texts->addWidget(connectionTitle_);
    texts->addWidget(connectionDetail_);
    row->addLayout(texts, 1);
    connectionButton_ = new QPushButton(settingsSymbolIcon("gearshape", this), {}, card);
    connectionButton_->setObjectName("stripe.integration");
    // One button serves as Manage, Unlock and Configure. What it does is decided from the
    // keyring's state at the moment of the click, not from the text it shows, which may date from
    // an earlier refresh().
    connect(connectionButton_, &QPushButton::clicked, this, [this] {
        // Behind a locked keyring the key wants opening, not replacing.
        if (s_.settings.stripeAPIKeyPresence() == platform::KeychainPresence::locked)
            unlockKeyring();
        else
            openIntegrationSettings();
    });
    row->addWidget(connectionButton_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    keyUpdated_ = styledLabel({}, TextStyle::caption, QFont::Normal, colours.secondary(), card);
    column->addWidget(keyUpdated_);
    return card;
}

// Creates the progress box, the refreshing box and the custom dates together and leaves them in
// the layout; showLoadState() and refresh() only switch their visibility, so nothing is built or
// destroyed while a fetch runs.
QWidget* StripeConfigView::makeDataSection(QWidget* parent) {
    const ControlPalette colours{palette()};
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    volume_ = new QComboBox(content);
    volume_->setObjectName("stripe.volume");
    volume_->setFixedWidth(150);
    for (const auto volume : kPageVolumes) volume_->addItem(rawText(volume));
    // activated is sent only for a choice by the user. refresh() sets the current index from code,
    // and with currentIndexChanged that would come back here as if the user had picked it.
    connect(volume_, &QComboBox::activated, this, [this](int index) { setVolumeType(kPageVolumes[index]); });
    pickers->addWidget(volume_);
    period_ = new QComboBox(content);
    period_->setObjectName("stripe.period");
    for (const auto range : kPageRanges) period_->addItem(rawText(range));
    connect(period_, &QComboBox::activated, this, [this](int index) { setDateRange(kPageRanges[index]); });
    pickers->addWidget(period_);
    pickers->addStretch(1);
    refresh_ = new QPushButton(settingsSymbolIcon("arrow.clockwise", this), tr("Refresh Now"), content);
    refresh_->setObjectName("stripe.refreshNow");
    connect(refresh_, &QPushButton::clicked, this, [this] { refreshNow(); });
    pickers->addWidget(refresh_);
    column->addLayout(pickers);
    help_ = styledLabel({}, TextStyle::caption, QFont::Normal, colours.secondary(), content);
    column->addWidget(help_);

    progressBox_ = new AccentBox(content);
    auto* progressColumn = new QVBoxLayout(progressBox_);
    progressColumn->setContentsMargins(12, 12, 12, 12);
    progressColumn->setSpacing(8);
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 8, 0, 8);
    statusRow->setSpacing(8);
    auto* spinner = new QProgressBar(progressBox_);
    // A range of 0 to 0 makes Qt show a busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(16, 16);
    statusRow->addWidget(spinner);
    progressStatus_ = accentLabel({}, progressBox_);
    statusRow->addWidget(progressStatus_, 1);
    progressColumn->addLayout(statusRow);
    progressBar_ = new QProgressBar(progressBox_);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(8);
    progressColumn->addWidget(progressBar_);
    gapLabel_ = styledLabel({}, TextStyle::caption, QFont::Normal, colours.secondary(), progressBox_);
    progressColumn->addWidget(gapLabel_);
    column->addWidget(progressBox_);

    refreshingBox_ = new AccentBox(content);
    auto* refreshingRow = new QHBoxLayout(refreshingBox_);
    refreshingRow->setContentsMargins(12, 12, 12, 12);
    refreshingRow->setSpacing(8);
    auto* refreshingSpinner = new QProgressBar(refreshingBox_);
    refreshingSpinner->setRange(0, 0);
    refreshingSpinner->setTextVisible(false);
    refreshingSpinner->setFixedSize(16, 16);
    refreshingRow->addWidget(refreshingSpinner);
    refreshingLabel_ = accentLabel({}, refreshingBox_);
    refreshingRow->addWidget(refreshingLabel_, 1);
    column->addWidget(refreshingBox_);

    customDates_ = new QWidget(content);
    auto* dates = new QVBoxLayout(customDates_);
    dates->setContentsMargins(0, 8, 0, 0);
    dates->setSpacing(8);
    // The picker is taken by reference to the member pointer, so the lambda both creates the
    // editor and stores it in startPicker_ or endPicker_. The connections below rely on both calls
    // having been made.
    const auto datePicker = [&](const QString& title, QDateEdit*& picker) {
        auto* row = new QHBoxLayout;
        row->addWidget(styledLabel(title, TextStyle::body, QFont::Normal, colours.secondary(), customDates_));
        row->addStretch(1);
        picker = new QDateEdit(customDates_);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        // The days a stored date is read within.
        picker->setDateRange(QDate(1901, 1, 1), QDate(2199, 12, 31));
        row->addWidget(picker);
        dates->addLayout(row);
    };
    datePicker(tr("Start Date"), startPicker_);
    datePicker(tr("End Date"), endPicker_);
    // userDateChanged is also sent when code sets the date, so refresh() has to block the pickers'
    // signals. The time of day comes from the stored date, or from the clock while none is stored.
    connect(startPicker_, &QDateEdit::userDateChanged, this,
            [this](QDate day) { setCustomStartDate(onDay(customStartSelection(), day)); });
    connect(endPicker_, &QDateEdit::userDateChanged, this,
            [this](QDate day) { setCustomEndDate(onDay(customEndSelection(), day)); });
    column->addWidget(customDates_);
    lastFetch_ = styledLabel({}, TextStyle::caption2, QFont::Normal, colours.secondary(), content);
    column->addWidget(lastFetch_);
    return new WidgetSettingsSection("Data", content, parent);
}

// Holds two alternatives under one disclosure: the statistics and a "No cache data" line.
// refresh() shows one of the two, while the disclosure only opens and closes their common parent,
// so the two kinds of visibility do not disturb each other.
QWidget* StripeConfigView::makeCacheCard(QWidget* parent) {
    const ControlPalette colours{palette()};
    auto* card = new QWidget(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    cacheDisclosure_ = new QToolButton(card);
    cacheDisclosure_->setObjectName("stripe.cacheDisclosure");
    cacheDisclosure_->setText(tr("Cache Statistics"));
    cacheDisclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cacheDisclosure_->setArrowType(Qt::RightArrow);
    cacheDisclosure_->setCheckable(true);
    cacheDisclosure_->setAutoRaise(true);
    column->addWidget(cacheDisclosure_);
    cacheContent_ = new QWidget(card);
    auto* disclosed = new QVBoxLayout(cacheContent_);
    disclosed->setContentsMargins(0, 8, 0, 0);
    disclosed->setSpacing(12);
    cacheStatsBox_ = new QWidget(cacheContent_);
    auto* stats = new QVBoxLayout(cacheStatsBox_);
    stats->setContentsMargins(0, 0, 0, 0);
    stats->setSpacing(8);
    cachedSessions_ = styledLabel({}, TextStyle::body, QFont::Medium, colours.primary(), cacheStatsBox_);
    cacheRange_ = styledLabel({}, TextStyle::caption, QFont::Normal, colours.primary(), cacheStatsBox_);
    cacheUpdated_ = styledLabel({}, TextStyle::caption, QFont::Normal, colours.primary(), cacheStatsBox_);
    stats->addLayout(
        statRow("doc.text.fill", "blue", tr("Cached Sessions:"), cachedSessions_, cacheStatsBox_));
    stats->addLayout(
        statRow("calendar.circle.fill", "green", tr("Date Range:"), cacheRange_, cacheStatsBox_));
    stats->addLayout(statRow("clock.fill", "orange", tr("Last Updated:"), cacheUpdated_, cacheStatsBox_));
    stats->addWidget(makeSettingsDivider(cacheStatsBox_));
    clearCache_ = new QPushButton(settingsSymbolIcon("trash", this), tr("Clear Cache"), cacheStatsBox_);
    clearCache_->setObjectName("stripe.clearCache");
    // The palette is copied, changed in one colour role and set back, which leaves the button's
    // other colours as they were.
    QPalette orange = clearCache_->palette();
    orange.setColor(QPalette::ButtonText, namedColour("orange"));
    clearCache_->setPalette(orange);
    connect(clearCache_, &QPushButton::clicked, this, [this] { clearCache(); });
    stats->addWidget(clearCache_, 0, Qt::AlignLeft);
    disclosed->addWidget(cacheStatsBox_);
    noCacheBox_ = new QWidget(cacheContent_);
    auto* none = new QHBoxLayout(noCacheBox_);
    none->setContentsMargins(0, 0, 0, 0);
    none->addWidget(new SettingsSymbolView("doc.badge.ellipsis", colours.secondary(), 14, noCacheBox_));
    none->addWidget(styledLabel(tr("No cache data"), TextStyle::caption, QFont::Normal, colours.secondary(),
                                noCacheBox_));
    none->addStretch(1);
    disclosed->addWidget(noCacheBox_);
    column->addWidget(cacheContent_);
    // Hidden explicitly to match the unchecked button and its right arrow. Without this the
    // content would appear along with the page, as toggled is not sent until the first click.
    cacheContent_->setVisible(false);
    connect(cacheDisclosure_, &QToolButton::toggled, this, [this](bool open) {
        cacheDisclosure_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        cacheContent_->setVisible(open);
    });
    return card;
}

// The group is created without a parent and handed to TextIconSettingsSections by the constructor.
QWidget* StripeConfigView::makeClickActionGroup() {
    const ControlPalette colours{palette()};
    auto* group = new QWidget;
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        styledLabel(tr("Click Action"), TextStyle::body, QFont::Normal, colours.secondary(), group));
    // The button ids are the positions in kPageClickActions. idClicked turns an id back into an
    // action, and refresh() finds the radio button to check by the same number.
    clickActions_ = new QButtonGroup(group);
    const QString host = QString::fromStdString(s_.dashboardHost);
    const QString details[] = {"Show this widget's configuration window",
                               "Launch " + host + " in your browser", "Ignore clicks on the widget"};
    const QString titles[] = {"Open Widget Settings", "Open Stripe Dashboard", "No Action"};
    for (int index = 0; index < 3; ++index) {
        auto* option = new QVBoxLayout;
        option->setSpacing(2);
        auto* radio = new QRadioButton(titles[index], group);
        radio->setObjectName("stripe.click." + rawText(kPageClickActions[index]));
        clickActions_->addButton(radio, index);
        option->addWidget(radio);
        auto* detail =
            styledLabel(details[index], TextStyle::caption, QFont::Normal, colours.secondary(), group);
        detail->setContentsMargins(24, 0, 0, 0);
        option->addWidget(detail);
        column->addLayout(option);
    }
    connect(clickActions_, &QButtonGroup::idClicked, this,
            [this](int index) { setClickAction(kPageClickActions[index]); });
    return group;
}

// Spontaneous events come from the window system, for instance when a window is minimised and
// restored. Only showing and hiding by the program itself counts, so a restore does not ask the
// keyring again or read the cache anew.
void StripeConfigView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) handleAppear();
}

void StripeConfigView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) handleDisappear();
}

// Runs a member function through the scheduler after the given delay. The callback captures self_
// and not this, so a step still waiting when the page is destroyed does nothing.
void StripeConfigView::later(double seconds, void (StripeConfigView::*step)()) {
    s_.scheduler.after(seconds, [self = self_, step] {
        if (*self) ((*self)->*step)();
    });
}

// Reads the configuration at the time of the call, so the new value has to be stored before this
// runs. An empty callback is allowed.
void StripeConfigView::notifyChange() {
    if (onChange_) onChange_(configuration_.get());
}

// Copies the whole configuration, changes the copy and stores it, so fields the change does not
// touch keep their current values. It neither notifies nor refreshes; the callers do that.
void StripeConfigView::edit(const std::function<void(StripeConfiguration&)>& change) {
    StripeConfiguration value = configuration_.get();
    change(value);
    configuration_.set(value);
}

// Copies the presence of the key from the settings into hasAPIKey of the configuration. It is
// called from several places, on appearing, on a settings change and after unlocking, and the
// early return keeps repeated calls with an unchanged state from notifying the owner again.
void StripeConfigView::syncAPIKeyState() {
    const bool hasKey = s_.settings.hasStripeAPIKey();
    if (hasKey == configuration_.get().hasAPIKey) return;
    edit([hasKey](StripeConfiguration& c) { c.hasAPIKey = hasKey; });
    notifyChange();
    later(0, &StripeConfigView::updateDataSource);
    refresh();
}

void StripeConfigView::unlockKeyring() {
    // The appearing page, the connection button and Refresh Now can all ask for the keyring;
    // unlocking_ keeps a second request from starting while the first is still waiting for the
    // user.
    if (!s_.unlockKeyring || unlocking_) return;
    // Set before the call, because the service may run its callback at once, as standard() does
    // without a keyring. Set afterwards, the flag would stay true and block later attempts.
    unlocking_ = true;
    // A locked keyring hides the key until it is opened: ask it, then read the key's state again.
    s_.unlockKeyring([self = self_] {
        if (!*self) return;
        (*self)->unlocking_ = false;
        (*self)->s_.settings.refreshStripeAPIKeyState([self] {
            if (!*self) return;
            (*self)->syncAPIKeyState();
            (*self)->refresh();
        });
    });
}

// The page is first filled with what is already known, while the answer from the keyring arrives
// through the callback, which then synchronises and refreshes once more.
void StripeConfigView::handleAppear() {
    // What the keyring says now, not what it said before: one locked since asks to be opened.
    s_.settings.refreshStripeAPIKeyState([self = self_] {
        if (!*self) return;
        if ((*self)->s_.settings.stripeAPIKeyPresence() == platform::KeychainPresence::locked)
            (*self)->unlockKeyring();
        (*self)->syncAPIKeyState();
        (*self)->refresh();
    });
    syncAPIKeyState();
    loadCacheStats();
    updateDataSource();
    // Drops an observer left from an earlier appearance first. Assigning over cacheObserver_ would
    // lose the old registration's token, and each cache update would then be handled twice.
    removeCacheObserver();
    cacheObserver_ = s_.notifications.addObserver(StripeDataSource::kCacheDidUpdate,
                                                  [self = self_](const platform::Notification& notification) {
                                                      if (*self) (*self)->handleCacheDidUpdate(notification);
                                                  });
    refresh();
}

// Only the cache observer ends here. The connections to the settings and to the data source stay,
// so a hidden page keeps following those two.
void StripeConfigView::handleDisappear() {
    removeCacheObserver();
}

// Can be called repeatedly: the token is cleared after use, so the destructor finds nothing left
// to do when the page was hidden before.
void StripeConfigView::removeCacheObserver() {
    if (!cacheObserver_) return;
    s_.notifications.removeObserver(*cacheObserver_);
    cacheObserver_.reset();
}

// The message name is shared by the Stripe widgets, so the widgetId in its data decides. A message
// without an object, without the id or with an id that is not a string is ignored, as is one for
// another widget.
void StripeConfigView::handleCacheDidUpdate(const platform::Notification& notification) {
    const auto& info = notification.userInfo();
    if (!info.is_object()) return;
    const auto found = info.find("widgetId");
    if (found == info.end() || !found->is_string()) return;
    if (found->get<std::string>() != widgetId_.toString()) return;
    loadCacheStats();
}

// Expects the new range to be stored already: the console line, the owner and the scheduled reload
// all read it from the configuration.
void StripeConfigView::handleDateRangeChange() {
    platform::writeConsoleLine("[StripeConfigView] Date range changed to: " +
                               std::string(toRaw(configuration_.get().dateRange)));
    notifyChange();
    later(0, &StripeConfigView::reloadDataSource);
}

// The refresh request is posted even while the keyring is locked, without waiting for the
// unlocking. The cache is read again two seconds later, besides any reading that a cache update
// message causes.
void StripeConfigView::refreshNow() {
    if (s_.settings.stripeAPIKeyPresence() == platform::KeychainPresence::locked) unlockKeyring();
    s_.notifications.post(StripeWidget::kManualRefresh, nullptr, Json{{"widgetId", widgetId_.toString()}});
    later(2.0, &StripeConfigView::loadCacheStats);
}

void StripeConfigView::openIntegrationSettings() {
    if (s_.openIntegrationSettings) s_.openIntegrationSettings();
}

// Passes the current configuration to the data source provider at each call, but reconnects only
// when a different source comes back. Connecting again to the same source would run the handler
// several times per change; leaving the old connection would let a replaced source go on updating
// the preview.
void StripeConfigView::updateDataSource() {
    if (s_.dataSource) {
        StripeDataSource& source = s_.dataSource(widgetId_, configuration_.get());
        if (&source != dataSource_.data()) {
            disconnect(dataSourceChanges_);
            dataSource_ = &source;
            // Updates just the progress and the preview, the parts that depend on the source,
            // rather than running the full refresh() at each state change.
            dataSourceChanges_ = connect(&source, &StripeDataSource::stateChanged, this, [this] {
                refreshProgress();
                // The preview says what the widget says: the amount once a key fetched it.
                preview_->setLook(
                    {textIconFields(configuration_.get()), configuration_.get().iconName, previewText()});
            });
        }
    }
    refreshProgress();
}

// The source gets the changed configuration first; the refresh() at the end of loadCacheStats()
// then draws the preview from that source.
void StripeConfigView::reloadDataSource() {
    updateDataSource();
    loadCacheStats();
}

// Reads the cache afresh at each call and keeps only the figures the card shows. A missing and an
// unreadable cache both end with empty cacheStats_, which refresh() turns into the "No cache data"
// line.
void StripeConfigView::loadCacheStats() {
    const StripeCacheService service(widgetId_, s_.cacheFolder, s_.clock);
    std::optional<StripeCache> cache;
    try {
        cache = service.load();
    } catch (const std::exception&) {
        // An unreadable cache is no cache to the card.
    }
    if (cache) {
        // The count comes from the sessions actually loaded, not from the total in the metadata;
        // the console line gives both, so a difference between them can be seen.
        cacheStats_ = CacheStats{std::int64_t(cache->sessions.size()), cache->metadata.dateRange.earliest,
                                 cache->metadata.dateRange.latest, cache->metadata.lastUpdated};
        platform::writeConsoleLine(
            "[StripeConfigView] Loaded cache stats: " + std::to_string(cache->sessions.size()) +
            " sessions (metadata said " + std::to_string(cache->metadata.totalSessions) + ")");
    } else {
        cacheStats_.reset();
    }
    refresh();
}

// The figures are dropped directly, so the card is empty before the requested refresh brings new
// data. They return with the next loadCacheStats().
void StripeConfigView::clearCache() {
    StripeCacheService(widgetId_, s_.cacheFolder, s_.clock).clear();
    cacheStats_.reset();
    refresh();
    s_.notifications.post(StripeWidget::kManualRefresh, nullptr, Json{{"widgetId", widgetId_.toString()}});
}

void StripeConfigView::setVolumeType(StripeVolumeType volume) {
    // Compared before edit(), since afterwards the two would be equal. Picking the current entry
    // again stores the same value but does not notify the owner.
    const bool changed = configuration_.get().volumeType != volume;
    edit([volume](StripeConfiguration& c) { c.volumeType = volume; });
    if (changed) notifyChange();
    refresh();
}

void StripeConfigView::setDateRange(StripeDateRange range) {
    const bool changed = configuration_.get().dateRange != range;
    edit([range](StripeConfiguration& c) { c.dateRange = range; });
    // Must follow edit(), because handleDateRangeChange() takes the range from the configuration
    // and not from an argument.
    if (changed) handleDateRangeChange();
    refresh();
}

void StripeConfigView::setClickAction(StripeClickAction action) {
    const bool changed = configuration_.get().clickAction != action;
    edit([action](StripeConfiguration& c) { c.clickAction = action; });
    if (changed) notifyChange();
    refresh();
}

// Without a stored date the picker shows the clock's present day. That is only a display value:
// nothing is written until the user picks a day.
Date StripeConfigView::customStartSelection() const {
    return configuration_.get().customStartDate.value_or(s_.clock.now());
}

Date StripeConfigView::customEndSelection() const {
    return configuration_.get().customEndDate.value_or(s_.clock.now());
}

// Stores the date without comparing it to the old one, so each call notifies the owner and
// schedules a reload. The start is not checked against the end here.
void StripeConfigView::setCustomStartDate(Date date) {
    edit([date](StripeConfiguration& c) { c.customStartDate = date; });
    notifyChange();
    later(0, &StripeConfigView::reloadDataSource);
    refresh();
}

void StripeConfigView::setCustomEndDate(Date date) {
    edit([date](StripeConfiguration& c) { c.customEndDate = date; });
    notifyChange();
    later(0, &StripeConfigView::reloadDataSource);
    refresh();
}

// Before a data source is attached this passes no progress and not loading, which hides both boxes
// and leaves the period box enabled.
void StripeConfigView::refreshProgress() {
    showLoadState(dataSource_ ? dataSource_->fetchProgress() : std::nullopt,
                  dataSource_ && dataSource_->isLoading());
}

// At most one of the two boxes shows: progress has priority, and the plain refreshing line appears
// only while loading without progress details.
void StripeConfigView::showLoadState(const std::optional<StripeDataSourceProgress>& progress, bool loading) {
    progressBox_->setVisible(progress.has_value());
    refreshingBox_->setVisible(!progress && loading);
    if (progress) {
        progressStatus_->setText(QString::fromStdString(progress->statusText()));
        const std::int64_t total = progress->totalGaps;
        // The maximum is kept at 1 or more, because a total of 0 would give the range 0 to 0 and
        // turn the bar into a busy indicator. With a total of 0 the bar runs from 0 to 1 and
        // stands at 0; with 2 of 5 gaps completed it stands at 2 of 5.
        progressBar_->setRange(0, int(std::max<std::int64_t>(total, 1)));
        progressBar_->setValue(total < 1 ? 0
                                         : int(std::clamp<std::int64_t>(progress->completedGaps, 0, total)));
        // Names the gap being worked on, one after the completed ones: with 2 of 5 completed it
        // reads "Gap 3 of 5".
        gapLabel_->setText(tr("Gap %1 of %2").arg(progress->completedGaps + 1).arg(progress->totalGaps));
    }
    refreshingLabel_->setText("Refreshing " + rawText(configuration_.get().dateRange) + "...");
    period_->setEnabled(!loading);
    // The effect is created at the first call and reused afterwards. The box owns it, and setting
    // a new one each time would delete and replace the previous one.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(period_->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(period_);
        period_->setGraphicsEffect(fade);
    }
    fade->setOpacity(loading ? 0.5 : 1.0);
}

QString StripeConfigView::previewText() const {
    // As the widget itself: the source's message or amount, the configured text until it has one.
    std::string text =
        dataSource_ ? dataSource_->errorMessage().value_or(dataSource_->currentText()) : std::string();
    // An empty text from the source counts as none, so the preview falls back to the configured
    // text both without a source and before the first amount.
    if (text.empty()) text = configuration_.get().text;
    return QString::fromStdString(text);
}

// Redraws the page from one copy of the configuration and one reading of the clock, so the parts
// agree with each other. It must not look like user input: the controls are set in ways that do
// not reach the setters, or each refresh would write and notify again.
void StripeConfigView::refresh() {
    const StripeConfiguration value = configuration_.get();
    const ControlPalette colours{palette()};
    const Date now = s_.clock.now();
    header_->setSymbolColor(value.iconColor);
    preview_->setLook({textIconFields(value), value.iconName, previewText()});

    const bool hasKey = s_.settings.hasStripeAPIKey();
    const auto presence = s_.settings.stripeAPIKeyPresence();
    // A key behind a locked keyring, or a keyring that does not answer, is never shown as missing.
    const bool locked = presence == platform::KeychainPresence::locked;
    const bool unanswered = !hasKey && presence == platform::KeychainPresence::unavailable;
    // A known key behind a locked keyring counts as locked, not connected. A known key with an
    // unavailable keyring still counts as connected, as unanswered requires that no key is known.
    // The choices below test connected, locked and unanswered in that order, and the last case is
    // a missing key.
    const bool connected = hasKey && !locked;
    connectionSymbol_->setSymbol(connected ? "checkmark.shield.fill"
                                 : locked  ? "lock.fill"
                                           : "xmark.shield.fill",
                                 connected ? namedColour("green") : colours.secondary());
    connectionTitle_->setText(connected    ? tr("Stripe account connected")
                              : locked     ? tr("Keyring locked")
                              : unanswered ? tr("Keyring not answering")
                                           : tr("Stripe integration required"));
    QPalette titlePalette = connectionTitle_->palette();
    titlePalette.setColor(QPalette::WindowText, connected ? namedColour("green") : colours.primary());
    connectionTitle_->setPalette(titlePalette);
    connectionDetail_->setText(
        connected ? tr("Widgets use the global Stripe API key stored in your keyring.")
        : locked ? tr("The Stripe API key is kept in your keyring, which is locked. Unlock it for live data.")
        : unanswered ? tr("The desktop's keyring does not answer; live data follows once it does.")
                     : tr("Add a Stripe API key in Settings to enable live data."));
    connectionButton_->setText(connected ? tr("Manage") : locked ? tr("Unlock") : tr("Configure"));
    const auto keyDate = s_.settings.stripeAPIKeyLastUpdated();
    // Needs both a key and a date, so a date without a key is not shown.
    keyUpdated_->setVisible(hasKey && keyDate);
    if (hasKey && keyDate)
        keyUpdated_->setText(tr("Last updated: ") + relativeDateAbbreviatedText(*keyDate, now));

    // Finds the index by value, the reverse of the lookup made on a choice. A value not in the
    // table would leave the box at its previous entry.
    for (std::size_t index = 0; index < std::size(kPageVolumes); ++index)
        if (kPageVolumes[index] == value.volumeType) volume_->setCurrentIndex(int(index));
    for (std::size_t index = 0; index < std::size(kPageRanges); ++index)
        if (kPageRanges[index] == value.dateRange) period_->setCurrentIndex(int(index));
    help_->setText(value.volumeType == StripeVolumeType::net
                       ? "Amount after Stripe fees are deducted"
                       : "Total amount charged to customers (before fees)");
    customDates_->setVisible(value.dateRange == StripeDateRange::custom);
    {
        // Without the blockers setDate() would run the setters, which store a date, notify the
        // owner, schedule a reload and call refresh() again. For an unset date it would even turn
        // the displayed present day into a stored one.
        const QSignalBlocker quietStart(startPicker_);
        const QSignalBlocker quietEnd(endPicker_);
        startPicker_->setDate(localDay(customStartSelection()));
        endPicker_->setDate(localDay(customEndSelection()));
    }
    lastFetch_->setVisible(value.lastFetchDate.has_value());
    if (value.lastFetchDate)
        lastFetch_->setText(tr("Last updated: ") + relativeDateFullText(*value.lastFetchDate, now));

    cacheStatsBox_->setVisible(cacheStats_.has_value());
    noCacheBox_->setVisible(!cacheStats_);
    if (cacheStats_) {
        const QLocale locale;
        cachedSessions_->setText(QString::number(cacheStats_->totalSessions));
        cacheRange_->setText(locale.toString(localDay(cacheStats_->earliest), QLocale::ShortFormat) + " - " +
                             locale.toString(localDay(cacheStats_->latest), QLocale::ShortFormat));
        cacheUpdated_->setText(relativeDateAbbreviatedText(cacheStats_->lastUpdated, now));
    }
    for (std::size_t index = 0; index < std::size(kPageClickActions); ++index)
        if (kPageClickActions[index] == value.clickAction) {
            // Silences the group's signals while the stored action is checked. The group stays
            // exclusive, so the previously checked button is still cleared.
            const QSignalBlocker quiet(clickActions_);
            clickActions_->button(int(index))->setChecked(true);
        }
    // Repeated here because the refreshing text contains the configured range and so has to follow
    // a change of period.
    refreshProgress();
    // The pointer is tested because sections_ is assigned late in the constructor, after the
    // binding that can call refresh() has been handed over.
    if (sections_) sections_->refresh();
}

}  // namespace wharfside
