/*
 * Builds a catalogue of time zones, shows it as a searchable list and keeps one zone chosen. The
 * constructor makes the catalogue once; after that, a change in the search field leads through
 * fillList and filteredGroups to new list items, whose roles carry what the row delegate paints. A
 * click goes through choose, which stores the zone, empties the search and then calls the
 * callback; setSelection only stores and redraws. The delegate and the labels both work from
 * selection_, so a change to it has to be followed by showSelection.
 */
#include "widgets/clock/ClockTimezonePicker.h"

#include <QCollator>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"

namespace wharfside {

namespace {

// The kind is 0 for a group title and 1 for a zone; the other two roles are set for zones only. An
// item without a kind would read as 0 and be drawn as a title.
constexpr int kRowKind = Qt::UserRole;
constexpr int kRowIdentifier = Qt::UserRole + 1;
constexpr int kRowTime = Qt::UserRole + 2;
constexpr int kListHeight = 250;

// The key is compared, case included, with the first part of a zone identifier; the title is what
// the list shows.
struct ZoneRegion {
    const char* key;
    const char* title;
};
// The order here is the order of the region groups in the list.
constexpr std::array<ZoneRegion, 10> kRegions{{{"Africa", "Africa"},
                                               {"America", "Americas"},
                                               {"Antarctica", "Antarctica"},
                                               {"Arctic", "Arctic"},
                                               {"Asia", "Asia"},
                                               {"Atlantic", "Atlantic"},
                                               {"Australia", "Australia"},
                                               {"Europe", "Europe"},
                                               {"Indian", "Indian Ocean"},
                                               {"Pacific", "Pacific"}}};

QString zoneText(const std::string& text) {
    return QString::fromStdString(text);
}

// "New_York" gives "New York" and "Port-au-Prince" gives "Port au Prince".
QString readablePiece(QString piece) {
    return piece.replace('_', ' ').replace('-', ' ');
}

// The fixed groups cover these; a region never lists them.
bool isExcludedZone(const QString& identifier) {
    return identifier.startsWith(QLatin1String("Etc/")) || identifier == QLatin1String("GMT") ||
           identifier == QLatin1String("UTC");
}

// The search text joins several spellings of the zone, so that one substring test finds them all.
// While New York is five hours behind, its text is "new york (gmt-5) america/new york
// america/new_york gmt-5 gmt -5". It is lower case because filteredGroups lowers the query.
ClockTimezonePicker::Row catalogueRow(ClockTimezonePicker::TimezoneInfo info, const QDateTime& moment) {
    const QString identifier = zoneText(info.identifier);
    const QString title = ClockTimezonePicker::displayName(info, moment);
    const QString offset = ClockTimezonePicker::gmtOffsetString(info.identifier, moment);
    const QString search = QStringList{title, QString(identifier).replace('_', ' '), identifier, offset,
                                       QString(offset).replace(QLatin1String("GMT"), QLatin1String("GMT "))}
                               .join(' ')
                               .toLower();
    // The info is moved only here, since the title and the offset are read from it above.
    return {std::move(info), title, search};
}

// A group title, or a zone's title over its time with a check mark at the end when it is the choice.
class TimezoneRowDelegate final : public QStyledItemDelegate {
  public:
    // Keeps a reference to the picker's selection, so the check mark follows a new choice without
    // a new delegate. The selection must outlive all painting done here.
    TimezoneRowDelegate(const ClockTimezone& selection, QObject* parent)
        : QStyledItemDelegate(parent), selection_(selection) {}

