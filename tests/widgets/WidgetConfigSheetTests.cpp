// The widget configuration sheet: its family table, how each family's page reaches the sheet and its
// creator, loading and saving, and the spacer's settings page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <limits>

#include "controls/ControlPalette.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "widgets/core/SpacerConfigView.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/SystemStatsConfigInfo.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetConfigSheet.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/core/WidgetViews.h"

namespace wharfside {

// A configuration of a family the tests make up, with the field a shelf-like family rewrites on Save.
struct NoteConfiguration {
    Uuid id = Uuid::generate();
    std::string text = "default";
    // Left out of both the JSON and the text below, so a test has to look at the value itself to
    // see whether Save changed it.
    bool cloudSyncEnabled = false;
};
template <>
struct Coder<NoteConfiguration> {
    // Ignores its input and gives a default configuration with a new id.
    static NoteConfiguration decode(JsonView, const CodingPath&) { return {}; }
    static Json encode(const NoteConfiguration& c) {
        return Json{{"id", encodeJson(c.id)}, {"text", c.text}};
    }
};
// The Save test looks for the start of this text in the log, up to the id, so the type name and
// the id must stay in front.
std::string describe(const NoteConfiguration& c) {
    return ConfigurationText("NoteConfiguration").field("id", c.id).field("text", c.text).str();
}

// Widget types of the tests, told apart by their identifier.
constexpr const char* kMadeUpIdentifiers[] = {
    "com.wharfside.widget.note", "com.wharfside.widget.note.cloud",
    // A spacer's identifier, for a configuration of another type; and one in other letters.
    "com.wharfside.widget.spacer", "com.wharfside.widget.SPACER"};

// The number picks an entry of kMadeUpIdentifiers. Each instantiation has its own static metadata,
// so two widgets with the same configuration type can still differ in identifier, and an
// identifier can be paired with a configuration that does not belong to it.
template <class C, int identifier>
struct MadeUpWidget {
    using Configuration = C;
    Uuid id;
    C configuration;
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{kMadeUpIdentifiers[identifier], "Made up", "", "", "", "1"};
        return m;
    }
};
using NoteWidget = MadeUpWidget<NoteConfiguration, 0>;
using CloudNoteWidget = MadeUpWidget<NoteConfiguration, 1>;
using BrokenSpacerWidget = MadeUpWidget<NoteConfiguration, 2>;
using ShoutingSpacerWidget = MadeUpWidget<SpacerConfiguration, 3>;

namespace {

// Deferred deletes are sent by name because processEvents, called outside a running event loop,
// does not carry them out. The rounds repeat so that work posted by one round is handled in the
// next.
void pump() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// What reached the creator of a sheet.
struct Received {
    std::vector<std::any> changes;
    std::vector<std::any> saves;
    WidgetConfigSheet::Callback change() {
        return [this](const std::any& value) { changes.push_back(value); };
    }
    WidgetConfigSheet::Callback save() {
        return [this](const std::any& value) { saves.push_back(value); };
    }
};

// The type must match exactly: an empty value or another type makes any_cast throw, which fails
// the test instead of comparing a wrong value.
template <class C>
C as(const std::any& value) {
    return std::any_cast<C>(value);
}

// --- The spacer's page ------------------------------------------------------------------------

struct SpacerPage {
    // Stands in for the sheet. The page reads and writes `state` through lambdas that capture this
    // fixture, so the fixture must not be moved or copied after construction.
    explicit SpacerPage(SpacerConfiguration start = {}, double example = 64) : state(start) {
        view = std::make_unique<SpacerConfigView>(
            ConfigurationBinding<SpacerConfiguration>{[this] { return state; },
                                                      [this](const SpacerConfiguration& c) {
                                                          // Counted apart from `reported`, so a test can tell
                                                          // a write to the binding from a call of the change
                                                          // callback.
                                                          ++writes;
                                                          state = c;
                                                      }},
            [this](const SpacerConfiguration& c) { reported.push_back(c); }, example);
        view->resize(700, 600);
        view->show();
        pump();
    }
    QString badge(SpacerSizePreset preset) const { return view->presetRow(preset)->badge(); }

