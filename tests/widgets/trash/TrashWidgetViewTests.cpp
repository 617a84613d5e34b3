/*
 * Checks the trash widget from its pure layout functions up to its shared data source. The size
 * and badge tests call free functions with tables of inputs. The image test builds a view over a
 * private trash folder and counts how often the icon is rendered as the item count and the dock
 * size change. The last test uses the services the widgets share and follows one data source,
 * found by widget id, from appearance through a mode change to disappearance.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <limits>

#include "../../support/Spin.h"
#include "TrashTestSupport.h"
#include "model/DockState.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/trash/NativeTrashManager.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"
#include "widgets/trash/TrashWidget.h"
#include "widgets/trash/TrashWidgetView.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<DockState> trashDock(double iconSize) {
    auto state = std::make_unique<DockState>(Uuid::generate(), DockOrientation::horizontal,
                                             Color{0.2, 0.2, 0.2, 1}, "Dock");
    state->setIconSize(iconSize);
    return state;
}

TEST(TrashWidgetView, TheIconSizeSnapsToWholeDevicePixels) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // A size is rounded in device pixels and divided back: 45.3 at scale 2 is 90.6 pixels, rounded
    // to 91, so 45.5. Halves go up, as 45.25 gives 90.5 and then 91. Scales of 0.5, NaN and
    // infinity give the same result as scale 2. Sizes that are negative or not finite become 0.
    const struct {
        double size, scale, aligned;
    } cases[] = {
        {45.3, 2, 45.5},   {45.2, 2, 45.0},   {45.25, 2, 45.5},       {45.3, 1, 45},
        {45.3, 0.5, 45.5}, {45.3, nan, 45.5}, {45.3, infinity, 45.5}, {-1, 2, 0},
        {nan, 2, 0},       {infinity, 2, 0},  {-0.0, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(alignedTrashIconSize(c.size, c.scale), c.aligned) << c.size << " at " << c.scale;
}

TEST(TrashWidgetView, TheBadgeShowsTheCountUpTo99) {
    TrashConfiguration shown;
    TrashConfiguration hidden;
    hidden.showBadge = false;
    // Font size is 0.24 of the icon and at least 9: 48 gives 11.52, while 30 would give 7.2 and is
    // raised to 9. The shift is 0.06 of the icon and at least 2, so 30 gives 2 instead of 1.8. The
    // three characters of "99+" take an inset of 5 instead of 4. The zeros in rows without a text
    // are not compared.
    const struct {
        const TrashConfiguration* configuration;
        int count;
        double size;
        std::optional<std::string> text;
        double insetX, fontSize, shift;
    } cases[] = {
        {&shown, 0, 48, std::nullopt, 0, 0, 0},     {&shown, 7, 48, "7", 4, 11.52, 2.88},
        {&shown, 99, 48, "99", 4, 11.52, 2.88},     {&shown, 100, 48, "99+", 5, 11.52, 2.88},
        {&shown, 12345, 48, "99+", 5, 11.52, 2.88}, {&shown, 1, 30, "1", 4, 9, 2},
        {&hidden, 7, 48, std::nullopt, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto badge = trashBadgeLayout(*c.configuration, c.count, c.size);
        ASSERT_EQ(badge.has_value(), c.text.has_value()) << c.count;
        if (!badge) continue;
        EXPECT_EQ(badge->text, *c.text);
        EXPECT_DOUBLE_EQ(badge->insetX, c.insetX) << c.count;
        EXPECT_DOUBLE_EQ(badge->insetY, 2);
        EXPECT_NEAR(badge->fontSize, c.fontSize, 1e-9) << c.count;
        EXPECT_NEAR(badge->shift, c.shift, 1e-9) << c.count;
    }
}

// Member order matters: the file manager and the records take their folder and clock from f, and
// the source is given pointers to all three services, so it is built last and destroyed first.
struct WidgetFixture {
    TrashFolders f;
    TrashFileManager files{f.support, f.clock};
    TrashMetadataService records{f.support, f.clock};
    NativeTrashManager native;
    platform::sim::ManualScheduler scheduler;
    TrashDataSource source{TrashServices{&files, &records, &native}, TrashMode::virtual_, scheduler};
};

TEST(TrashWidgetView, TheImageIsDrawnOncePerSizeAndFollowsTheCount) {
    WidgetFixture w;
    auto dock = trashDock(48);
    TrashWidget widget{Uuid::generate(), {}};
    TrashWidgetView view(widget, *dock, w.source);
    view.resize(48, 48);
    view.grab();
    view.grab();
    EXPECT_EQ(view.renderCount(), 1);
    EXPECT_EQ(view.renderedIconName(), "user-trash");
    EXPECT_DOUBLE_EQ(view.renderedIcon().deviceIndependentSize().width(), view.alignedIconSize());
    // The pixel width is the logical width times the device pixel ratio, rounded up, so a
    // fractional product still gets a whole last pixel.
    EXPECT_EQ(view.renderedIcon().width(),
              static_cast<int>(std::ceil(view.alignedIconSize() * view.renderedIcon().devicePixelRatio())));

    // An item in the trash switches the image once the count comes.
    platform::writeFileAtomically(w.files.trashFolderURL() / "item", "x", 0644);
    // The new count is not there when this returns, so the test waits for the icon name to change.
    // No grab is needed in between: the view renders again when the count arrives, not at its next
    // paint.
    w.source.refreshCount();
    ASSERT_TRUE(spinUntil([&] { return view.renderedIconName() == "user-trash-full"; }, 20000));
    EXPECT_EQ(view.renderCount(), 2);
    // A new dock size renders at once, before any paint, and the grab after it reuses that image.
    dock->setIconSize(64);
    EXPECT_EQ(view.renderCount(), 3);
    view.grab();
    EXPECT_EQ(view.renderCount(), 3);

    // A fixed style never switches.
    const struct {
        TrashIconStyle style;
        bool isEmpty;
        std::string name;
    } names[] = {
        {TrashIconStyle::automatic, true, "user-trash"},
        {TrashIconStyle::automatic, false, "user-trash-full"},
        {TrashIconStyle::full, true, "user-trash-full"},
        {TrashIconStyle::empty, false, "user-trash"},
    };
    for (const auto& c : names) EXPECT_EQ(trashIconName(c.style, c.isEmpty), c.name);
}

TEST(TrashWidget, OneDataSourcePerWidgetWatchesFromAppearanceToDisappearance) {
    TrashWidget widget{Uuid::generate(), {}};
    // A widget never shown has nothing to stop.
    widget.onDisappear();
    // Looking up a data source does not create one, and neither did the disappearance above.
    EXPECT_EQ(TrashWidget::existingDataSource(widget.id), nullptr);

    widget.onAppear();
    TrashDataSource* source = TrashWidget::existingDataSource(widget.id);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->watchedFolderCount(), 1u);
    EXPECT_EQ(source->trashURLs(),
              std::vector<fs::path>{TrashWidget::sharedServices().fileManager->trashFolderURL()});
    EXPECT_NE(WidgetRuntimeRegistry::shared().object(widget.id, WidgetRuntimeRole::trashDataSource), nullptr);
    // Appearing twice must not add a second watch on the same folder.
    widget.onAppear();
    EXPECT_EQ(source->watchedFolderCount(), 1u);

    // Saved with the other mode: the same data source, watching the other trash.
    TrashWidget changed = widget;
    // The copy keeps the widget's id, and the data source is found by id, so asking the copy for
    // it returns the running one and moves it to the mode of the copy's configuration.
    changed.configuration.trashMode = TrashMode::native;
    EXPECT_EQ(&changed.dataSource(), source);
    EXPECT_EQ(source->mode(), TrashMode::native);
    EXPECT_EQ(source->trashURLs(), TrashWidget::sharedServices().nativeTrashManager->trashDirectories());

    // Disappearing through the copy stops what the first widget started. The registry entry goes,
    // but the data source itself lives on and can still be looked up by id.
    changed.onDisappear();
    EXPECT_EQ(source->watchedFolderCount(), 0u);
    EXPECT_FALSE(source->isPolling());
    EXPECT_EQ(WidgetRuntimeRegistry::shared().object(widget.id, WidgetRuntimeRole::trashDataSource), nullptr);
    EXPECT_EQ(TrashWidget::existingDataSource(widget.id), source);

    // Two widgets, two data sources, one set of services.
    TrashWidget other{Uuid::generate(), {}};
    // Asking for the data source is enough to create it; this widget never appeared.
    EXPECT_NE(&other.dataSource(), source);
    EXPECT_EQ(other.dataSource().services().metadataService, source->services().metadataService);
}

}  // namespace
}  // namespace wharfside::testing