    // The heights mirror the insets in paint and have to change with them: a title has 12 above
    // and 4 below, together 16; a zone has 2 between its lines and 4 at the top and bottom,
    // together 8. The fonts come from option.widget, which must not be null.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* widget = option.widget;
        if (index.data(kRowKind).toInt() == 0)
            return {0, QFontMetrics(textStyleFont(*widget, TextStyle::headline)).height() + 16};
        return {0, QFontMetrics(textStyleFont(*widget, TextStyle::body)).height() + 2 +
                       QFontMetrics(textStyleFont(*widget, TextStyle::caption)).height() + 8};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QWidget& widget = *option.widget;
        const ControlPalette colours{widget.palette()};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect);
        if (index.data(kRowKind).toInt() == 0) {
            painter->setFont(textStyleFont(widget, TextStyle::headline));
            painter->setPen(colours.secondary());
            painter->drawText(box.adjusted(0, 12, 0, -4), Qt::AlignLeft | Qt::AlignVCenter,
                              index.data(Qt::DisplayRole).toString());
            // The early way out needs its own restore to pair with the save above.
            painter->restore();
            return;
        }
        // An empty selection matches the "System Default" row, whose identifier is empty too. A
        // selection that no row carries leaves the list without a mark.
        const bool selected = index.data(kRowIdentifier).toString().toStdString() == selection_.identifier;
        QPainterPath plate;
        plate.addRoundedRect(box, 4, 4);
        if (selected) painter->fillPath(plate, colours.accent(0.1));
        const QRectF content = box.adjusted(8, 4, -8, -4);
        const QFont body = textStyleFont(widget, TextStyle::body),
                    caption = textStyleFont(widget, TextStyle::caption);
        const double bodyHeight = QFontMetricsF(body).height();
        painter->setFont(body);
        painter->setPen(colours.primary());
        // The text stops 20 short of the right edge, 14 for the check mark and 6 of space, on
        // unselected rows too, so a choice does not change the room for the text.
        painter->drawText(QRectF(content.left(), content.top(), content.width() - 20, bodyHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->setFont(caption);
        painter->setPen(colours.secondary());
        painter->drawText(QRectF(content.left(), content.top() + bodyHeight + 2, content.width() - 20,
                                 QFontMetricsF(caption).height()),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data(kRowTime).toString());
        if (selected)
            paintNamedSymbol(*painter, "checkmark",
                             QRectF(content.right() - 14, content.center().y() - 7, 14, 14),
                             colours.accent());
        painter->restore();
    }

  private:
    const ClockTimezone& selection_;
};

}  // namespace

// Hours of -5 give "Etc/GMT+5" with the title "GMT-5 (fixed)", and hours of 3 give "Etc/GMT-3"
// with "GMT+3 (fixed)". Zero is "UTC", which isExcludedZone keeps out of the other groups, so it
// is listed once.
std::vector<ClockTimezonePicker::TimezoneInfo> ClockTimezonePicker::fixedOffsetTimezones() {
    std::vector<TimezoneInfo> zones;
    for (int hours = -12; hours <= 14; ++hours) {
        const std::string n = std::to_string(std::abs(hours));
        if (hours < 0)
            zones.push_back({"Etc/GMT+" + n, "GMT-" + n + " (fixed)"});
        else if (hours == 0)
            zones.push_back({"UTC", "GMT+0 / UTC (fixed)"});
        else
            zones.push_back({"Etc/GMT-" + n, "GMT+" + n + " (fixed)"});
    }
    return zones;
}

// QTimeZone can be constructed from an unknown identifier and is then invalid, so the test comes
// after the construction.
QTimeZone ClockTimezonePicker::timeZone(const std::string& identifier) {
    if (identifier.empty()) return QTimeZone::systemTimeZone();
    QTimeZone zone(QByteArray::fromStdString(identifier));
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

// The sign is taken before the division, because -1800 / 3600 is 0 and would lose it. An offset of
// -12600 seconds gives 3 hours and a rest of 1800, so "GMT-3:30". A rest of less than a minute is
// dropped.
QString ClockTimezonePicker::gmtOffsetString(const std::string& identifier, const QDateTime& moment) {
    const int seconds = timeZone(identifier).offsetFromUtc(moment);
    const QString sign = seconds >= 0 ? QStringLiteral("+") : QStringLiteral("-");
    const int absolute = std::abs(seconds), hours = absolute / 3600, rest = absolute % 3600;
    if (rest < 60) return QStringLiteral("GMT") + sign + QString::number(hours);
    return QStringLiteral("GMT%1%2:%3").arg(sign).arg(hours).arg(rest / 60, 2, 10, QLatin1Char('0'));
}

// A custom name wins and gets no offset added, which is how the fixed rows keep their titles.
// Otherwise the last part of the identifier leads, and with three or more parts the one before it
// follows: "America/Argentina/Buenos_Aires" gives "Buenos Aires, Argentina (GMT-3)".
QString ClockTimezonePicker::displayName(const TimezoneInfo& info, const QDateTime& moment) {
    if (info.customDisplayName) return zoneText(*info.customDisplayName);
    if (info.identifier.empty()) return QStringLiteral("System Default");
    const QString offset = gmtOffsetString(info.identifier, moment);
    if (info.identifier == "UTC") return QStringLiteral("UTC (") + offset + ')';
    const QString identifier = zoneText(info.identifier);
    const QStringList pieces = identifier.split('/', Qt::SkipEmptyParts);
    QString name = identifier;
    if (!pieces.isEmpty()) {
        name = readablePiece(pieces.last());
        if (pieces.size() >= 3) name += QStringLiteral(", ") + readablePiece(pieces[pieces.size() - 2]);
    }
    return name + QStringLiteral(" (") + offset + ')';
}

// The conversion keeps the instant and changes only the wall time, so the moment may be given in
// any zone.
QString ClockTimezonePicker::timeString(const std::string& identifier, const QDateTime& moment) {
    return moment.toTimeZone(timeZone(identifier)).toString(QStringLiteral("HH:mm"));
}

ClockTimezonePicker::Catalogue ClockTimezonePicker::allTimezoneGroups(const QDateTime& moment,
                                                                      const QList<QByteArray>& known) {
    Catalogue groups;
    groups.push_back({QStringLiteral("System"), {catalogueRow({"", "System Default"}, moment)}});
    TimezoneGroup fixed{QStringLiteral("Fixed GMT Offsets"), {}};
    for (TimezoneInfo& zone : fixedOffsetTimezones())
        fixed.rows.push_back(catalogueRow(std::move(zone), moment));
    groups.push_back(std::move(fixed));

    std::vector<TimezoneGroup> regions;
    // Every region gets a group, even one that stays empty, so that an index in kRegions is also
    // an index in regions.
    for (const ZoneRegion& region : kRegions) regions.push_back({QString::fromLatin1(region.title), {}});
    TimezoneGroup other{QStringLiteral("Other"), {}};
    for (const QByteArray& id : known) {
        const QString identifier = QString::fromUtf8(id);
        if (isExcludedZone(identifier)) continue;
        const QStringList pieces = identifier.split('/', Qt::SkipEmptyParts);
        // An identifier without a slash is its own key. "US/Pacific" has the key "US", which the
        // table lacks, so it goes to "Other".
        const QString key = pieces.isEmpty() ? identifier : pieces.first();
        const auto region = std::find_if(kRegions.begin(), kRegions.end(),
                                         [&](const ZoneRegion& r) { return key == QLatin1String(r.key); });
        // Titles are made once per zone, before the sort compares them.
        Row row = catalogueRow({identifier.toStdString(), std::nullopt}, moment);
        (region == kRegions.end() ? other : regions[std::size_t(region - kRegions.begin())])
            .rows.push_back(std::move(row));
    }
    // Numeric mode compares runs of digits by value, so 2 comes before 10.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // "Other" joins after the zones are handed out, as the last group, and so shares the sort and
    // the dropping of empty groups.
    regions.push_back(std::move(other));
    for (TimezoneGroup& group : regions) {
        if (group.rows.empty()) continue;
        // Zones with equal titles stay in the order of the known list. "System" and the fixed
        // offsets are not sorted; the latter run from -12 to 14.
        std::stable_sort(group.rows.begin(), group.rows.end(),
                         [&](const Row& a, const Row& b) { return collator.compare(a.title, b.title) < 0; });
        groups.push_back(std::move(group));
    }
    return groups;
}

// The test is for a substring, so "gmt+1" also finds "GMT+10". Rows are copied in their order and
// the catalogue stays whole for the next query.
ClockTimezonePicker::Catalogue ClockTimezonePicker::filteredGroups(const Catalogue& catalogue,
                                                                   const QString& searchText) {
    if (searchText.isEmpty()) return catalogue;
    const QString query = searchText.toLower();
    Catalogue shown;
    for (const TimezoneGroup& group : catalogue) {
        TimezoneGroup kept{group.title, {}};
        for (const Row& row : group.rows)
            if (row.searchText.contains(query)) kept.rows.push_back(row);
        if (!kept.rows.empty()) shown.push_back(std::move(kept));
    }
    return shown;
}

// The catalogue is built by calling now_, so now_ has to stay declared before catalogue_ in the
// class. An empty function falls back to the system's clock.
ClockTimezonePicker::ClockTimezonePicker(ClockTimezone selected,
                                         std::function<void(const ClockTimezone&)> onSelect, QWidget* parent,
                                         Now now)
    : QWidget(parent),
      now_(now ? std::move(now) : Now([] { return QDateTime::currentDateTimeUtc(); })),
      catalogue_(allTimezoneGroups(now_())),
      selection_(std::move(selected)),
      onSelect_(std::move(onSelect)) {
    const ControlPalette colours{palette()};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The current choice.
    auto* heading = styledLabel(tr("Currently Selected").toUpper(), TextStyle::caption, QFont::Medium,
                                colours.secondary(), this);
    column->addWidget(heading);
    column->addSpacing(6);
    auto* box = new QFrame(this);
    box->setObjectName("clockTimezone.current");
    // The dot of the object name is escaped, since a style sheet would otherwise read it as the
    // start of a class selector. HexArgb keeps the colour's alpha.
    box->setStyleSheet(QStringLiteral("#clockTimezone\\.current { background: %1; border-radius: 6px; }")
                           .arg(colours.accent(0.1).name(QColor::HexArgb)));
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 10, 10, 10);
    boxRow->setSpacing(12);
    auto* mark = new QLabel(box);
    mark->setPixmap(namedSymbolPixmap("checkmark.circle.fill", 20, colours.accent()));
    boxRow->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    selectedName_ = styledLabel({}, TextStyle::body, QFont::Medium, colours.primary(), box);
    selectedName_->setObjectName("clockTimezone.selectedName");
    selectedTime_ = styledLabel({}, TextStyle::caption, QFont::Normal, colours.secondary(), box);
    texts->addWidget(selectedName_);
    texts->addWidget(selectedTime_);
    boxRow->addLayout(texts, 1);
    column->addWidget(box);
    column->addSpacing(8);

    // The search; the field's clear button shows only while it holds text.
    search_ = new QLineEdit(this);
    search_->setObjectName("clockTimezone.search");
    search_->setPlaceholderText(tr("Search timezones..."));
    search_->setClearButtonEnabled(true);
    const QIcon glass =
        QIcon::fromTheme(QStringLiteral("edit-find"), QIcon::fromTheme(QStringLiteral("edit-find-symbolic")));
    if (!glass.isNull()) search_->addAction(glass, QLineEdit::LeadingPosition);
    // fillList uses list_, which is made further down, so nothing may change the search text
    // before then.
    connect(search_, &QLineEdit::textChanged, this, &ClockTimezonePicker::fillList);
    column->addWidget(search_);
    column->addSpacing(8);

    list_ = new QListWidget(this);
    list_->setObjectName("clockTimezone.list");
    list_->setMaximumHeight(kListHeight);
    list_->setMinimumHeight(kListHeight);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Titles and zones differ in height, so the view must not take one item's size for all.
    list_->setUniformItemSizes(false);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // The list is made the delegate's parent because setItemDelegate does not take ownership.
    list_->setItemDelegate(new TimezoneRowDelegate(selection_, list_));
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The identifier is copied out first: choose can empty the search, which refills the list
        // and deletes this item. A click on a group title does nothing.
        if (item->data(kRowKind).toInt() == 1) choose(item->data(kRowIdentifier).toString().toStdString());
    });
    column->addWidget(list_);

    // These need the labels, the search field and the list, so they come last.
    showSelection();
    fillList();
}