    SpacerConfiguration state;
    int writes = 0;
    std::vector<SpacerConfiguration> reported;
    // Declared last and so destroyed first, while the state its binding refers to still exists.
    std::unique_ptr<SpacerConfigView> view;
};

TEST(SpacerConfigView, RowsShowTheirLengthAtTheExampleSizeAndTheCustomSize) {
    SpacerPage page;
    // At the example size 64 the presets give 64 × 0.25 = 16, 64 × 0.5 = 32, 64 and 64 × 2 = 128.
    // The custom row shows the default custom size, 160, whatever the example size is.
    const std::pair<SpacerSizePreset, QString> rows[] = {{SpacerSizePreset::quarter, "16px"},
                                                         {SpacerSizePreset::half, "32px"},
                                                         {SpacerSizePreset::single, "64px"},
                                                         {SpacerSizePreset::double_, "128px"},
                                                         {SpacerSizePreset::custom, "160px"}};
    for (const auto& [preset, label] : rows) {
        EXPECT_EQ(page.badge(preset), label) << toRaw(preset);
        EXPECT_EQ(page.view->presetRow(preset)->name().toStdString(), toRaw(preset));
        EXPECT_EQ(page.view->presetRow(preset)->isSelected(), preset == SpacerSizePreset::quarter);
    }
    // Takes the second label found in the row, so this check depends on the order in which the row
    // creates its labels.
    EXPECT_EQ(page.view->presetRow(SpacerSizePreset::quarter)->findChildren<QLabel*>()[1]->text(),
              QString::fromUtf8("Subtle separation (¼ icon size)"));
    EXPECT_FALSE(page.view->customSection()->isVisible()) << "only while Custom is chosen";
    EXPECT_EQ(page.writes, 0) << "showing writes nothing";
}

TEST(SpacerConfigView, CustomSizesRoundHalvesAwayFromZeroInBothLabels) {
    const struct {
        double size;
        QString row;
        QString above;
    } cases[] = {
        {12.5, "13px", "13 px"}, {12.4, "12px", "12 px"}, {160, "160px", "160 px"}, {-2.5, "-3px", "-3 px"}};
    // 12.5 and -2.5 are the telling cases: rounding halves to even would give 12 and -2, and
    // rounding them upwards would give -2 for the second.
    for (const auto& one : cases) {
        SpacerPage page({Uuid::generate(), SpacerSizePreset::custom, one.size});
        EXPECT_EQ(page.badge(SpacerSizePreset::custom), one.row) << one.size;
        EXPECT_EQ(page.view->customSizeLabel()->text(), one.above) << one.size;
        EXPECT_TRUE(page.view->customSection()->isVisible());
    }
    // Sizes no whole number can hold stop at the ends of the range; no number reads 0.
    EXPECT_EQ(SpacerConfigView::wholePixels(std::nan("")), 0);
    // In C++, converting a double outside the range of long long is undefined behaviour, so the
    // limits have to be applied before the conversion.
    EXPECT_EQ(SpacerConfigView::wholePixels(1e300), std::numeric_limits<long long>::max());
    EXPECT_EQ(SpacerConfigView::wholePixels(-std::numeric_limits<double>::infinity()),
              std::numeric_limits<long long>::min());
}

TEST(SpacerConfigView, EachChoiceIsWrittenThenReportedAndKeepsTheCustomSize) {
    const Uuid id = Uuid::generate();
    // Starts from 240 and not the default 160, so a page that put the default back on a change of
    // preset would be noticed.
    SpacerPage page({id, SpacerSizePreset::quarter, 240});

    page.view->presetRow(SpacerSizePreset::custom)->click();
    ASSERT_EQ(page.reported.size(), 1u);
    EXPECT_EQ(page.reported[0].sizePreset, SpacerSizePreset::custom);
    EXPECT_EQ(page.reported[0].customSize, 240) << "choosing Custom keeps the custom size";
    EXPECT_EQ(page.reported[0].id, id);
    EXPECT_TRUE(page.view->customSection()->isVisible());
    EXPECT_TRUE(page.view->presetRow(SpacerSizePreset::custom)->isSelected());
    EXPECT_FALSE(page.view->presetRow(SpacerSizePreset::quarter)->isSelected());

    // A slider signals only when its value changes; 300 differs from the 240 held so far, so this
    // makes the second write.
    page.view->slider()->setValue(300);
    ASSERT_EQ(page.reported.size(), 2u);
    EXPECT_EQ(page.reported[1].customSize, 300);
    EXPECT_EQ(page.view->customSizeLabel()->text(), "300 px");
    EXPECT_EQ(page.badge(SpacerSizePreset::custom), "300px");

    // The third write changes the preset alone: the section is hidden, but the 300 stays in the
    // configuration.
    page.view->presetRow(SpacerSizePreset::quarter)->click();
    EXPECT_EQ(page.state.customSize, 300) << "leaving Custom keeps the size for a return";
    EXPECT_FALSE(page.view->customSection()->isVisible());

    // The selected row, clicked again, is written and reported once more.
    page.view->presetRow(SpacerSizePreset::quarter)->click();
    // The four are Custom, the slider's 300, Quarter, and Quarter again; each was written once and
    // reported once.
    ASSERT_EQ(page.reported.size(), 4u);
    EXPECT_EQ(page.reported[3].sizePreset, SpacerSizePreset::quarter);
    EXPECT_EQ(page.writes, 4);
}

TEST(SpacerConfigView, ReportsWhatTheBindingHoldsAfterTheWrite) {
    // A binding that adjusts what it is given: the page reports the adjusted value.
    SpacerConfiguration held;
    std::vector<SpacerConfiguration> reported;
    SpacerConfigView view(
        {[&] { return held; },
         [&](const SpacerConfiguration& c) {
             // The held size becomes 77 whatever was written, so a report of 77 shows that the
             // page read the binding again after the write and did not pass on the value it had
             // sent.
             held = c;
             held.customSize = 77;
         }},
        [&](const SpacerConfiguration& c) { reported.push_back(c); }, 64);
    view.selectPreset(SpacerSizePreset::half);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].customSize, 77);
}

