/*
 * Writes a clock as a self-contained HTML page, and writes the script that brings a loaded page to
 * another configuration. buildPage joins fixed text blocks with computed CSS variables, sizes and
 * a currentConfig object; the page then ticks by itself once a second. buildUpdateScript calls
 * functions defined in that page, so its keys must match the names the page's script reads. Both
 * take colours, theme and visible parts from PageValues, and numbers and strings go through the
 * same two formatters.
 */
#include "widgets/clock/ClockPage.h"

#include <charconv>
#include <cmath>

#include "widgets/clock/ClockRenderSize.h"
#include "widgets/clock/ClockTheme.h"

namespace wharfside {

namespace {

// Capacity hints only: a text that outgrows its reserve is still written in full, at the cost of
// another allocation.
constexpr std::size_t kPageReserve = 20882;
constexpr std::size_t kObjectReserve = 259;
constexpr std::size_t kWrapperReserve = 68;

// One infinite or NaN component discards the whole colour for the fallback, so no half-valid
// colour reaches the style sheet.
std::string colorText(const Color& color, std::string_view fallback) {
    for (const double component : {color.red, color.green, color.blue, color.alpha})
        if (!std::isfinite(component)) return std::string(fallback);
    return color.hexString();
}

// These names become the orientation- class suffixes in the style sheet, and the page's script
// compares against 'vertical', so a change here must be made there too.
std::string_view orientationName(DockOrientation orientation) {
    return orientation == DockOrientation::vertical ? "vertical" : "horizontal";
}

std::string_view boolean(bool value) {
    return value ? "true" : "false";
}

// The enumerator's numeric value is written directly as the CSS font-weight.
std::string weight(FontWeight w) {
    return std::to_string(static_cast<int>(w));
}

// The values the page and the update script share.
struct PageValues {
    ClockVisibleComponents visible;
    ClockTheme theme;
    // Finished CSS colour texts: the page writes them bare into its variables, the update script
    // wraps them in string literals.
    std::string primary, secondary, shadow, background;

    // Resolves the theme once, so a page and an update for the same configuration get identical
    // colours. A theme without a background colour gives the word "transparent", which applyTheme
    // tests for by that spelling.
    explicit PageValues(const ClockConfiguration& c)
        : visible(c.visibleComponents()), theme(resolvedTheme(c)) {
        primary = colorText(theme.primaryTextColor, "#FFFFFF");
        secondary = colorText(theme.secondaryTextColor, "#CCCCCC");
        shadow = colorText(theme.shadowColor, "#00000080");
        background = theme.backgroundColor ? colorText(*theme.backgroundColor, "transparent") : "transparent";
    }
};

// An object literal, one "key": value line each, indented by four spaces.
class ObjectText {
  public:
    ObjectText() {
        text_.reserve(kObjectReserve);
        text_ = "{";
    }
    // The value goes in verbatim, so it must already be JavaScript: text through stringLiteral,
    // numbers through number. Adding "iconSize" with 64.0 writes "iconSize": 64.0 on its own line.
    // The comma is written before each entry but the first, so none trails.
    ObjectText& add(std::string_view key, std::string_view value) {
        text_.append(first_ ? "\n    \"" : ",\n    \"").append(key).append("\": ").append(value);
        first_ = false;
        return *this;
    }
    // Returns a closed copy and leaves text_ open.
    std::string str() const { return text_ + "\n}"; }

