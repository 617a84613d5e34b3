// The Layout, Appearance and Position sections of the properties editor.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <set>

#include "controls/EdgePickerView.h"
#include "controls/TextStyle.h"
#include "dock/context/DockContext.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/views/DockGlassViews.h"
#include "dock/window/CustomWindow.h"
#include "model/AppSettings.h"
#include "model/CopyableDockSettings.h"
#include "model/DockState.h"
#include "platform/VisibleName.h"
#include "ui/properties/DockPropertiesContent.h"
#include "ui/properties/FixedEdgePaddingInputs.h"
#include "ui/properties/PropertiesControls.h"

namespace wharfside {

namespace {

// Used in two ways: as the Default size when the system gives no tile size, and as the unit for
// setIconSize, which is passed a multiple of it.
constexpr double kStandardIconSize = 45;

// One blur choice: the label is shown, the key identifies the entry in the combo box, and the
// material is what gets written to the dock.
struct BlurIntensity {
    const char* label;
    const char* key;
    int material;
};
// The order here is the order in the combo box. The keys must match the strings blurIntensityKey
// returns, or findData gives -1 and the box shows no selection.
constexpr BlurIntensity kBlurIntensities[] = {
    {"Ultra Light", "ultra_light", VisualEffectMaterial::titlebar},
    {"Light", "light", VisualEffectMaterial::selection},
    {"Medium", "medium", VisualEffectMaterial::menu},
    {"Dark", "dark", VisualEffectMaterial::sidebar},
    {"Ultra Dark", "ultra_dark", VisualEffectMaterial::hudWindow},
};

// Cuts toward zero instead of rounding, so 49.9 becomes "49".
QString wholeNumber(double value) {
    return QString::number(static_cast<long long>(std::trunc(value)));
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setContentsMargins(0, 4, 0, 4);
    return line;
}

QString quoted(const std::string& name) {
    return QString::fromUtf8("\u2018") + QString::fromStdString(visibleName(name)) +
           QString::fromUtf8("\u2019");
}

// The pickers use the segment index as an index into this array, and indexOf does the reverse.
// Change the order in both places or a click selects a different alignment from the one shown.
constexpr DockEdgeAlignment kAlignments[] = {DockEdgeAlignment::leading, DockEdgeAlignment::center,
                                             DockEdgeAlignment::trailing};
constexpr DockEdge kEdges[] = {DockEdge::left, DockEdge::right, DockEdge::top, DockEdge::bottom};

// Returns null both for a placement that isn't in the map and for one with an empty name list, so
// callers need a single test. The pointer leads into the occupancy map, which must outlive its
// use.
const std::vector<std::string>* namesAt(const NotchPlacementOccupancy& occupancy, DockEdge edge,
                                        DockEdgeAlignment alignment) {
    const auto found = occupancy.find(NotchPlacement{edge, alignment});
    return found == occupancy.end() || found->second.empty() ? nullptr : &found->second;
}

// The words depend on which way the edge runs: leading is "Left" on the top edge but "Top" on the
// left edge.
QString plainNotchAlignmentTitle(DockEdgeAlignment alignment, DockEdge edge) {
    const bool horizontal = edge == DockEdge::top || edge == DockEdge::bottom;
    switch (alignment) {
        case DockEdgeAlignment::leading:
            return horizontal ? "Left" : "Top";
        case DockEdgeAlignment::center:
            return "Center";
        case DockEdgeAlignment::trailing:
            return horizontal ? "Right" : "Bottom";
    }
    return {};
}

int indexOf(DockEdgeAlignment alignment) {
    return alignment == DockEdgeAlignment::leading ? 0 : alignment == DockEdgeAlignment::center ? 1 : 2;
}

}  // namespace

// Texts.

QString DockPropertiesContent::edgeAlignmentTitle(DockEdgeAlignment alignment, bool fullWidth,
                                                  std::optional<DockEdge> pinnedEdge) {
    // With no pinned edge both comparisons are false, so the titles fall back to "Left" and
    // "Right".
    const bool vertical = pinnedEdge == DockEdge::left || pinnedEdge == DockEdge::right;
    switch (alignment) {
        case DockEdgeAlignment::leading:
            // Full width is tested first: the alignment then concerns the content inside the dock,
            // and the neutral "Start" and "End" are used whichever edge is pinned.
            return fullWidth ? "Start" : vertical ? "Top" : "Left";
        case DockEdgeAlignment::center:
            return "Center";
        case DockEdgeAlignment::trailing:
            return fullWidth ? "End" : vertical ? "Bottom" : "Right";
    }
    return {};
}

// Only the leading and trailing titles depend on the orientation; the other three read the same
// for both.
QString DockPropertiesContent::dragHandleSideTitle(DockDragHandleSide side, DockOrientation orientation) {
    const bool vertical = orientation == DockOrientation::vertical;
    switch (side) {
        case DockDragHandleSide::automatic:
            return "Automatic";
        case DockDragHandleSide::screenEdge:
            return "Screen edge";
        case DockDragHandleSide::inward:
            return "Inward";
        case DockDragHandleSide::leading:
            return vertical ? "Top" : "Left";
        case DockDragHandleSide::trailing:
            return vertical ? "Bottom" : "Right";
    }
    return {};
}

QString DockPropertiesContent::joinedNameList(const std::vector<QString>& names) {
    if (names.empty()) return {};
    if (names.size() == 1) return names.front();
    // Takes all names but the last, which needs at least two. A, B, C give "A, B and C"; with A, B
    // the join returns just "A", giving "A and B".
    QStringList first(names.begin(), names.end() - 1);
    return first.join(", ") + " and " + names.back();
}

// Collects the names at all three alignments of an edge into one mark. An edge nobody uses gets no
// entry at all, so the map holds only edges to be marked. A name found at two alignments is listed
// twice.
std::map<DockEdge, QString> DockPropertiesContent::notchEdgeMarks(const NotchPlacementOccupancy& occupancy) {
    std::map<DockEdge, QString> marks;
    for (const DockEdge edge : kEdges) {
        std::vector<QString> names;
        for (const auto alignment : kAlignments)
            if (const auto* here = namesAt(occupancy, edge, alignment))
                for (const auto& name : *here) names.push_back(quoted(name));
        if (!names.empty()) marks[edge] = "Also used by " + joinedNameList(names);
    }
    return marks;
}

QString DockPropertiesContent::notchAlignmentTitle(DockEdgeAlignment alignment, DockEdge edge,
                                                   const NotchPlacementOccupancy& occupancy) {
    QString title = plainNotchAlignmentTitle(alignment, edge);
    // The bullet on the segment is the same sign that starts the line from notchOccupancySummary,
    // which tells who uses the spot.
    if (namesAt(occupancy, edge, alignment)) title += QString::fromUtf8(" \u2022");
    return title;
}

// Unlike the edge marks, this names the spot as well: on the top edge, Work at leading and Games
// at trailing give "Also used by ‘Work’ (Left) and ‘Games’ (Right)." after the bullet.
QString DockPropertiesContent::notchOccupancySummary(DockEdge edge,
                                                     const NotchPlacementOccupancy& occupancy) {
    std::vector<QString> entries;
    for (const auto alignment : kAlignments)
        if (const auto* here = namesAt(occupancy, edge, alignment))
            for (const auto& name : *here)
                entries.push_back(quoted(name) + " (" + plainNotchAlignmentTitle(alignment, edge) + ")");
    // The empty string tells buildPositionSection to add no caption.
    if (entries.empty()) return {};
    return QString::fromUtf8("\u2022 Also used by ") + joinedNameList(entries) + ".";
}

// Maps many materials onto five keys, and any not listed counts as medium. A dock stored with
// sheet shows as Ultra Light, though picking Ultra Light writes titlebar. Showing the key does not
// change the stored material.
QString DockPropertiesContent::blurIntensityKey(int material) {
    using namespace VisualEffectMaterial;
    if (material == titlebar || material == sheet) return "ultra_light";
    if (material == selection || material == contentBackground) return "light";
    if (material == sidebar) return "dark";
    if (material == hudWindow) return "ultra_dark";
    return "medium";
}

int DockPropertiesContent::blurMaterial(const QString& intensityKey) {
    for (const auto& intensity : kBlurIntensities)
        if (intensityKey == intensity.key) return intensity.material;
    // An unknown key gives the Medium material, the same fallback blurIntensityKey uses in the
    // other direction.
    return VisualEffectMaterial::menu;
}

// What the controls read and write.

DockPropertiesContent::BackgroundStyle DockPropertiesContent::backgroundStyle() const {
    // Glass is tested first because it wins over the blur setting: with both on, the style is
    // Liquid Glass.
    if (state_.isLiquidGlassActive()) return BackgroundStyle::liquidGlass;
    return state_.blurEnabled() ? BackgroundStyle::blur : BackgroundStyle::solid;
}

void DockPropertiesContent::setBackgroundStyle(BackgroundStyle style) {
    DockSettingsService& service = c_.dock.settings();
    if (style == BackgroundStyle::liquidGlass) {
        service.setLiquidGlassEnabled(true, state_.id());
        return;
    }
    // Glass goes off before blur is looked at; while it is active, backgroundStyle reports Liquid
    // Glass whatever the blur setting says.
    service.setLiquidGlassEnabled(false, state_.id());
    const bool blur = style == BackgroundStyle::blur;
    // Going from glass to Solid with blur already off needs no second write, so the service is
    // called only for a real change.
    if (state_.blurEnabled() != blur) service.setBlurEnabled(blur, state_.id());
}

std::vector<PresetValue> DockPropertiesContent::iconSizePresets() const {
    // The callback may be unset and may return no value; both become 0, which picks the standard
    // size below. A tile size of 64 makes Default 64, no value makes it 45.
    const double tile = c_.systemTileSize ? c_.systemTileSize().value_or(0.0) : 0.0;
    return {{"Default", tile > 0 ? tile : kStandardIconSize}, {"Small", 50}, {"Medium", 75}, {"Large", 100}};
}

std::vector<ColorOption> DockPropertiesContent::backgroundColorOptions() {
    std::vector<ColorOption> palette;
    for (const auto& theme : colorThemes()) {
        // Offers at most the first nine themes, in the order colorThemes gives them.
        if (palette.size() == 9) break;
        palette.push_back({QString::fromStdString(theme.name), theme.color});
    }
    return palette;
}

NotchPlacementOccupancy DockPropertiesContent::notchOccupancy() const {
    const auto entry = NotchPlacementEntry::of(state_);
    // If the state yields no placement entry there is nothing to compare, and the empty map leaves
    // the edges and segments unmarked.
    if (!entry) return {};
    return notchPlacementOccupancy(*entry, c_.dock.settings().notchPlacementEntries());
}

bool DockPropertiesContent::bottomNotchAllowed() const {
    const AppSettings* settings = c_.dock.services.appSettings;
    // Without app settings the answer is no, so the bottom edge is opened only by an explicit
    // setting.
    return settings && settings->disableNativeMacOSDock();
}

// Joins the values that decide which rows exist and how they are labelled. Controls without a
// refresher, such as the layout, style, orientation, mode and alignment pickers, can't update in
// place, so their values must be in here for a change to be noticed. Plain slider values are left
// out because refreshers handle them.
QString DockPropertiesContent::rowShape() const {
    const DockState& s = state_;
    QStringList shape;
    shape << QString::number(int(s.layoutMode())) << QString::number(int(s.mode()))
          << QString::number(s.magnification().enabled) << QString::number(s.blurEnabled())
          << QString::number(s.isLiquidGlassActive()) << QString::number(s.borderEnabled())
          << QString::number(s.fullWidthEnabled()) << QString::number(int(s.orientation()))
          << QString::number(s.pinnedEdge() ? int(*s.pinnedEdge()) : -1)
          << QString::number(int(s.edgeAlignment())) << QString::number(s.showOnAllScreens())
          << QString::number(s.hideOnWindowHover()) << QString::number(s.autohideEnabled())
          << QString::number(s.collapseMode() == CollapseMode::none) << QString::number(s.hotkeyEnabled());
    // The marks depend on other docks as well, so this dock's own values above would not reveal
    // that another notch has moved.
    if (s.layoutMode() == DockLayoutMode::notch) {
        const auto occupancy = notchOccupancy();
        // Uses the same fallback to the top edge as buildPositionSection, so the summary compared
        // here is the one shown there.
        const DockEdge edge = s.pinnedEdge().value_or(DockEdge::top);
        for (const auto& [markedEdge, mark] : notchEdgeMarks(occupancy))
            shape << QString::number(int(markedEdge)) + mark;
        shape << notchOccupancySummary(edge, occupancy) << QString::number(bottomNotchAllowed());
    }
    return shape.join('|');
}

// Sections.

void DockPropertiesContent::buildLayoutSection(QVBoxLayout* rows) {
    // The id is copied into the callbacks, which run long after this method has returned.
    const Uuid id = state_.id();
    auto* picker = new SegmentedPicker({"Dock", "Notch"}, "Layout", [this, id](int index) {
        c_.dock.settings().setLayoutMode(index == 0 ? DockLayoutMode::dock : DockLayoutMode::notch, id);
    });
    picker->setObjectName("dockProperties.layoutPicker");
    picker->setCurrent(state_.layoutMode() == DockLayoutMode::dock ? 0 : 1);
    addRow(rows, "Layout",
           QString("Dock is the familiar bar. Notch is a black shape welded to a screen edge that folds to a "
                   "small pill."),
           picker);
    if (state_.layoutMode() == DockLayoutMode::notch)
        rows->addWidget(
            makeCaption("Notch turns this dock into a black shape welded to a screen edge that folds to "
                        "a small pill and unfolds when you reach it. Position, collapse and auto-hide "
                        "settings that don't apply are set aside."));
}

// Adds the rows from top to bottom and leaves early where the layout mode, glass or a switched-off
// border makes the rest pointless. Controls whose value can change without altering the set of
// rows push a refresher that reads the state again.
void DockPropertiesContent::buildAppearanceSection(QVBoxLayout* rows) {
    const Uuid id = state_.id();
    DockSettingsService& service = c_.dock.settings();
    // Lambdas that capture s by reference reach the dock's state itself and not a copy, so a
    // refresh reads current values. The state must therefore outlive the controls and the
    // refreshers.
    DockState& s = state_;
    rows->addWidget(new SubsectionHeader("Icon"));

    // The slider works in pixels, but the service takes a multiple of the standard size: 90 px is
    // passed on as 2.0.
    auto* size =
        new PresetSliderRow(iconSizePresets(),
                            {[&s] { return s.storedIconSize(); },
                             [&service, id](double v) { service.setIconSize(v / kStandardIconSize, id); }},
                            {20, 128, 1}, [](double v) { return wholeNumber(v) + " px"; });
    size->setAccessibleName("Icon size");
    refreshers_.push_back([size] { size->refresh(); });
    addRow(rows, "Size", QString("Controls the size of the dock"), size);

    // The index is cast straight to the preset enum, so the labels must stay in the order of its
    // values.
    auto* spacing =
        new SegmentedPicker({"Default", "Roomy", "Spacious"}, "App spacing", [&service, id](int index) {
            service.setItemSpacingPreset(static_cast<DockItemSpacingPreset>(index), id);
        });
    // One lambda sets the first value and later serves as the refresher, so both read the state
    // the same way.
    auto showSpacing = [spacing, &s] { spacing->setCurrent(static_cast<int>(s.itemSpacingPreset())); };
    showSpacing();
    refreshers_.push_back(showSpacing);
    addRow(rows, "App Spacing", QString("Controls the gap between dock apps and widgets"), spacing);

    // A notch gets the icon rows only; magnification, background and border are for the dock
    // layout.
    if (s.layoutMode() != DockLayoutMode::dock) return;

    auto* magnify = new QCheckBox("Magnification");
    magnify->setObjectName("dock.magnification.enabled");
    magnify->setAccessibleName("Magnification");
    magnify->setChecked(s.magnification().enabled);
    // clicked comes from the user and is not emitted by setChecked, so the refresher below can set
    // the box without writing the value back. The other switches rely on this too.
    connect(magnify, &QCheckBox::clicked, this,
            [this](bool on) { writeMagnification([on](DockMagnificationSettings& m) { m.enabled = on; }); });
    refreshers_.push_back([magnify, &s] { magnify->setChecked(s.magnification().enabled); });
    addRow(rows, "Magnification", QString("Enlarge nearby icons as the pointer moves along the dock"),
           magnify);
    // The two sliders exist only while magnification is on, which is why rowShape includes that
    // flag.
    if (s.magnification().enabled) {
        // Each slider changes one field through writeMagnification and leaves the others to it.
        // The step of 0.1 matches the one decimal shown.
        auto* maxScale = new PresetSliderRow(
            {},
            {[&s] { return s.magnification().maxScale; },
             [this](double v) { writeMagnification([v](DockMagnificationSettings& m) { m.maxScale = v; }); }},
            {DockMagnificationSettings::kMaxScaleRange.minimum,
             DockMagnificationSettings::kMaxScaleRange.maximum, 0.1},
            [](double v) { return QString::asprintf("%.1f", v); });
        maxScale->setAccessibleName("Maximum magnification");
        refreshers_.push_back([maxScale] { maxScale->refresh(); });
        addRow(rows, "Maximum size", QString("Largest icon size while magnified"), maxScale);
        auto* falloff = new PresetSliderRow(
            {},
            {[&s] { return s.magnification().falloffRadius; },
             [this](double v) {
                 writeMagnification([v](DockMagnificationSettings& m) { m.falloffRadius = v; });
             }},
            {DockMagnificationSettings::kFalloffRadiusRange.minimum,
             DockMagnificationSettings::kFalloffRadiusRange.maximum, 1},
            [](double v) { return wholeNumber(v) + " px"; });
        falloff->setAccessibleName("Magnification falloff radius");
        refreshers_.push_back([falloff] { falloff->refresh(); });
        addRow(rows, "Falloff radius", QString("How far magnification spreads to neighbouring icons"),
               falloff);
    }

    rows->addWidget(divider());
    rows->addWidget(new SubsectionHeader("Background"));
    // Read once for the whole build, so the background and border rows agree on whether glass is
    // active.
    const bool glass = s.isLiquidGlassActive();
    // The segment order must match the BackgroundStyle values, since the index is cast both when
    // reading and when writing.
    auto* style =
        new SegmentedPicker({"Liquid Glass", "Blur", "Solid"}, "Background style",
                            [this](int index) { setBackgroundStyle(static_cast<BackgroundStyle>(index)); });
    style->setCurrent(static_cast<int>(backgroundStyle()));
    addRow(rows, "Style", QString("Liquid Glass, blur material or solid fill"), style);
    if (glass) {
        auto* glassStyle =
            new SegmentedPicker({"Clear", "Frosted"}, "Glass style", [&service, id](int index) {
                service.setLiquidGlassStyle(static_cast<DockLiquidGlassStyle>(index), id);
            });
        auto showGlass = [glassStyle, &s] { glassStyle->setCurrent(static_cast<int>(s.liquidGlassStyle())); };
        showGlass();
        refreshers_.push_back(showGlass);
        addRow(rows, "Glass", QString("Clear is plain glass; Frosted adds a soft white veil"), glassStyle);
    } else {
        if (s.blurEnabled()) {
            // Shown for blur only. The box finds its entry by key and not by position, so the
            // lookup doesn't depend on the order of the table.
            auto* intensity = new QComboBox;
            intensity->setAccessibleName("Blur intensity");
            turnPageWithWheel(intensity);
            for (const auto& choice : kBlurIntensities) intensity->addItem(choice.label, QString(choice.key));
            auto showIntensity = [intensity, &s] {
                // setCurrentIndex would emit currentIndexChanged; the blocker keeps a refresh from
                // looking like a change and ends with the lambda.
                const QSignalBlocker quiet(intensity);
                intensity->setCurrentIndex(intensity->findData(blurIntensityKey(s.blurMaterial())));
            };
            showIntensity();
            refreshers_.push_back(showIntensity);
            // activated fires for a choice made by the user, not for setCurrentIndex, so showing
            // the stored value writes nothing.
            connect(intensity, &QComboBox::activated, this, [intensity, &service, id](int index) {
                service.setBlurMaterial(blurMaterial(intensity->itemData(index).toString()), id);
            });
            addRow(rows, "Intensity", QString("Controls blur strength"), intensity);
        }
        auto* background =
            new ColorSwatchRow(backgroundColorOptions(),
                               {[&s] { return s.backgroundColor(); },
                                [&service, id](const Color& c) { service.setBackgroundColor(c, id); }},
                               "Background color");
        // The swatches draw themselves at half opacity while disabled.
        background->setEnabled(!s.blurEnabled());
        refreshers_.push_back([background] { background->refresh(); });
        addRow(rows, "Color", QString("Used when style is Solid"), background);
        // The stored value is a fraction and is shown as a percentage: 0.5 reads "50%". The slider
        // moves in steps of five percent.
        auto* opacity = new PresetSliderRow(
            {{"100%", 1.0}, {"85%", 0.85}, {"70%", 0.7}},
            {[&s] { return s.backgroundOpacity(); },
             [&service, id](double v) { service.setBackgroundOpacity(v, id); }},
            {kDockBackgroundOpacityRange.minimum, kDockBackgroundOpacityRange.maximum, 0.05},
            [](double v) { return wholeNumber(v * 100) + "%"; });
        refreshers_.push_back([opacity] { opacity->refresh(); });
        addRow(rows, "Opacity", QString("Overall background transparency"), opacity);
    }

    rows->addWidget(divider());
    rows->addWidget(new SubsectionHeader("Border"));
    if (glass) {
        rows->addWidget(
            makeCaption("Liquid Glass draws its own edge, so the border is off while it's selected."));
        return;
    }
    auto* border = makeSwitch("Border");
    border->setChecked(s.borderEnabled());
    connect(border, &QCheckBox::clicked, this, [&service, id](bool on) { service.setBorderEnabled(on, id); });
    refreshers_.push_back([border, &s] { border->setChecked(s.borderEnabled()); });
    addRow(rows, "Border", QString("Show a border around the dock"), border);
    // The switch itself stays when the border is off; only width and color go. Turning it on
    // changes rowShape, which lists the flag.
    if (!s.borderEnabled()) return;
    auto* width = new PresetSliderRow(
        {{"Hairline", 0.5}, {"Thin", 1.0}, {"Bold", 2.0}},
        {[&s] { return s.borderWidth(); }, [&service, id](double v) { service.setBorderWidth(v, id); }},
        {kDockBorderWidthRange.minimum, kDockBorderWidthRange.maximum, 0.5},
        [](double v) { return QString::asprintf("%.1f px", v); });
    refreshers_.push_back([width] { width->refresh(); });
    addRow(rows, "Width", QString("Thickness of the border"), width);
    // Soft White and Bright White differ only in the last component, 0.2 against 0.5.
    auto* borderColor = new ColorSwatchRow(
        {{"Clear", Color::clear()},
         {"Soft White", {1, 1, 1, 0.2}},
         {"Bright White", {1, 1, 1, 0.5}},
         {"Dark", {0, 0, 0, 0.25}}},
        {[&s] { return s.borderColor(); }, [&service, id](const Color& c) { service.setBorderColor(c, id); }},
        "Border color");
    refreshers_.push_back([borderColor] { borderColor->refresh(); });
    addRow(rows, "Color", QString("Border color and opacity"), borderColor);
}

// Builds one of three sets of rows: notch, fixed or floating. The screens rows are common to all
// of them, while the notch branch returns before the rows that a notch has no use for.
void DockPropertiesContent::buildPositionSection(QVBoxLayout* rows) {
    const Uuid id = state_.id();
    DockSettingsService& service = c_.dock.settings();
    DockState& s = state_;

    // Shared by the notch and dock branches and called once in either. It may capture everything
    // by reference because it runs before this method returns; the callbacks inside outlive it and
    // copy the id.
    auto addScreensRows = [&] {
        auto* all = makeSwitch("Show on All Screens");
        all->setChecked(s.showOnAllScreens());
        connect(all, &QCheckBox::clicked, this, [this, id](bool on) {
            // The change is made inside updateDock because applyShowOnAllScreens needs the dock's
            // window, which is handed to the callback.
            c_.dock.settings().updateDock(id, [this, on, id](CustomWindow& window) {
                c_.dock.settings().applyShowOnAllScreens(on, window, id);
            });
        });
        refreshers_.push_back([all, &s] { all->setChecked(s.showOnAllScreens()); });
        addRow(rows, "Show on All Screens", QString("Mirror this dock on every connected display"), all);
        auto* host = new QWidget;
        // Only an empty host is made here. The layout belongs to the host widget and goes away
        // with it, so screensHost_ is set anew on each build.
        screensHost_ = new QVBoxLayout(host);
        screensHost_->setContentsMargins(0, 0, 0, 0);
        addRow(rows, "Allowed Screens",
               s.showOnAllScreens() ? QString("Ignored while this dock is shown on every connected display")
                                    : QString("Limit which screens can show this dock"),
               host);
    };

    if (s.layoutMode() == DockLayoutMode::notch) {
        const auto occupancy = notchOccupancy();
        // A notch with no pinned edge is treated as sitting on the top edge, for the picker,
        // titles and captions alike.
        const DockEdge edge = s.pinnedEdge().value_or(DockEdge::top);
        // Changing the edge keeps the alignment, which is read at the click and not at build time.
        auto* picker = new EdgePickerView(edge, [this, id](DockEdge chosen) {
            c_.dock.settings().setNotchPosition(chosen, state_.edgeAlignment(), id);
        });
        // Starts with every edge disabled and takes out the allowed ones. If left, right and top
        // are allowed, the bottom edge is what remains.
        std::set<DockEdge> disabled(std::begin(kEdges), std::end(kEdges));
        for (const DockEdge allowed : allowedNotchEdges(bottomNotchAllowed())) disabled.erase(allowed);
        picker->setDisabledEdges(disabled);
        // The edge argument is ignored, so every disabled edge gives the same hint about the
        // bottom edge setting.
        picker->setDisabledHint([](DockEdge) -> std::optional<QString> {
            return QString::fromUtf8("Turn on \u201c") + AppSettings::kBottomEdgeTitle +
                   QString::fromUtf8("\u201d in Settings \u203a General to place a notch there");
        });
        picker->setMarkedEdges(notchEdgeMarks(occupancy));
        addRow(rows, "Notch Edge", QString("The screen edge the notch sits on."), picker);

        auto* column = new QWidget;
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(4);
        QStringList titles;
        for (const auto alignment : kAlignments) titles << notchAlignmentTitle(alignment, edge, occupancy);
        // Writes the edge along with the alignment. For a notch without a pinned edge, the first
        // pick here therefore also stores the top edge.
        auto* alignment = new SegmentedPicker(titles, "Notch Alignment", [this, id, edge](int index) {
            c_.dock.settings().setNotchPosition(edge, kAlignments[index], id);
        });
        alignment->setCurrent(indexOf(s.edgeAlignment()));
        columnLayout->addWidget(alignment);
        if (const QString summary = notchOccupancySummary(edge, occupancy); !summary.isEmpty())
            columnLayout->addWidget(makeCaption(summary));
        // Only the top edge gets this caption, since it explains how the notch sits relative to
        // the top panel; the text differs between the center and the two ends.
        if (edge == DockEdge::top)
            columnLayout->addWidget(makeCaption(
                s.edgeAlignment() == DockEdgeAlignment::center
                    ? "In the middle of the top edge the notch sits over the top panel and joins the camera "
                      "notch on laptops that have one."
                    : "At the left or right of the top edge the notch hangs just below the top panel."));
        addRow(rows, "Alignment",
               QString("Where along the edge the notch sits. It folds to a small pill at that spot."),
               column);
        addScreensRows();
        // Orientation, mode, padding, drag handle, edge spacing and full width are not offered for
        // a notch.
        return;
    }

    auto* orientation = new SegmentedPicker(
        {"Horizontal", "Vertical"}, "Orientation",
        [&service, id](int index) { service.setOrientation(static_cast<DockOrientation>(index), id); });
    orientation->setCurrent(static_cast<int>(s.orientation()));
    addRow(rows, "Orientation", QString("Horizontal or vertical layout"), orientation);

    auto* mode = new SegmentedPicker({"Floating", "Fixed"}, "Mode", [this, id](int index) {
        const DockMode chosen = static_cast<DockMode>(index);
        // The edge is the one the dock has now, before the change is queued.
        const auto edge = state_.pinnedEdge();
        // The callback copies the mode, edge and id, so it doesn't depend on this click handler
        // still running when it is called.
        c_.dock.settings().updateDock(id, [this, chosen, edge, id](CustomWindow&) {
            c_.dock.settings().updatePosition(id, chosen, edge);
        });
    });
    mode->setCurrent(static_cast<int>(s.mode()));
    addRow(rows, "Mode", QString("Floating docks can be placed anywhere"), mode);

    if (s.mode() == DockMode::fixed) {
        // Picking an edge writes fixed mode together with it, so the two can't be stored apart
        // from here.
        auto* edge = new EdgePickerView(s.pinnedEdge(), [this, id](DockEdge chosen) {
            c_.dock.settings().updateDock(id, [this, chosen, id](CustomWindow&) {
                c_.dock.settings().updatePosition(id, DockMode::fixed, chosen);
            });
        });
        edge->setMinimumHeight(EdgePickerView::kHeight);
        addRow(rows, "Pinned Edge", QString("Choose which edge to pin to"), edge);

        // The titles depend on full width and the pinned edge. On the left edge they read Top,
        // Center, Bottom, and with full width Start, Center, End. Both values are in rowShape, so
        // the titles are made anew when either changes.
        QStringList titles;
        for (const auto alignment : kAlignments)
            titles << edgeAlignmentTitle(alignment, s.fullWidthEnabled(), s.pinnedEdge());
        auto* alignment = new SegmentedPicker(
            titles, s.fullWidthEnabled() ? "Content Alignment" : "Edge Alignment",
            [&service, id](int index) { service.setEdgeAlignment(kAlignments[index], id); });
        alignment->setCurrent(indexOf(s.edgeAlignment()));
        addRow(rows, "Alignment",
               s.fullWidthEnabled() ? QString("Align content inside the full-width dock")
                                    : QString("Position along the edge"),
               alignment);

        // Makes a getter and setter for one side of the padding, chosen by a pointer to member, so
        // the four inputs share one piece of code.
        auto side = [this, &s](double DockEdgePadding::*member) {
            return DoubleBinding{[&s, member] { return s.fixedEdgePadding().*member; },
                                 [this, &s, member](double v) {
                                     // The service takes the whole padding, so the current one is
                                     // read first and one side replaced; the other three keep
                                     // their values.
                                     DockEdgePadding padding = s.fixedEdgePadding();
                                     // Infinite, NaN and negative input all become 0: -5 is stored
                                     // as 0, while 12.5 stays 12.5.
                                     padding.*member = std::isfinite(v) && v >= 0 ? v : 0;
                                     c_.dock.settings().setFixedEdgePadding(padding, s.id());
                                 }};
        };
        // The sides go in the order top, right, bottom, left. All four bindings have the same
        // type, so the compiler won't notice a swap.
        auto* padding =
            new FixedEdgePaddingInputs(side(&DockEdgePadding::top), side(&DockEdgePadding::right),
                                       side(&DockEdgePadding::bottom), side(&DockEdgePadding::left));
        refreshers_.push_back([padding] { padding->refresh(); });
        addRow(rows, "Edge Padding", QString("Pixel margins from visible screen edges"), padding);
    } else {
        auto* handle = makeSwitch("Show Drag Handle");
        handle->setChecked(s.showDragIcon());
        connect(handle, &QCheckBox::clicked, this,
                [&service, id](bool on) { service.setShowDragIcon(on, id); });
        refreshers_.push_back([handle, &s] { handle->setChecked(s.showDragIcon()); });
        addRow(rows, "Show Drag Handle", QString("Always show the drag handle"), handle);

        auto* sidePicker = new QComboBox;
        sidePicker->setAccessibleName("Drag Handle Side");
        turnPageWithWheel(sidePicker);
        // Each entry carries its enum value as item data, so the order of the list is free to
        // differ from the enum. The leading and trailing titles follow the orientation, which
        // rowShape covers.
        for (const auto side :
             {DockDragHandleSide::automatic, DockDragHandleSide::screenEdge, DockDragHandleSide::inward,
              DockDragHandleSide::leading, DockDragHandleSide::trailing})
            sidePicker->addItem(dragHandleSideTitle(side, s.orientation()), static_cast<int>(side));
        // Selects by the stored value and blocks signals, so a refresh is silent.
        auto showSide = [sidePicker, &s] {
            const QSignalBlocker quiet(sidePicker);
            sidePicker->setCurrentIndex(sidePicker->findData(static_cast<int>(s.dragHandleSide())));
        };
        showSide();
        refreshers_.push_back(showSide);
        connect(sidePicker, &QComboBox::activated, this, [sidePicker, &service, id](int index) {
            service.setDragHandleSide(static_cast<DockDragHandleSide>(sidePicker->itemData(index).toInt()),
                                      id);
        });
        addRow(
            rows, "Drag Handle Side",
            QString("Inward uses the end farther from the nearest screen border. Automatic keeps the handle "
                    "opposite the collapse button."),
            sidePicker);
    }

    // From here on the rows are the same for fixed and floating docks.
    addScreensRows();

    auto* space = makeSwitch("Space from Edges");
    space->setChecked(s.spaceFromEdges());
    connect(space, &QCheckBox::clicked, this, [&service, id](bool on) { service.setSpaceFromEdges(on, id); });
    refreshers_.push_back([space, &s] { space->setChecked(s.spaceFromEdges()); });
    addRow(rows, "Space from Edges", QString("Adds spacing from screen edges"), space);

    auto* fullWidth = makeSwitch("Full Width");
    fullWidth->setChecked(s.fullWidthEnabled());
    // A floating dock still shows the switch but can't change it. Mode and full width are both in
    // rowShape, so this switch needs no refresher.
    fullWidth->setEnabled(s.mode() == DockMode::fixed);
    connect(fullWidth, &QCheckBox::clicked, this,
            [&service, id](bool on) { service.setFullWidthEnabled(on, id); });
    addRow(rows, "Full Width", QString("Expand to full visible screen size (fixed mode only)"), fullWidth);
}

}  // namespace wharfside