// --- The shared controls ----------------------------------------------------------------------

TEST(WidgetSettingsControls, PresetCardsShowTheirPresetAndLeaveTheSelectionToThePage) {
    const struct {
        FontSizePreset preset;
        QString name, description, percent;
    } cases[] = {{FontSizePreset::small, "Small", "Compact, minimal space", "60%"},
                 {FontSizePreset::medium, "Medium", "Default, balanced size", "100%"},
                 {FontSizePreset::large, "Large", "Prominent, easy to read", "140%"}};
    for (const auto& one : cases) {
        int selected = 0;
        // The card starts selected, and the callback only counts; nothing here updates the
        // selection in response to a click.
        FontSizePresetCard card(one.preset, true, [&] { ++selected; });
        EXPECT_EQ(card.name(), one.name);
        EXPECT_EQ(card.badge(), one.percent);
        EXPECT_EQ(card.accessibleName(), one.name + ", " + one.description);
        EXPECT_TRUE(card.isChecked()) << "read aloud as selected";
        // An ordinary checkable button would toggle with each click. Two clicks must give two
        // calls, and the card stays selected until setSelected says otherwise.
        card.click();
        card.click();
        EXPECT_EQ(selected, 2) << "a selected card reports each click";
        EXPECT_TRUE(card.isSelected());
        card.setSelected(false);
        EXPECT_FALSE(card.isChecked());
    }
}