  private:
    std::string text_;
    bool first_ = true;
};

// Ends inside the :root block, which buildPage fills with the custom properties and closes at the
// start of the body rule.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<style>
* { margin: 0; padding: 0; box-sizing: border-box; }
:root {
)";

// updateClock shows the date and zone lines with an inline display: block, which outranks ordinary
// rules. The vertical rules therefore need !important: after a switch from horizontal, the inline
// value is still there, as updateClock leaves those lines alone on a vertical clock. The layout-
// rules have no !important, so for them the show flags in currentConfig decide. white-space: pre
// on the horizontal period keeps the space that updateClock puts before it.
constexpr std::string_view kRules = R"(#clock-container {
    display: flex;
    align-items: center;
    justify-content: center;
    gap: 4px;
    transition: all var(--clock-transition-speed) ease-in-out;
}
#clock-container.orientation-horizontal { flex-direction: column; flex-wrap: nowrap; align-items: center; gap: 2px; }
#clock-container.orientation-horizontal #time-display { display: flex; flex-direction: row; align-items: baseline; white-space: nowrap; }
#clock-container.orientation-horizontal .period { white-space: pre; }
#clock-container.orientation-horizontal #date-display,
#clock-container.orientation-horizontal #timezone-display { display: block; width: 100%; text-align: center; white-space: nowrap; }
#clock-container.orientation-vertical { flex-direction: column; flex-wrap: nowrap; gap: 4px; align-items: center; }
#clock-container.orientation-vertical #time-display,
#clock-container.orientation-vertical #date-display,
#clock-container.orientation-vertical #timezone-display { display: block; width: 100%; text-align: center; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
#clock-container.orientation-vertical #date-display,
#clock-container.orientation-vertical #timezone-display { font-size: 0.5em; }
#clock-container.orientation-vertical #time-display { display: flex; flex-direction: column; align-items: center; gap: 2px; }
#clock-container.orientation-vertical .hours,
#clock-container.orientation-vertical .minutes,
#clock-container.orientation-vertical .period { display: block; width: 100%; text-align: center; line-height: 1.2; white-space: nowrap; }
#clock-container.orientation-vertical .time-separator { display: none; }
#clock-container.orientation-vertical .seconds { display: none !important; }
#clock-container.orientation-vertical .period { font-size: 0.6em; opacity: 0.8; margin-top: -4px; }
#clock-container.orientation-vertical #date-display,
#clock-container.orientation-vertical #timezone-display { display: none !important; }
.layout-minimal #date-display, .layout-minimal #timezone-display { display: none; }
.layout-standard #date-display, .layout-standard #timezone-display { display: none; }
.layout-detailed #timezone-display { display: none; }
)";

// The em sizes are relative to the size- class on the container, so the labels scale with the
// time. Closes the style element and the head, so every style rule must be written before this
// block.
constexpr std::string_view kTextRules = R"(#time-display {
    font-weight: var(--clock-time-weight);
    color: var(--clock-primary-color);
    text-shadow: 0 0 var(--clock-shadow-intensity) var(--clock-shadow-color);
    white-space: nowrap;
    line-height: 1;
}
#date-display, #timezone-display {
    font-weight: var(--clock-label-weight);
    color: var(--clock-secondary-color);
    font-size: 0.6em;
    text-shadow: 0 0 calc(var(--clock-shadow-intensity) / 2) var(--clock-shadow-color);
    white-space: nowrap;
    line-height: 1;
}
body:hover #clock-container { opacity: 0.8; }
</style>
</head>
)";

// Fills and closes the container div that buildPage opens, then opens the script element and
// leaves it open. The dashes stand until the first updateClock, and the formatter variables are
// declared here because the functions that follow assign them.
constexpr std::string_view kDocument =
    R"(    <div id="time-display"><span class="hours">--</span><span class="time-separator">:</span><span class="minutes">--</span><span class="seconds"></span><span class="period"></span></div>
    <div id="date-display" style="display: none;"></div>
    <div id="timezone-display" style="display: none;"><span class="timezone-label"></span><span class="timezone-offset"></span></div>
</div>
<script>
let timerId = null;
let timeFormatter = null;
let dateFormatter = null;
let weekdayFormatter = null;
let timezoneFormatter = null;
)";

// The last three statements run as soon as they are read, so currentConfig must be declared before
// this block. A zone that Intl rejects throws; the formatters are then rebuilt in the engine's own
// zone and the offset stays empty. zoneOffsetMinutes reads the zone's wall clock as if it were UTC
// and subtracts the instant, cut to whole seconds because the parts carry no milliseconds. Offsets
// round to the nearest hour, halves upwards: 345 minutes ahead gives 5.75 + 0.5, floored to "+6h";
// 210 behind gives "-3h".
constexpr std::string_view kFunctions = R"(
function hasClockMessages() {
    return typeof window.postClockMessage === 'function';
}

function buildFormatters(zone) {
    const withZone = (options) => zone ? Object.assign({ timeZone: zone }, options) : options;
    timeFormatter = new Intl.DateTimeFormat('en-US', withZone({
        hour: '2-digit', minute: '2-digit', second: '2-digit',
        // A 24-hour day starts at 00; the engine's own 24-hour cycle would start it at 24.
        hourCycle: currentConfig.format === '12h' ? 'h12' : 'h23'
    }));
    dateFormatter = new Intl.DateTimeFormat('en-US', withZone(currentConfig.dateFormat === 'long'
        ? { month: 'long', day: 'numeric', year: 'numeric' }
        : { month: 'short', day: 'numeric' }));
    weekdayFormatter = new Intl.DateTimeFormat('en-US', withZone({ weekday: 'short' }));
    timezoneFormatter = new Intl.DateTimeFormat('en-US', withZone({ timeZoneName: 'short' }));
}