void ClockTimezonePicker::fillList() {
    shown_ = filteredGroups(catalogue_, search_->text());
    // Read once, so that all rows show the same instant.
    const QDateTime moment = now_();
    list_->clear();
    for (const TimezoneGroup& group : shown_) {
        // An item made with the list as its parent is appended to it and owned by it, so the next
        // clear deletes it.
        auto* header = new QListWidgetItem(group.title, list_);
        header->setData(kRowKind, 0);
        header->setFlags(Qt::NoItemFlags);
        for (const Row& row : group.rows) {
            auto* item = new QListWidgetItem(row.title, list_);
            item->setData(kRowKind, 1);
            item->setData(kRowIdentifier, zoneText(row.info.identifier));
            item->setData(kRowTime, timeString(row.info.identifier, moment));
            item->setToolTip(row.title);
        }
    }
}

void ClockTimezonePicker::showSelection() {
    selectedName_->setText(selectedDisplayName());
    selectedTime_->setText(selectedTimeString());
    // The items hold nothing about the choice, so the view has to be told to paint its marks
    // again.
    list_->viewport()->update();
}

void ClockTimezonePicker::setSelection(ClockTimezone selection) {
    selection_ = std::move(selection);
    showSelection();
}

// The callback runs last, so one that reads the selection or the shown groups finds them up to
// date. If the search is already empty, clearing it emits no change and the list is not refilled.
void ClockTimezonePicker::choose(const std::string& identifier) {
    setSelection(ClockTimezone{identifier});
    // The whole list comes back for the next choice.
    search_->clear();
    if (onSelect_) onSelect_(selection_);
}

// The title comes from the catalogue, so that label and row agree. An identifier without a row,
// such as "Etc/UTC", is named by displayName instead: "UTC (GMT+0)".
QString ClockTimezonePicker::selectedDisplayName() const {
    if (selection_.identifier.empty()) return QStringLiteral("System Default");
    for (const TimezoneGroup& group : catalogue_)
        for (const Row& row : group.rows)
            if (row.info.identifier == selection_.identifier) return row.title;
    return displayName({selection_.identifier, std::nullopt}, now_());
}

QString ClockTimezonePicker::selectedTimeString() const {
    return timeString(selection_.identifier, now_());
}

}  // namespace wharfside