TEST(WidgetSettingsControls, OnlyUnselectedCardsTakeTheHoverFill) {
    // The callbacks are empty because neither card is clicked here, only hovered.
    OptionCard selected({"A", "a", "1"}, true, {});
    OptionCard plain({"B", "b", "2"}, false, {});
    const QColor accent = selected.palette().color(QPalette::Highlight);
    for (OptionCard* card : {&selected, &plain}) {
        card->show();
        // Sent by hand so that the result does not depend on where the real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(card, &enter);
        EXPECT_TRUE(card->isHovered());
    }
    // Limits the wait for the fade to two seconds. If the fill never reaches 0.05 × 0.6 - 0.001 =
    // 0.029, the loop still ends and the opacity check below reports the failure.
    const auto deadline = QDeadlineTimer(2000);
    // The hover fill fades in over 0.15 seconds.
    while (plain.fillColor().alphaF() < 0.05 * 0.6 - 0.001 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    // rgb() leaves the alpha out, so the colour is compared here and its opacity separately on the
    // next line.
    EXPECT_EQ(selected.fillColor().rgb(), accent.rgb());
    EXPECT_NEAR(selected.fillColor().alphaF(), 0.15, 0.01);
    // The target is 0.03; with a tolerance of 0.01, a fill at the full 0.05 would not pass.
    EXPECT_NEAR(plain.fillColor().alphaF(), 0.05 * 0.6, 0.01) << "the secondary colour at 0.05";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&plain, &leave);
    EXPECT_FALSE(plain.isHovered());
}

TEST(WidgetSettingsControls, ChipsCallTheirActionOnceAndColourRowsPassOpacityOn) {
    int calls = 0;
    WidgetSelectableChip chip("5 min", false, [&] { ++calls; });
    chip.click();
    EXPECT_EQ(calls, 1);
    // A click calls the action and leaves the chip's own state alone, as with the cards.
    EXPECT_FALSE(chip.isSelected()) << "the page selects";

    Color colour{1, 0, 0, 1};
    for (const bool opacity : {true, false}) {
        WidgetColorRow row("Ring colour", {[&] { return colour; }, [&](const Color& c) { colour = c; }},
                           opacity);
        EXPECT_TRUE(row.well()->text().isEmpty()) << "no text beside the well";
        row.well()->openDialog();
        ASSERT_TRUE(row.well()->dialog());
        EXPECT_EQ(row.well()->dialog()->testOption(QColorDialog::ShowAlphaChannel), opacity);
        // Changes the dialog's current colour without accepting it, so the binding has to follow
        // the live choice and not the closing of the dialog.
        row.well()->dialog()->setCurrentColor(QColor(0, 0, 255));
        EXPECT_EQ(colour, (Color{0, 0, 1, 1})) << "a picked colour goes straight into the binding";
        // Closes the dialog and lets pending events and deletions run before the row goes out of
        // scope at the end of the round.
        row.well()->dialog()->reject();
        pump();
    }
}

// --- How pages reach the sheet ------------------------------------------------------------------