function initializeFormatters() {
    const zone = currentConfig.timezone ? currentConfig.timezone : undefined;
    try {
        buildFormatters(zone);
    } catch (error) {
        console.log('Error initializing formatters:', error);
        buildFormatters(undefined);
    }
}

function zoneOffsetMinutes(zone, date) {
    const parts = new Intl.DateTimeFormat('en-US', {
        timeZone: zone, hourCycle: 'h23', year: 'numeric', month: 'numeric', day: 'numeric',
        hour: 'numeric', minute: 'numeric', second: 'numeric'
    }).formatToParts(date);
    const value = (type) => Number((parts.find((p) => p.type === type) || { value: '0' }).value);
    const asUTC = Date.UTC(value('year'), value('month') - 1, value('day'), value('hour'), value('minute'), value('second'));
    return (asUTC - Math.floor(date.getTime() / 1000) * 1000) / 60000;
}

function getTimezoneOffset(timezone) {
    if (!timezone) return '';
    try {
        const now = new Date();
        const systemOffset = -now.getTimezoneOffset();
        const hours = Math.floor((zoneOffsetMinutes(timezone, now) - systemOffset) / 60 + 0.5);
        if (hours === 0) return '';
        return hours > 0 ? '+' + hours + 'h' : hours + 'h';
    } catch (error) {
        console.log('Error calculating timezone offset:', error);
        return '';
    }
}

function getSizeClass(iconSize) {
    if (iconSize < 40) return 'size-small';
    if (iconSize < 80) return 'size-medium';
    return 'size-large';
}

function partOf(parts, type, fallback) {
    const part = parts.find((p) => p.type === type);
    return part ? part.value : fallback;
}

function updateClock() {
    const now = new Date();
    const parts = timeFormatter ? timeFormatter.formatToParts(now) : [];
    const hour = partOf(parts, 'hour', '--');
    const minute = partOf(parts, 'minute', '--');
    const second = partOf(parts, 'second', '--');
    const period = partOf(parts, 'dayPeriod', '');
    const vertical = currentConfig.orientation === 'vertical';
    document.querySelector('.hours').textContent = hour;
    document.querySelector('.minutes').textContent = minute;
    document.querySelector('.seconds').textContent = (!vertical && currentConfig.showSeconds) ? ':' + second : '';
    document.querySelector('.period').textContent = period ? (vertical ? period : ' ' + period) : '';
    if (!vertical) {
        const dateDisplay = document.getElementById('date-display');
        const dateParts = [];
        if (currentConfig.showWeekday && weekdayFormatter) dateParts.push(weekdayFormatter.format(now));
        if (currentConfig.showDate && dateFormatter) dateParts.push(dateFormatter.format(now));
        const dateLine = dateParts.join(', ');
        if (dateLine) {
            dateDisplay.textContent = dateLine;
            dateDisplay.style.display = 'block';
        } else {
            dateDisplay.style.display = 'none';
        }
        const zoneDisplay = document.getElementById('timezone-display');
        let zoneName = '';
        if (currentConfig.showTimezone && timezoneFormatter)
            zoneName = partOf(timezoneFormatter.formatToParts(now), 'timeZoneName', '');
        if (zoneName) {
            const offset = currentConfig.showTimezoneOffset ? getTimezoneOffset(currentConfig.timezone) : '';
            zoneDisplay.querySelector('.timezone-label').textContent = zoneName;
            zoneDisplay.querySelector('.timezone-offset').textContent = offset ? ' (' + offset + ')' : '';
            zoneDisplay.style.display = 'block';
        } else {
            zoneDisplay.style.display = 'none';
        }
    }
    setTimeout(reportSize, 50);
}

function reportSize() {
    if (!hasClockMessages()) return;
    window.postClockMessage('clockSize', { width: document.body.scrollWidth, height: document.body.scrollHeight });
}

function updateConfig(config) {
    for (const key of Object.keys(config)) currentConfig[key] = config[key];
    initializeFormatters();
    document.getElementById('clock-container').className = 'layout-' + currentConfig.layoutPreset +
        ' orientation-' + currentConfig.orientation + ' ' + getSizeClass(currentConfig.iconSize);
    updateClock();
}

