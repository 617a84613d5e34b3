/*
 * Checks the catalogue of time zones as plain data, then the picker widget that offers it. Two
 * inputs that would otherwise vary are held still: the moment, handed in as an argument or through
 * the picker's clock callback, and the system's zone, set by a SystemZone object at the top of
 * each test. allTimezoneGroups builds the catalogue, with the system entry first, then the fixed
 * offsets, then the regions, and filteredGroups narrows it for a search. displayName,
 * gmtOffsetString and timeString turn a single identifier into text.
 */
#include <gtest/gtest.h>

#include <QCollator>
#include <QLineEdit>
#include <QListWidget>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "ClockTestInput.h"
#include "widgets/clock/ClockTimezonePicker.h"

namespace wharfside {
namespace {

using Picker = ClockTimezonePicker;

// A northern winter noon, seen from a system set to Tokyo.
const QDateTime kMoment = QDateTime(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());

// Sets the system's zone for as long as the object lives and restores it in the destructor, which
// also runs when an ASSERT leaves the test early. The environment belongs to the whole process, so
// two of these must not overlap on different threads.
class SystemZone {
  public:
    // The old value is read in the initialiser list, before the body overwrites it.
    explicit SystemZone(const char* zone) : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~SystemZone() {
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        ::tzset();
    }