TEST(WidgetConfigFamilies, EachKindStoresAndForwardsAsItsRowSays) {
    // Columns two to five tell what happens besides the store that every binding write makes. A
    // page such as the spacer's writes the binding and then calls onChange for one edit, so no row
    // forwards from both: forwardingWrites passes the write on and ignores the report, while
    // forwarding does the reverse. The creator then hears of each edit once.
    const struct {
        LiveChangeKind kind;
        bool writeForwards;
        bool onChangeStores;
        bool onChangeForwards;
        bool liveForwards;
    } table[] = {
        {LiveChangeKind::forwarding, false, true, true, false},
        {LiveChangeKind::storing, false, true, false, false},
        {LiveChangeKind::ignoring, false, false, false, false},
        {LiveChangeKind::forwardingWrites, true, false, false, false},
        {LiveChangeKind::liveCallback, false, false, false, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(int(row.kind));
        std::vector<std::string> forwarded;
        // The state is held by a shared pointer, so the test sees through `slot` what the page
        // stores.
        const WidgetConfigSlot slot{
            std::make_shared<std::any>(),
            [&](const std::any& v) { forwarded.push_back(as<NoteConfiguration>(v).text); }, Uuid::generate(),
            Uuid::generate(), "com.wharfside.widget.note"};
        const auto page = makeConfigPage<NoteConfiguration>(slot, row.kind, "note");
        // Reads the slot afresh at each call; it throws if nothing has been stored, so it is first
        // used after a write.
        const auto stored = [&] { return as<NoteConfiguration>(*slot.state).text; };

        page.configuration.set({Uuid::generate(), "written"});
        EXPECT_EQ(stored(), "written") << "every binding write is stored";
        EXPECT_EQ(forwarded,
                  row.writeForwards ? std::vector<std::string>{"written"} : std::vector<std::string>{});

        // Cleared before each step, so that each expectation covers a single call. A kind that
        // does not store on onChange still holds "written" from the step before.
        forwarded.clear();
        page.onChange({Uuid::generate(), "reported"});
        EXPECT_EQ(stored(), row.onChangeStores ? "reported" : "written");
        EXPECT_EQ(forwarded,
                  row.onChangeForwards ? std::vector<std::string>{"reported"} : std::vector<std::string>{});

        forwarded.clear();
        // Created before the call it watches, so that the line is captured.
        platform::LogCapture log;
        page.onConfigChange({Uuid::generate(), "live"});
        EXPECT_EQ(forwarded,
                  row.liveForwards ? std::vector<std::string>{"live"} : std::vector<std::string>{});
        EXPECT_NE(stored(), "live") << "the live callback never stores";
        EXPECT_EQ(log.contains("Real-time config change for note widget", "WidgetConfigSheet"),
                  row.liveForwards);
    }
}

TEST(WidgetConfigFamilies, AnEmptyStateReadsAsANewDefaultEachTimeUntilWritten) {
    // Starts with an empty state and no forward callback. The kind used here forwards from
    // onChange and not from a binding write, so the set below has nothing to call.
    const WidgetConfigSlot slot{
        std::make_shared<std::any>(), {}, Uuid::generate(), Uuid::generate(), "spacer"};
    const auto page = makeConfigPage<SpacerConfiguration>(slot, LiveChangeKind::forwarding, "spacer");
    // Each read of an empty state builds a new default with a new id. Code that needs one lasting
    // id has to write the value back first, as the end of this test does.
    const SpacerConfiguration first = page.configuration.get();
    const SpacerConfiguration second = page.configuration.get();
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.sizePreset, SpacerSizePreset::quarter);
    EXPECT_EQ(first.customSize, 160);
    EXPECT_FALSE(slot.state->has_value()) << "reading stores nothing";
    page.configuration.set(first);
    EXPECT_EQ(page.configuration.get().id, first.id);
}

TEST(WidgetConfigFamilies, TheBuiltInTableServesTheSpacerAndTheGaugesHaveTheirRows) {
    registerBuiltInWidgetViews();
    const auto& families = WidgetConfigFamilies::shared();
    const auto spacer = families.find("com.wharfside.widget.spacer");
    ASSERT_TRUE(spacer);
    // find gives an optional index into rows(), so it must be checked before it is dereferenced.
    const WidgetConfigFamily& row = families.rows()[*spacer];
    EXPECT_EQ(row.name, "spacer");
    EXPECT_EQ(row.saveLine, "Saving spacer configuration: ");
    EXPECT_EQ(row.liveChange, LiveChangeKind::forwarding);
    EXPECT_FALSE(families.find("com.wharfside.widget.Spacer")) << "compared exactly";

    // The last entry is an identifier the lookup does not know: it gets the same values as the CPU
    // gauge.
    const struct {
        std::string identifier;
        std::string title;
        std::string label;
        double fraction;
        bool battery;
    } gauges[] = {{"com.wharfside.widget.memory", "Memory Usage", "RAM", 0.58, false},
                  {"com.wharfside.widget.battery", "Battery", "BATT", 0.82, true},
                  {"com.wharfside.widget.gpu", "GPU Usage", "GPU", 0.42, false},
                  {"com.wharfside.widget.cpu", "CPU Usage", "CPU", 0.42, false},
                  {"com.wharfside.widget.unknown", "CPU Usage", "CPU", 0.42, false}};
    for (const auto& one : gauges) {
        const SystemStatsConfigInfo info = systemStatsInfo(one.identifier);
        EXPECT_EQ(info.title, one.title) << one.identifier;
        EXPECT_EQ(info.metricLabel, one.label) << one.identifier;
        EXPECT_DOUBLE_EQ(info.previewFraction, one.fraction) << one.identifier;
        EXPECT_EQ(info.isBattery, one.battery) << one.identifier;
        EXPECT_EQ(info.previewColor.alpha, 1);
    }
    EXPECT_EQ(systemStatsInfo("com.wharfside.widget.memory").previewColor, (Color{0.62, 0.44, 1.0, 1}));
    EXPECT_EQ(systemStatsInfo("com.wharfside.widget.unknown"), systemStatsInfo("com.wharfside.widget.cpu"));
}