function applyTheme(theme) {
    const root = document.documentElement.style;
    root.setProperty('--clock-primary-color', theme.primaryColor);
    root.setProperty('--clock-secondary-color', theme.secondaryColor);
    root.setProperty('--clock-shadow-color', theme.shadowColor);
    root.setProperty('--clock-shadow-intensity', theme.shadowIntensity + 'px');
    root.setProperty('--clock-font-family', theme.fontFamily);
    root.setProperty('--clock-time-weight', theme.timeWeight);
    root.setProperty('--clock-label-weight', theme.labelWeight);
    root.setProperty('--clock-border-radius', theme.borderRadius + 'px');
    if (theme.backgroundColor && theme.backgroundColor !== 'transparent')
        root.setProperty('--clock-bg-color', theme.backgroundColor);
    if (theme.themeIdentifier) {
        for (const name of Array.from(document.body.classList))
            if (name.startsWith('theme-')) document.body.classList.remove(name);
        document.body.classList.add('theme-' + theme.themeIdentifier);
    }
}

function replaceClass(element, prefix, name) {
    for (const existing of Array.from(element.classList))
        if (existing.startsWith(prefix)) element.classList.remove(existing);
    element.classList.add(name);
}

function updateResponsiveClasses(orientation, iconSize) {
    const container = document.getElementById('clock-container');
    replaceClass(container, 'orientation-', 'orientation-' + orientation);
    replaceClass(container, 'size-', getSizeClass(iconSize));
}

function handleClick() {
    if (hasClockMessages()) window.postClockMessage('clockAction', { action: 'tap' });
}

function cleanup() {
    if (timerId) {
        clearInterval(timerId);
        timerId = null;
    }
}

initializeFormatters();
timerId = setInterval(updateClock, 1000);
updateClock();
)";

}  // namespace

// Writes a number that CSS and JavaScript both read, with a point as decimal mark whatever the
// locale. 64 becomes "64.0", 22.4 stays "22.4", and infinities and NaN become "0.0".
std::string ClockPage::number(double value) {
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // which fits the buffer with room to spare. It adds no terminator, so the string is made from
    // the end pointer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // Only whole numbers get the suffix; an exponent form such as 1e+30 would become invalid with
    // ".0" behind it.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    // Scripts and style sheets know neither; nothing stored should hold them, but nothing breaks.
    if (!std::isfinite(value)) text = "0.0";
    return text;
}