  private:
    QByteArray saved_;
    // Tells an unset TZ from one set to an empty string, since qgetenv gives an empty array for
    // both.
    bool had_;
};

// The result points into the caller's catalogue and is valid only as long as that is; it is null
// when no group has the title.
const Picker::TimezoneGroup* groupTitled(const Picker::Catalogue& catalogue, const QString& title) {
    for (const auto& group : catalogue)
        if (group.title == title) return &group;
    return nullptr;
}

const Picker::Row* rowOf(const Picker::TimezoneGroup& group, const std::string& identifier) {
    for (const auto& row : group.rows)
        if (row.info.identifier == identifier) return &row;
    return nullptr;
}

std::vector<std::string> identifiers(const Picker::Catalogue& catalogue) {
    std::vector<std::string> all;
    for (const auto& group : catalogue)
        for (const auto& row : group.rows) all.push_back(row.info.identifier);
    return all;
}

TEST(ClockTimezoneCatalogue, FixedOffsetsRunFromMinusTwelveToPlusFourteenWithTheDatabasesSigns) {
    const SystemZone tokyo("Asia/Tokyo");
    const Picker::Catalogue catalogue = Picker::allTimezoneGroups(kMoment);
    ASSERT_GE(catalogue.size(), 3u);
    EXPECT_EQ(catalogue[0].title, "System");
    ASSERT_EQ(catalogue[0].rows.size(), 1u);
    EXPECT_EQ(catalogue[0].rows[0].info.identifier, "");
    EXPECT_EQ(catalogue[0].rows[0].title, "System Default");

    ASSERT_EQ(catalogue[1].title, "Fixed GMT Offsets");
    const auto& fixed = catalogue[1].rows;
    // Twelve offsets behind, zero itself and fourteen ahead: 12 + 1 + 14 = 27.
    ASSERT_EQ(fixed.size(), 27u);
    // The Etc names carry the opposite sign to the offset they stand for: Etc/GMT+5 is five hours
    // behind. The index is the offset plus 12, so -5 is at 7, zero at 12 and +14 at 26.
    const struct {
        std::size_t index;
        std::string identifier;
        QString title;
        QString offset;
    } table[] = {
        {0, "Etc/GMT+12", "GMT-12 (fixed)", "GMT-12"},  {7, "Etc/GMT+5", "GMT-5 (fixed)", "GMT-5"},
        {12, "UTC", "GMT+0 / UTC (fixed)", "GMT+0"},    {13, "Etc/GMT-1", "GMT+1 (fixed)", "GMT+1"},
        {26, "Etc/GMT-14", "GMT+14 (fixed)", "GMT+14"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(fixed[row.index].info.identifier, row.identifier);
        EXPECT_EQ(fixed[row.index].title, row.title);
        EXPECT_EQ(Picker::gmtOffsetString(row.identifier, kMoment), row.offset);
    }

    // The regions in their order, "Other" last; none holds what the fixed group covers.
    std::vector<QString> titles;
    for (std::size_t index = 2; index < catalogue.size(); ++index) titles.push_back(catalogue[index].title);
    const std::vector<QString> expectedOrder = {"Africa",       "Americas", "Antarctica", "Arctic",
                                                "Asia",         "Atlantic", "Australia",  "Europe",
                                                "Indian Ocean", "Pacific",  "Other"};
    std::vector<QString> known;
    for (const QString& title : titles)
        if (std::find(expectedOrder.begin(), expectedOrder.end(), title) != expectedOrder.end())
            known.push_back(title);
    EXPECT_EQ(known, titles) << "no group but the known ones";
    // Compares positions in the expected list instead of demanding every region, so a time zone
    // database without one of them still passes.
    EXPECT_TRUE(std::is_sorted(known.begin(), known.end(), [&](const QString& a, const QString& b) {
        return std::find(expectedOrder.begin(), expectedOrder.end(), a) <
               std::find(expectedOrder.begin(), expectedOrder.end(), b);
    }));
    for (std::size_t index = 2; index < catalogue.size(); ++index)
        for (const auto& row : catalogue[index].rows) {
            const QString id = QString::fromStdString(row.info.identifier);
            EXPECT_FALSE(id == "UTC" || id == "GMT" || id.startsWith("Etc/")) << id.toStdString();
        }
}

TEST(ClockTimezoneCatalogue, RowsReadAsCityCountryAndOffsetInTheirRegionOrderedByTitle) {
    const SystemZone tokyo("Asia/Tokyo");
    const Picker::Catalogue catalogue = Picker::allTimezoneGroups(kMoment);
    // The last part of the identifier is the city and a middle part, where there is one, follows
    // as the country. Underscores and hyphens turn into spaces, and minutes appear only when they
    // are not zero. Chatham reads +13:45 because January is summer there.
    const struct {
        QString group;
        std::string identifier;
        QString title;
    } table[] = {
        {"Americas", "America/Argentina/Buenos_Aires", "Buenos Aires, Argentina (GMT-3)"},
        {"Americas", "America/Port-au-Prince", "Port au Prince (GMT-5)"},
        {"Americas", "America/St_Johns", "St Johns (GMT-3:30)"},
        {"Asia", "Asia/Kolkata", "Kolkata (GMT+5:30)"},
        {"Asia", "Asia/Kathmandu", "Kathmandu (GMT+5:45)"},
        {"Asia", "Asia/Tokyo", "Tokyo (GMT+9)"},
        {"Europe", "Europe/London", "London (GMT+0)"},
        {"Pacific", "Pacific/Chatham", "Chatham (GMT+13:45)"},
        {"Indian Ocean", "Indian/Maldives", "Maldives (GMT+5)"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.identifier);
        const auto* group = groupTitled(catalogue, row.group);
        ASSERT_TRUE(group);
        const auto* found = rowOf(*group, row.identifier);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->title, row.title);
        // Catalogue rows leave the custom name unset; a set one would replace the whole title,
        // offset included.
        EXPECT_FALSE(found->info.customDisplayName);
    }

    // Digit runs compare as numbers and case is ignored, so a plain string comparison would expect
    // a different order. Titles that compare equal may stand next to each other.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (std::size_t index = 2; index < catalogue.size(); ++index) {
        const auto& rows = catalogue[index].rows;
        EXPECT_FALSE(rows.empty()) << "an empty region is left out";
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_LE(collator.compare(rows[i - 1].title, rows[i].title), 0)
                << rows[i - 1].title.toStdString() << " / " << rows[i].title.toStdString();
    }
}

TEST(ClockTimezoneCatalogue, TitlesOffsetsAndTimesFollowTheirRules) {
    const SystemZone tokyo("Asia/Tokyo");
    // At noon UTC each time is 12:00 plus the offset, so St Johns at -3:30 reads 08:30. For
    // Etc/GMT+5 the name keeps the sign of the identifier while the brackets show the real offset.
    // An identifier made of nothing but a slash is its own title.
    const struct {
        std::string identifier;
        QString title;
        QString time;
    } table[] = {
        {"", "System Default", "21:00"},
        {"UTC", "UTC (GMT+0)", "12:00"},
        {"Etc/GMT+5", "GMT+5 (GMT-5)", "07:00"},
        {"Asia/Kolkata", "Kolkata (GMT+5:30)", "17:30"},
        {"America/St_Johns", "St Johns (GMT-3:30)", "08:30"},
        // Unknown to the database: the system's zone, a title from the text.
        {"Mars/Olympus_Mons", "Olympus Mons (GMT+9)", "21:00"},
        {"Moon/Sea-of/Tranquility", "Tranquility, Sea of (GMT+9)", "21:00"},
        {"/", "/ (GMT+9)", "21:00"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(Picker::displayName({row.identifier, std::nullopt}, kMoment), row.title);
        EXPECT_EQ(Picker::timeString(row.identifier, kMoment), row.time);
    }
    EXPECT_EQ(Picker::displayName({"Asia/Tokyo", "Home"}, kMoment), "Home");
    // Summer moves the offset; a zero offset never carries a minus.
    const QDateTime july(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(Picker::gmtOffsetString("Europe/London", july), "GMT+1");
    EXPECT_EQ(Picker::gmtOffsetString("Atlantic/Reykjavik", july), "GMT+0");
}

TEST(ClockTimezoneCatalogue, SearchMatchesTitlesIdentifiersAndOffsetsWithoutCase) {
    const SystemZone tokyo("Asia/Tokyo");
    const Picker::Catalogue catalogue = Picker::allTimezoneGroups(kMoment);
    const auto found = [&](const QString& query) {
        const auto ids = identifiers(Picker::filteredGroups(catalogue, query));
        return std::set<std::string>(ids.begin(), ids.end());
    };
    for (const QString query : {"kolkata", "KOLKATA", "kOlKaTa", "5:30"})
        EXPECT_TRUE(found(query).contains("Asia/Kolkata")) << query.toStdString();
    // Only the title can match here, as the identifier has an underscore where the query has a
    // space.
    EXPECT_TRUE(found("new york").contains("America/New_York"));
    // Here it is the identifier that matches, because the row's title says GMT-5.
    EXPECT_TRUE(found("etc/gmt+5").contains("Etc/GMT+5"));
    // The left side is a set and the right side keeps duplicates, so equal sizes also mean that no
    // identifier is listed twice.
    EXPECT_EQ(found(" ").size(), identifiers(catalogue).size()) << "a space is in every row's text";
    EXPECT_EQ(Picker::filteredGroups(catalogue, "").size(), catalogue.size());
    EXPECT_TRUE(Picker::filteredGroups(catalogue, "no such zone").empty());
    EXPECT_TRUE(found("americas").empty()) << "group titles are not searched";

    // "gmt +1" is a plain substring of the offsets from GMT+1 on, GMT+10 to GMT+14 included.
    const auto plusOne = found("gmt +1");
    EXPECT_TRUE(plusOne.contains("Europe/Paris"));
    // Sydney is at GMT+11 in January and matches through its first digit; Tokyo at GMT+9 does not.
    EXPECT_TRUE(plusOne.contains("Australia/Sydney"));
    EXPECT_FALSE(plusOne.contains("Asia/Tokyo"));
    for (const std::string& id : plusOne)
        EXPECT_TRUE(Picker::gmtOffsetString(id, kMoment).startsWith("GMT+1")) << id;

    // Groups keep their order and only their matching rows.
    const auto narrowed = Picker::filteredGroups(catalogue, "york");
    ASSERT_EQ(narrowed.size(), 1u);
    EXPECT_EQ(narrowed[0].title, "Americas");
}

TEST(ClockTimezonePicker, ARowClickedDuringASearchIsChosenAndTheWholeListReturns) {
    const SystemZone tokyo("Asia/Tokyo");
    std::vector<std::string> chosen;
    // The empty zone selects the system's, and the last argument replaces the current time, so the
    // displayed times are fixed.
    Picker picker(
        {}, [&](const ClockTimezone& zone) { chosen.push_back(zone.identifier); }, nullptr,
        [] { return kMoment; });
    picker.resize(400, 500);
    picker.show();
    EXPECT_EQ(picker.selectedNameLabel()->text(), "System Default");
    EXPECT_EQ(picker.selectedTimeString(), "21:00");
    // Taken before the search, to compare with the list once the search is cleared.
    const int allRows = picker.list()->count();

    testing::typeText(*picker.searchField(), "new york");
    ASSERT_EQ(picker.shownGroups().size(), 1u);
    QListWidgetItem* row = nullptr;
    for (int index = 0; index < picker.list()->count(); ++index)
        if (picker.list()->item(index)->text() == "New York (GMT-5)") row = picker.list()->item(index);
    ASSERT_TRUE(row);
    // An item view takes its mouse events on the viewport, and visualItemRect uses the viewport's
    // coordinates.
    testing::leftClickAt(*picker.list()->viewport(), picker.list()->visualItemRect(row).center());

    EXPECT_EQ(chosen, std::vector<std::string>{"America/New_York"});
    EXPECT_TRUE(picker.searchField()->text().isEmpty());
    EXPECT_EQ(picker.list()->count(), allRows);
    EXPECT_EQ(picker.selectedNameLabel()->text(), "New York (GMT-5)");
    EXPECT_EQ(picker.selectedTimeString(), "07:00");

    // The box names a fixed offset by its row; an identifier no row has by its own title.
    const struct {
        std::string identifier;
        QString name;
    } boxes[] = {
        {"UTC", "GMT+0 / UTC (fixed)"}, {"Etc/GMT-3", "GMT+3 (fixed)"}, {"Mars/Base", "Base (GMT+9)"}};
    // UTC shows the title of its row in the fixed group, not the "UTC (GMT+0)" that displayName
    // would give. Mars/Base has no row, so its name comes from the identifier and the system's
    // offset.
    for (const auto& box : boxes) {
        picker.setSelection({box.identifier});
        EXPECT_EQ(picker.selectedNameLabel()->text(), box.name);
    }
    // The one entry is from the click above.
    EXPECT_EQ(chosen.size(), 1u) << "showing a selection reports nothing";
}

}  // namespace
}  // namespace wharfside