TEST(WidgetConfigFamilies, AConfigurationsTextNamesItsTypeAndFields) {
    const Uuid id = Uuid::generate();
    // The text shows the preset's raw value, Double, and not the enumerator double_. Whole sizes
    // keep one decimal, so 160 is printed as 160.0.
    EXPECT_EQ(describe(SpacerConfiguration{id, SpacerSizePreset::double_, 160}),
              "SpacerConfiguration(id: " + id.toString() + ", sizePreset: Double, customSize: 160.0)");
    EXPECT_EQ(describe(SpacerConfiguration{id, SpacerSizePreset::custom, 12.5}),
              "SpacerConfiguration(id: " + id.toString() + ", sizePreset: Custom, customSize: 12.5)");
}

// --- The sheet ----------------------------------------------------------------------------------

// The spacer's row and a shelf-like note family over two identifiers, whose Save sets
// `cloudSyncEnabled` by the identifier.
WidgetConfigFamilies testFamilies() {
    registerBuiltInWidgetViews();
    WidgetConfigFamilies families;
    // Added first, so the spacer has index 0 and the note family index 1; the calls of familyState
    // in the tests below rely on this order.
    families.add(WidgetConfigFamilies::shared()
                     .rows()[*WidgetConfigFamilies::shared().find("com.wharfside.widget.spacer")]);
    families.add(configFamily<NoteConfiguration>(
        "note", {"com.wharfside.widget.note", "com.wharfside.widget.note.cloud"},
        "Saving note configuration: ", LiveChangeKind::ignoring,
        [](const WidgetConfigPage<NoteConfiguration>&) { return new QLabel("note page"); },
        [](NoteConfiguration& c, const std::string& identifier) {
            // Assigns in both directions, so the flag is also cleared for the plain identifier,
            // whatever the configuration held before.
            c.cloudSyncEnabled = identifier == "com.wharfside.widget.note.cloud";
        }));
    return families;
}

struct SheetFixture {
    // The sheet receives callbacks that point into `received`, and the dismissal handler captures
    // this fixture, so a fixture is built where it is used and not moved.
    explicit SheetFixture(AnyDockWidget w)
        : families(testFamilies()),
          widget(std::move(w)),
          sheet(widget, widget.id(), dock, received.change(), received.save(), families) {
        sheet.resize(800, 600);
        QObject::connect(&sheet, &WidgetConfigSheet::dismissRequested, [this] { ++dismissed; });
    }
    void show() {
        sheet.show();
        pump();
    }
    // Gives an empty string when the content is not a label. The note family's page is itself a
    // QLabel, so its text is read through this method too.
    QString fallbackText() const {
        auto* label = qobject_cast<QLabel*>(sheet.content());
        return label ? label->text() : QString();
    }

    // The sheet comes after the families, widget, dock id and callbacks because its constructor is
    // given all of them; it is also destroyed before them.
    WidgetConfigFamilies families;
    AnyDockWidget widget;
    Uuid dock = Uuid::generate();
    Received received;
    WidgetConfigSheet sheet;
    int dismissed = 0;
};

AnyDockWidget spacerWidget(SpacerSizePreset preset = SpacerSizePreset::half) {
    const Uuid id = Uuid::generate();
    // The widget and its configuration get different ids, so mixing them up would not go
    // unnoticed.
    return AnyDockWidget(SpacerWidget{id, {Uuid::generate(), preset, 160}});
}

