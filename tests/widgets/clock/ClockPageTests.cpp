/*
 * Checks the clock page at two levels: as text produced by the builders, and as a running page in
 * the engine. The text tests look for exact fragments, so number format, escaping, key order and
 * indentation are all pinned. The engine tests open a page for a configuration, call the page's
 * own functions or read its elements by script, and compare what comes back. Most of them use an
 * icon size of 45 in a horizontal dock, which falls in the medium size class.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <string>
#include <tuple>

#include "ClockPageFixture.h"
#include "widgets/clock/ClockPage.h"

namespace wharfside {
namespace {

using testing::ClockPageFixture;

// Searching on from one character after each hit counts overlapping matches too: "aa" is found
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(ClockPageText, NumbersAreShortestRoundTripsWithAFraction) {
    // 45 * 0.35 is not exactly 15.75 as a double, so the shortest text that reads back as the same
    // value needs all these digits. Whole numbers get ".0".
    const std::pair<double, const char*> cases[] = {{45, "45.0"},   {45 * 0.35, "15.749999999999998"},
                                                    {0.3, "0.3"},   {-2, "-2.0"},
                                                    {999, "999.0"}, {0, "0.0"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(ClockPage::number(value), text);
}

TEST(ClockPageText, LiteralsStayOneLiteralInsideTheScript) {
    // The literal stands inside an inline script, where quoting alone is not enough: the HTML
    // parser ends the element at a raw closing script tag even within a string, hence the escaped
    // "<". U+2028 and U+2029 count as line ends in JavaScript. Other non-ASCII text, such as the
    // "ü", passes unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"America/New_York", "\"America/New_York\""},
        {"a\"b'c\\d", "\"a\\\"b\\'c\\\\d\""},
        {"x\ny\rz", "\"x\\ny\\rz\""},
        {"</script><script>", "\"\\u003C/script>\\u003Cscript>\""},
        {"a\u2028b\u2029c", "\"a\\u2028b\\u2029c\""},
        {"Zürich", "\"Zürich\""},
    };
    for (const auto& [raw, literal] : cases) EXPECT_EQ(ClockPage::stringLiteral(raw), literal) << raw;
}

TEST(ClockPageText, ThePageCarriesItsBuildValues) {
    ClockConfiguration c;
    c.cornerRadiusPreset = ClockCornerRadiusPreset::pill;
    c.timeFormat = ClockTimeFormat::twentyFour;
    const std::string page = ClockPage::buildPage(c, DockOrientation::horizontal, 45);
    // The three font sizes are 0.35, 0.4 and 0.3 of the icon size of 45, the first with its
    // rounding error kept. The pill preset appears as a radius of 999.
    for (const char* part :
         {"font-size: 15.749999999999998px", "font-size: 18.0px", "font-size: 13.5px", "min-height: 45.0px",
          "height: 45.0px", "--clock-border-radius: 999.0px", "--clock-transition-speed: 0.3s",
          "--clock-primary-color: #FFFFFFFF", "--clock-shadow-color: #0000004D",
          "--clock-bg-color: transparent", "class=\"orientation-horizontal theme-classic\"",
          "class=\"layout-standard orientation-horizontal size-medium\"", "format: \"24h\"", "iconSize: 45.0",
          "updateResponsiveClasses(\"horizontal\", 45.0);"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    // Leaving out the closing bracket lets the count include script tags that carry attributes.
    EXPECT_EQ(occurrences(page, "<script"), 1u);
}

TEST(ClockPageText, TheUpdateScriptCarriesVisibleComponentsAndTheTheme) {
    ClockConfiguration c;
    c.showDate = true;  // the standard preset shows no date whatever is stored
    // With no preset the theme goes out as "custom" and the stored background colour is used:
    // opaque red becomes #FF0000FF, with alpha as the last pair of digits.
    c.themePreset.reset();
    c.backgroundColorCodable = CodableColor{1, 0, 0, 1};
    const std::string script = ClockPage::buildUpdateScript(c, DockOrientation::vertical, 64);
    // rfind from position 0 can match only at the very start, so this is a prefix check that fixes
    // the first call and its first two keys.
    EXPECT_EQ(script.rfind("updateConfig({\n    \"format\": \"12h\",\n    \"showSeconds\": true,\n", 0), 0u)
        << script;
    // Fragments that end in a newline and a brace pin the last key of an object, and the final
    // fragment pins applyTheme directly after updateConfig.
    for (const char* part :
         {"\"showDate\": false", "\"layoutPreset\": \"standard\"", "\"dateFormat\": \"short\"",
          "\"orientation\": \"vertical\"", "\"iconSize\": 64.0\n}", "applyTheme({",
          "\"backgroundColor\": \"#FF0000FF\"", "\"themeIdentifier\": \"custom\"\n}", "\"timeWeight\": 500",
          "\"fontFamily\": \"-apple-system, BlinkMacSystemFont, \\'SF Pro Display\\', sans-serif\"",
          "\"borderRadius\": 8.0", "\n});\napplyTheme({\n    \"primaryColor\": "})
        EXPECT_NE(script.find(part), std::string::npos) << part;
    // The class update comes last, after the configuration and the theme, with no text behind it.
    EXPECT_TRUE(script.ends_with("updateResponsiveClasses(\"vertical\", 64.0);")) << script;
}

class ClockPageInEngine : public ClockPageFixture {};

TEST_F(ClockPageInEngine, SizeClassesFollowTheIconSize) {
    open(ClockConfiguration{}, DockOrientation::horizontal, 45);
    // The cases sit on both sides of each limit: 39 is small, 40 and 79 are medium, 80 is large.
    const std::pair<int, const char*> cases[] = {
        {39, "size-small"}, {40, "size-medium"}, {79, "size-medium"}, {80, "size-large"}};
    for (const auto& [size, name] : cases) {
        evaluate(QString("updateResponsiveClasses('horizontal', %1)").arg(size));
        EXPECT_TRUE(
            evaluate(QString("document.getElementById('clock-container').classList.contains('%1')").arg(name))
                .toBool())
            << size;
    }
    // The body keeps the orientation it was built with.
    evaluate("updateResponsiveClasses('vertical', 90)");
    // Comparing the whole className, unlike the contains checks above, also shows that the earlier
    // size and orientation classes were removed.
    EXPECT_EQ(evaluate("document.getElementById('clock-container').className").toString(),
              "layout-standard orientation-vertical size-large");
    EXPECT_TRUE(evaluate("document.body.classList.contains('orientation-horizontal')").toBool());
}

TEST_F(ClockPageInEngine, MidnightReadsZeroHoursOnA24HourClockAndTwelveOnA12HourOne) {
    for (const auto& [format, midnight, afternoon] :
         {std::tuple{ClockTimeFormat::twentyFour, "00:05:09", "13:05:09"},
          std::tuple{ClockTimeFormat::twelve, "12:05:09 AM", "01:05:09 PM"}}) {
        ClockConfiguration configuration;
        configuration.timeFormat = format;
        // Each format gets a page of its own, as open replaces the fixture's host.
        open(configuration, DockOrientation::horizontal, 45);
        // The engine puts a narrow no-break space before the period.
        const auto at = [&](const char* date) {
            return evaluate(QString("timeFormatter.format(new Date(%1)).replace(/\\u202f/g, ' ')").arg(date))
                .toString();
        };
        // JavaScript counts months from 0, so this is 1 January. A 24-hour format in the wrong
        // hour cycle would print midnight as 24.
        EXPECT_EQ(at("2026, 0, 1, 0, 5, 9"), midnight);
        EXPECT_EQ(at("2026, 0, 1, 13, 5, 9"), afternoon);
    }
}

TEST_F(ClockPageInEngine, AHorizontalTwelveHourClockShowsSecondsAndItsPeriod) {
    open(ClockConfiguration{}, DockOrientation::horizontal, 45);
    // The colon belongs to the seconds element, so a clock without seconds has no colon left
    // hanging.
    EXPECT_TRUE(QRegularExpression("^:\\d\\d$").match(text(".seconds")).hasMatch())
        << text(".seconds").toStdString();
    EXPECT_TRUE(QRegularExpression("^ (AM|PM)$").match(text(".period")).hasMatch())
        << text(".period").toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d\\d$").match(text(".hours")).hasMatch());
    EXPECT_EQ(evaluate("document.getElementById('date-display').style.display").toString(), "none");
    // The space before the period shows: a row of flex items would drop it.
    const double spaced =
        evaluate("document.querySelector('.period').getBoundingClientRect().width").toDouble();
    // Trimming and measuring happen in one script, which runs to its end before a timer callback
    // could write the space back.
    const double bare =
        evaluate(
            "const p = document.querySelector('.period'); p.textContent = p.textContent.trim(); "
            "p.getBoundingClientRect().width")
            .toDouble();
    // A dropped space would make both widths equal; the margin of 2 pixels keeps rounding from
    // passing as a space.
    EXPECT_GT(spaced, bare + 2);
}

TEST_F(ClockPageInEngine, AVerticalClockHasNoSecondsAndItsPeriodOnItsOwnRow) {
    open(ClockConfiguration{}, DockOrientation::vertical, 45);
    // The default configuration has seconds switched on, so it is the vertical orientation that
    // empties them here.
    EXPECT_EQ(text(".seconds"), "");
    EXPECT_TRUE(QRegularExpression("^(AM|PM)$").match(text(".period")).hasMatch())
        << text(".period").toStdString();
}

TEST_F(ClockPageInEngine, TheDateLineAndTheZoneFollowTheComponents) {
    ClockConfiguration c;
    // The stored component flags count under the custom preset, whereas the standard one ignores a
    // stored showDate.
    c.setLayoutPreset(ClockLayoutPreset::custom);
    c.showWeekday = true;
    c.showTimezone = true;
    c.showTimezoneOffset = true;
    c.timeFormat = ClockTimeFormat::twentyFour;
    open(c, DockOrientation::horizontal, 45);
    EXPECT_TRUE(QRegularExpression("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun)$").match(text("#date-display")).hasMatch())
        << text("#date-display").toStdString();
    EXPECT_EQ(text(".period"), "");
    // The system zone: its short name, and no offset from itself.
    EXPECT_FALSE(text(".timezone-label").isEmpty());
    EXPECT_EQ(text(".timezone-offset"), "");
    EXPECT_EQ(evaluate("document.getElementById('timezone-display').style.display").toString(), "block");
    // A background once set stays when a later theme has none.
    evaluate(
        "applyTheme({backgroundColor: '#FF0000FF', themeIdentifier: 'neon'}); applyTheme({backgroundColor: "
        "'transparent'})");
    EXPECT_EQ(evaluate("document.documentElement.style.getPropertyValue('--clock-bg-color')").toString(),
              "#FF0000FF");
    // The second applyTheme call names no theme, so the class set by the first one stays.
    EXPECT_TRUE(evaluate("document.body.classList.contains('theme-neon') && "
                         "!document.body.classList.contains('theme-classic')")
                    .toBool());
}

TEST_F(ClockPageInEngine, AnImportedZoneCannotAddAScript) {
    ClockConfiguration c;
    // Written raw, this identifier would close the page's script element and start one of its own,
    // and its last character would break the string's line.
    c.timezone.identifier = "</script><script>window.injected = 1;</script>\u2028";
    open(c, DockOrientation::horizontal, 45);
    EXPECT_EQ(evaluate("document.scripts.length").toInt(), 1);
    EXPECT_EQ(evaluate("typeof window.injected").toString(), "undefined");
    // An unknown zone: the system's, and the clock still runs.
    EXPECT_TRUE(QRegularExpression("^\\d\\d$").match(text(".hours")).hasMatch());
    // Escaping changes only the source text: the running page holds the identifier character for
    // character.
    EXPECT_EQ(evaluate("currentConfig.timezone").toString().toStdString(), c.timezone.identifier);
}

}  // namespace
}  // namespace wharfside