// Returns the text as a double-quoted JavaScript literal, quotes included. Bytes not handled below
// pass unchanged, so UTF-8 text stays UTF-8.
std::string ClockPage::stringLiteral(std::string_view text) {
    std::string out;
    // Room for the text and its two quotes; escapes may make it grow further.
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\':
                // The backslash must be escaped as well, or one in the text would combine with the
                // character after it.
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\'':
                out += "\\'";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            // "</script>" would end the element the literal stands in.
            case '<':
                // The script reads the escape back as "<", while the HTML parser, which looks for
                // the end tag before any JavaScript runs, does not see one.
                out += "\\u003C";
                break;
            default:
                // U+2028 and U+2029 end a line inside older script literals.
                if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                    (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
                    // Both characters are three bytes in UTF-8 and differ only in the last, A8 or
                    // A9. The length test above keeps a text cut off after E2 from being read past
                    // its end.
                    out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
                    // Skips the two remaining bytes; the loop's own increment passes the first.
                    i += 2;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

// Appends the page strictly from top to bottom: each fixed block leaves elements or braces open
// that the next append relies on, so the order of the appends is part of the syntax.
std::string ClockPage::buildPage(const ClockConfiguration& c, DockOrientation orientation, double iconSize) {
    const PageValues v(c);
    const Size size = clockRenderSize(c, orientation, iconSize);
    const bool vertical = orientation == DockOrientation::vertical;
    const std::string orientationText(orientationName(orientation));
    // Formatted once and used for the minimum height, the configuration and the final call.
    const std::string icon = number(iconSize);

    std::string page;
    page.reserve(kPageReserve);
    page += kHead;
    // Writes one declaration into the open :root block: a value of "8.0" with the unit "px" gives
    // "--clock-border-radius: 8.0px;". The views may point at temporaries, since the text is
    // copied before the call returns.
    const auto variable = [&page](std::string_view name, std::string_view value, std::string_view unit = {}) {
        page.append("    ").append(name).append(": ").append(value).append(unit).append(";\n");
    };
    variable("--clock-primary-color", v.primary);
    variable("--clock-secondary-color", v.secondary);
    variable("--clock-shadow-color", v.shadow);
    // The unit is added here, whereas the update script sends the bare number and applyTheme
    // appends 'px' itself.
    variable("--clock-shadow-intensity", number(v.theme.shadowIntensity), "px");
    variable("--clock-font-family", cssFontStack(v.theme.fontFamily));
    variable("--clock-time-weight", weight(v.theme.timeFontWeight));
    variable("--clock-label-weight", weight(v.theme.labelFontWeight));
    variable("--clock-bg-color", v.background);
    variable("--clock-border-radius", number(cornerRadius(c.cornerRadiusPreset)), "px");
    variable("--clock-transition-speed", number(c.transitionSpeed), "s");
    // The leading brace closes :root. The body reads its colours, radius and font through the
    // variables, so applyTheme can change them later by setting inline properties on the root
    // element.
    page +=
        "}\nbody {\n    background: var(--clock-bg-color);\n    border-radius: var(--clock-border-radius);\n"
        "    display: flex;\n    align-items: center;\n    justify-content: center;\n";
    // The dock's thickness is the icon size: a vertical clock is that wide and as tall as its
    // content, a horizontal one that tall and as wide as its content.
    page.append("    width: ").append(number(vertical ? iconSize : size.width)).append("px;\n");
    page.append("    height: ").append(number(vertical ? size.height : iconSize)).append("px;\n");
    page +=
        "    font-family: var(--clock-font-family);\n    overflow: hidden;\n    cursor: pointer;\n"
        "    user-select: none;\n    -webkit-user-select: none;\n}\n";
    // Written whatever the current theme is, because applyTheme can later give the body the class
    // that turns it on.
    page +=
        "body.theme-liquidGlass {\n    backdrop-filter: blur(20px) saturate(180%);\n"
        "    -webkit-backdrop-filter: blur(20px) saturate(180%);\n"
        "    border: 1px solid rgba(255, 255, 255, 0.3);\n"
        "    box-shadow: 0 8px 32px rgba(0, 0, 0, 0.2), inset 0 4px 20px rgba(255, 255, 255, 0.3);\n}\n";
    // More specific than the plain body rule, so it overrides the height above: a vertical body
    // grows with its rows but never gets lower than the icon.
    page.append("body.orientation-vertical { height: auto; min-height: ").append(icon).append("px; }\n");
    page += kRules;
    // All three size classes are written, and getSizeClass picks one: below 40 small, below 80
    // medium, otherwise large. For an icon of 64 the medium class applies, with a font of 22.4px.
    page.append(".size-small { font-size: ").append(number(iconSize * 0.4)).append("px; }\n");
    // Needs !important for the same reason as the vertical rules: updateClock's inline display
    // would otherwise bring the lines back.
    page += ".size-small #date-display, .size-small #timezone-display { display: none !important; }\n";
    page.append(".size-medium { font-size: ").append(number(iconSize * 0.35)).append("px; }\n");
    page.append(".size-large { font-size: ").append(number(iconSize * 0.3)).append("px; }\n");
    page += kTextRules;
    // size-medium is only a starting class; the call at the end of the script replaces it with the
    // one for the real icon size. The theme- class on the body is the one applyTheme removes and
    // replaces by its prefix.
    page.append("<body onclick=\"handleClick()\" class=\"orientation-")
        .append(orientationText)
        .append(" theme-")
        .append(themeIdentifier(c))
        .append("\">\n<div id=\"clock-container\" class=\"layout-")
        .append(toRaw(c.layoutPreset()))
        .append(" orientation-")
        .append(orientationText)
        .append(" size-medium\">\n");
    page += kDocument;
    // Must stand between the two script blocks, as the code after it reads currentConfig at once.
    // Its keys are the ones updateConfig overwrites.
    page += "let currentConfig = {\n";
    // The script tests only for '12h'; any other raw value gives a 24-hour clock, which has no
    // period.
    page.append("    format: ").append(stringLiteral(toRaw(c.timeFormat))).append(",\n");
    // The flags are what the preset leaves visible, not the raw settings. Seconds also need a
    // horizontal clock, which updateClock checks itself.
    page.append("    showSeconds: ").append(boolean(v.visible.showSeconds)).append(",\n");
    page.append("    showDate: ").append(boolean(v.visible.showDate)).append(",\n");
    page.append("    showWeekday: ").append(boolean(v.visible.showWeekday)).append(",\n");
    page.append("    showTimezone: ").append(boolean(v.visible.showTimezone)).append(",\n");
    // Has an effect only while the zone line shows, since the offset is appended to the zone's
    // name.
    page.append("    showTimezoneOffset: ").append(boolean(v.visible.showTimezoneOffset)).append(",\n");
    // An empty identifier counts as false in the script: the formatters then use the engine's own
    // zone and no offset is worked out.
    page.append("    timezone: ").append(stringLiteral(c.timezone.identifier)).append(",\n");
    page.append("    layoutPreset: ").append(stringLiteral(toRaw(c.layoutPreset()))).append(",\n");
    // Compared with 'long' in the script; every other value gives the short month and day without
    // a year.
    page.append("    dateFormat: ").append(stringLiteral(toRaw(c.dateFormat))).append(",\n");
    page.append("    orientation: ").append(stringLiteral(orientationText)).append(",\n");
    page.append("    iconSize: ").append(icon).append("\n};\n");
    page += kFunctions;
    // Comes after the functions, which it needs, and corrects the container's provisional size
    // class. The closing tags end what kDocument and the body tag opened.
    page.append("updateResponsiveClasses(").append(stringLiteral(orientationText)).append(", ").append(icon);
    page += ");\n</script>\n</body>\n</html>\n";
    return page;
}

// Returns statements for a page made by buildPage, which must have finished its script, since they
// call its functions. They change the page in place, so its timer keeps running.
std::string ClockPage::buildUpdateScript(const ClockConfiguration& c, DockOrientation orientation,
                                         double iconSize) {
    const PageValues v(c);
    const std::string orientationText(orientationName(orientation));
    // updateConfig copies these keys over currentConfig one by one, so a key left out would keep
    // its old value. It then rebuilds the formatters before redrawing, which is how a new zone,
    // time format or date format takes effect.
    const std::string config = ObjectText()
                                   .add("format", stringLiteral(toRaw(c.timeFormat)))
                                   .add("showSeconds", boolean(v.visible.showSeconds))
                                   .add("layoutPreset", stringLiteral(toRaw(c.layoutPreset())))
                                   .add("showDate", boolean(v.visible.showDate))
                                   .add("showWeekday", boolean(v.visible.showWeekday))
                                   .add("showTimezone", boolean(v.visible.showTimezone))
                                   .add("showTimezoneOffset", boolean(v.visible.showTimezoneOffset))
                                   .add("timezone", stringLiteral(c.timezone.identifier))
                                   .add("dateFormat", stringLiteral(toRaw(c.dateFormat)))
                                   .add("orientation", stringLiteral(orientationText))
                                   .add("iconSize", number(iconSize))
                                   .str();
    // The keys are the property names applyTheme reads. shadowIntensity and borderRadius must stay
    // bare numbers, because a unit here would be doubled by the 'px' added there.
    const std::string theme = ObjectText()
                                  .add("primaryColor", stringLiteral(v.primary))
                                  .add("secondaryColor", stringLiteral(v.secondary))
                                  .add("shadowColor", stringLiteral(v.shadow))
                                  .add("shadowIntensity", number(v.theme.shadowIntensity))
                                  .add("backgroundColor", stringLiteral(v.background))
                                  .add("fontFamily", stringLiteral(cssFontStack(v.theme.fontFamily)))
                                  .add("timeWeight", weight(v.theme.timeFontWeight))
                                  .add("labelWeight", weight(v.theme.labelFontWeight))
                                  .add("borderRadius", number(cornerRadius(c.cornerRadiusPreset)))
                                  .add("themeIdentifier", stringLiteral(themeIdentifier(c)))
                                  .str();
    std::string script;
    script.reserve(config.size() + theme.size() + kWrapperReserve);
    // updateConfig goes first: it replaces the container's whole class list and redraws.
    // applyTheme touches only the root's variables and the body's theme- class, so it does not
    // undo that.
    script.append("updateConfig(").append(config).append(");\napplyTheme(").append(theme).append(");\n");
    script.append("updateResponsiveClasses(").append(stringLiteral(orientationText)).append(", ");
    script.append(number(iconSize)).append(");");
    return script;
}

}  // namespace wharfside