TEST(WidgetConfigSheet, ShowingLoadsTheFamilyStateAndThePageEditsItLive) {
    SheetFixture f(spacerWidget());
    EXPECT_EQ(f.fallbackText(), "Couldn't load settings.") << "nothing loaded before it shows";
    f.show();
    auto* page = qobject_cast<SpacerConfigView*>(f.sheet.content());
    ASSERT_NE(page, nullptr);
    // Index 0 is the spacer family, which holds the widget's configuration once the sheet has been
    // shown.
    const auto loaded = as<SpacerConfiguration>(f.sheet.familyState(0));
    EXPECT_EQ(loaded.sizePreset, SpacerSizePreset::half);
    EXPECT_FALSE(f.sheet.familyState(1).has_value()) << "only the widget's own family";
    EXPECT_TRUE(page->presetRow(SpacerSizePreset::half)->isSelected());

    // One click makes the page write its binding and then report. The forwarding kind passes on
    // only the report, so a single change arrives, while the sheet's own state is updated as well.
    page->presetRow(SpacerSizePreset::double_)->click();
    ASSERT_EQ(f.received.changes.size(), 1u);
    EXPECT_EQ(as<SpacerConfiguration>(f.received.changes[0]).sizePreset, SpacerSizePreset::double_);
    EXPECT_EQ(as<SpacerConfiguration>(f.sheet.familyState(0)).sizePreset, SpacerSizePreset::double_);
    EXPECT_TRUE(f.received.saves.empty());
}

TEST(WidgetConfigSheet, SaveTracesTheConfigurationHandsItOnOnceAndAsksToBeDismissed) {
    SheetFixture f(spacerWidget());
    f.show();
    qobject_cast<SpacerConfigView*>(f.sheet.content())->selectPreset(SpacerSizePreset::double_);
    // Starts after the edit, so the capture covers only what the click on Save logs.
    platform::LogCapture log;
    f.sheet.saveButton()->click();
    ASSERT_EQ(f.received.saves.size(), 1u);
    const auto saved = as<SpacerConfiguration>(f.received.saves[0]);
    EXPECT_EQ(saved.sizePreset, SpacerSizePreset::double_);
    // The expected line is built from the value the creator received, so the log and the callback
    // must agree, including the id.
    EXPECT_TRUE(log.contains("Saving spacer configuration: " + describe(saved), "WidgetConfigSheet"));
    EXPECT_EQ(f.dismissed, 1);
}

TEST(WidgetConfigSheet, WithoutAConfigurationOfItsFamilyItSaysWhyAndSavesNothing) {
    // The first widget has the spacer's identifier but a note configuration: its family is found,
    // yet nothing of the right type can be loaded. The second has the right configuration, but its
    // identifier differs in letter case, so no family matches.
    const struct {
        AnyDockWidget widget;
        QString text;
    } cases[] = {
        {AnyDockWidget(BrokenSpacerWidget{Uuid::generate(), {}}), "Couldn't load settings."},
        {AnyDockWidget(ShoutingSpacerWidget{Uuid::generate(), {}}), "This widget doesn't have any settings."},
    };
    for (const auto& one : cases) {
        SheetFixture f(one.widget);
        f.show();
        EXPECT_EQ(f.fallbackText(), one.text);
        EXPECT_EQ(f.sheet.content()->palette().color(QPalette::WindowText),
                  ControlPalette{f.sheet.palette()}.secondary());
        platform::LogCapture log;
        // Even with nothing to save, the sheet asks to be dismissed, so the user is not left in a
        // dialog that cannot close.
        f.sheet.saveConfiguration();
        EXPECT_TRUE(log.contains("⚠️ No configuration to save", "WidgetConfigSheet"));
        EXPECT_TRUE(f.received.saves.empty());
        EXPECT_TRUE(f.received.changes.empty());
        EXPECT_EQ(f.dismissed, 1);
    }
}

