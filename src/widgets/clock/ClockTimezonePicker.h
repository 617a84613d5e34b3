#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "widgets/clock/ClockConfiguration.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace wharfside {

// The clock's time zone chooser: the current choice with its time, a search field and the zones in
// groups ("System", the fixed offsets, ten regions, "Other"), each row titled by its city and its
// offset from GMT now. The catalogue is built once, when the picker is made; the times are read each
// time the list is filled. A click on a row reports its zone and empties the search. Main thread.
class ClockTimezonePicker final : public QWidget {
    Q_OBJECT
  public:
    struct TimezoneInfo {
        // Empty for the system's zone, else a zone identifier.
        std::string identifier;
        std::optional<std::string> customDisplayName;
        friend bool operator==(const TimezoneInfo&, const TimezoneInfo&) = default;
    };
    // One row as the list shows it, with the text a search reads.
    struct Row {
        TimezoneInfo info;
        QString title;
        QString searchText;
    };
    struct TimezoneGroup {
        QString title;
        std::vector<Row> rows;
    };
    using Catalogue = std::vector<TimezoneGroup>;

    // The 27 whole-hour offsets from GMT-12 to GMT+14; their identifiers have the opposite sign.
    static std::vector<TimezoneInfo> fixedOffsetTimezones();
    // The system's zone for the empty identifier and for one the database does not know.
    static QTimeZone timeZone(const std::string& identifier);
    // "GMT+0", "GMT-8", "GMT+5:30" at the moment.
    static QString gmtOffsetString(const std::string& identifier, const QDateTime& moment);
    static QString displayName(const TimezoneInfo& info, const QDateTime& moment);
    // "HH:mm" in the zone at the moment, whatever the clock's own format.
    static QString timeString(const std::string& identifier, const QDateTime& moment);
    // Every group, titles and offsets of the moment; regions and "Other" in the order of their titles.
    static Catalogue allTimezoneGroups(const QDateTime& moment,
                                       const QList<QByteArray>& known = QTimeZone::availableTimeZoneIds());
    // The rows whose search text holds the query (lower case, not trimmed); empty groups go.
    static Catalogue filteredGroups(const Catalogue& catalogue, const QString& searchText);

    using Now = std::function<QDateTime()>;
    ClockTimezonePicker(ClockTimezone selected, std::function<void(const ClockTimezone&)> onSelect,
                        QWidget* parent = nullptr, Now now = {});

    const ClockTimezone& selection() const { return selection_; }
    // Shows the selection without reporting it.
    void setSelection(ClockTimezone selection);
    // The action of a click on the row of this identifier.
    void choose(const std::string& identifier);

    QString selectedDisplayName() const;
    QString selectedTimeString() const;
    const Catalogue& catalogue() const { return catalogue_; }
    const Catalogue& shownGroups() const { return shown_; }
    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    QLabel* selectedNameLabel() const { return selectedName_; }

  private:
    void fillList();
    void showSelection();

    Now now_;
    Catalogue catalogue_;
    Catalogue shown_;
    ClockTimezone selection_;
    std::function<void(const ClockTimezone&)> onSelect_;
    QLabel* selectedName_;
    QLabel* selectedTime_;
    QLineEdit* search_;
    QListWidget* list_;
};

}  // namespace wharfside