TEST(WidgetConfigSheet, SaveRewritesTheCopyItHandsOnForTheIdentifierOnly) {
    for (const bool cloud : {false, true}) {
        // The flag starts as the opposite of what Save must set, so both rounds need a real
        // change: for the plain identifier it starts true, is saved as false, and stays true in
        // the sheet's state.
        NoteConfiguration start{Uuid::generate(), "groceries", !cloud};
        const AnyDockWidget widget = cloud ? AnyDockWidget(CloudNoteWidget{Uuid::generate(), start})
                                           : AnyDockWidget(NoteWidget{Uuid::generate(), start});
        SheetFixture f(widget);
        f.show();
        EXPECT_EQ(f.fallbackText(), "note page") << "the family's page";
        platform::LogCapture log;
        f.sheet.saveConfiguration();
        ASSERT_EQ(f.received.saves.size(), 1u);
        EXPECT_EQ(as<NoteConfiguration>(f.received.saves[0]).cloudSyncEnabled, cloud);
        EXPECT_EQ(as<NoteConfiguration>(f.sheet.familyState(1)).cloudSyncEnabled, !cloud)
            << "the state keeps its own";
        // Only the start of the line is given, up to the id; the rest of the configuration's text
        // is left out.
        EXPECT_TRUE(log.mentions("Saving note configuration: NoteConfiguration(id: " + start.id.toString(),
                                 "WidgetConfigSheet"));
    }
}

TEST(WidgetConfigSheet, ReturnSavesEscapeCancelsAndCancelHandsTheLoadedConfigurationBack) {
    SheetFixture f(spacerWidget());
    f.sheet.show();
    // Makes the sheet the active window so that one of its widgets can hold the focus that the key
    // presses below are sent to.
    QApplication::setActiveWindow(&f.sheet);
    pump();
    qobject_cast<SpacerConfigView*>(f.sheet.content())->selectPreset(SpacerSizePreset::single);
    ASSERT_EQ(f.received.changes.size(), 1u);
    // Sends the key to the focus widget, or to the sheet if there is none. A key press that a
    // widget ignores goes on to its parent, which is how it can reach the sheet.
    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(f.sheet.focusWidget() ? f.sheet.focusWidget() : &f.sheet, &event);
    };

    press(Qt::Key_Escape);
    EXPECT_EQ(f.dismissed, 1);
    // The first change was the live edit from half to single; the second carries the loaded half,
    // which undoes it for the creator.
    ASSERT_EQ(f.received.changes.size(), 2u) << "Cancel takes the live change back";
    EXPECT_EQ(as<SpacerConfiguration>(f.received.changes[1]).sizePreset, SpacerSizePreset::half);
    EXPECT_TRUE(f.received.saves.empty());
    // Asks for dismissal a second time but sends no configuration, because the loaded one has
    // already been handed back.
    f.sheet.cancel();
    EXPECT_EQ(f.received.changes.size(), 2u) << "nothing more to take back";

    qobject_cast<SpacerConfigView*>(f.sheet.content())->selectPreset(SpacerSizePreset::single);
    press(Qt::Key_Return);
    // Escape, the direct cancel and Return have each asked once. The edit just before Return added
    // the third change.
    EXPECT_EQ(f.dismissed, 3);
    ASSERT_EQ(f.received.saves.size(), 1u);
    EXPECT_EQ(as<SpacerConfiguration>(f.received.saves[0]).sizePreset, SpacerSizePreset::single);
    EXPECT_TRUE(f.sheet.saveButton()->isDefault());
    // After a save there is nothing to undo, so cancelling must not hand the older configuration
    // back over the saved one.
    f.sheet.cancel();
    EXPECT_EQ(f.received.changes.size(), 3u) << "what was saved stays";
}

TEST(WidgetConfigSheet, ShowingAgainLoadsAgainFromTheWidget) {
    SheetFixture f(spacerWidget(SpacerSizePreset::quarter));
    f.show();
    // Edits only the sheet's state; the fixture's widget still holds quarter, and hiding the sheet
    // saves nothing.
    qobject_cast<SpacerConfigView*>(f.sheet.content())->selectPreset(SpacerSizePreset::custom);
    f.sheet.hide();
    f.show();
    EXPECT_EQ(as<SpacerConfiguration>(f.sheet.familyState(0)).sizePreset, SpacerSizePreset::quarter);
    // The page is fetched from the sheet again, as the one used before hiding may have been
    // replaced by the second load.
    EXPECT_TRUE(qobject_cast<SpacerConfigView*>(f.sheet.content())
                    ->presetRow(SpacerSizePreset::quarter)
                    ->isSelected());
}

}  // namespace
}  // namespace wharfside
