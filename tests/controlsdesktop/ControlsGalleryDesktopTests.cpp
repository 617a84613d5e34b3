/*
 * Shows the shared controls in a real window on the X server and drives them with xdotool, so
 * input and pixels pass through the server rather than through calls on the widgets. The fixture
 * builds the gallery, shows it and lets it settle before each test. The tests then move the real
 * pointer, spin the event loop until a control reports its new state, and grab the screen to check
 * what is drawn. Screenshots are saved along the way.
 */
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdlib>

#include "../desktop/DesktopTestSupport.h"
#include "controls/ButtonStyleCompat.h"
#include "controls/ColorIndicatorView.h"
#include "controls/ColorWell.h"
#include "controls/ControlPalette.h"
#include "controls/EdgePickerView.h"
#include "controls/IconSizeBadgeView.h"
#include "controls/IconTitleLabel.h"
#include "controls/OrientationIndicatorView.h"
#include "controls/StyledButton.h"

namespace wharfside {
namespace {

using testing::runTool;
using testing::spinFor;
using testing::spinUntil;

// Every shared control in one window, as the management and properties windows show them.
class Gallery : public QWidget {
  public:
    // The row layouts start without a parent. Adding each one to the column hands its widgets to
    // this window, which then owns and deletes them, so nothing here is deleted by hand.
    Gallery() {
        setWindowTitle("Controls");
        auto* column = new QVBoxLayout(this);
        auto* indicators = new QHBoxLayout;
        indicators->addWidget(new ColorIndicatorView({0.2, 0.5, 0.9, 1}, 48));
        indicators->addWidget(new ColorIndicatorView({0.9, 0.3, 0.2, 1}, 16));
        indicators->addWidget(new ColorIndicatorView(Color::clear(), 16));
        indicators->addWidget(new OrientationIndicatorView(DockOrientation::horizontal));
        indicators->addWidget(new OrientationIndicatorView(DockOrientation::vertical));
        indicators->addWidget(new IconSizeBadgeView(47.9));
        indicators->addStretch();
        column->addLayout(indicators);

        auto* buttons = new QHBoxLayout;
        primary = new StyledButton("Add Dock", ButtonStyle::primary);
        buttons->addWidget(primary);
        buttons->addWidget(new StyledButton("Import", ButtonStyle::secondary));
        buttons->addWidget(new StyledButton("Reset to Default", ButtonStyle::compactSecondary));
        auto* save = new QPushButton;
        makeIconTitleLabel("Save Key", "lock.fill").applyTo(*save);
        ProminentButtonStyleCompat::apply(*save);
        buttons->addWidget(save);
        auto* remove = new QPushButton;
        makeIconTitleLabel("Delete Key", "trash").applyTo(*remove);
        BorderedButtonStyleCompat::apply(*remove);
        buttons->addWidget(remove);
        buttons->addStretch();
        column->addLayout(buttons);

        auto* lower = new QHBoxLayout;
        // The callback reads the picker member when an edge is chosen, not when it is created, so
        // it must not run before this assignment is done.
        picker =
            new EdgePickerView(DockEdge::bottom, [this](DockEdge edge) { picker->setCurrentEdge(edge); });
        picker->setDisabledEdges({DockEdge::top});
        picker->setDisabledHint(
            [](DockEdge) { return std::optional<QString>("Another dock is pinned here"); });
        picker->setMarkedEdges({{DockEdge::left, "Used by Work"}});
        lower->addWidget(picker);
        // The pair of functions reads and writes the gallery's own colour. That member is declared
        // further down, but its initializer runs before the constructor body, so the well finds
        // 0.3, 0.7, 0.4 from the start.
        well = new ColorWell({[this] { return colour; }, [this](const Color& c) { colour = c; }});
        lower->addWidget(well, 0, Qt::AlignTop);
        lower->addWidget(makeIconTitleRow("Icon library", "arrow.up.left.and.arrow.down.right"), 0,
                         Qt::AlignTop);
        lower->addStretch();
        column->addLayout(lower);
    }

    // Non-owning: Qt's parent and child tree deletes these widgets, so the pointers are good only
    // while the gallery lives.
    StyledButton* primary;
    EdgePickerView* picker;
    ColorWell* well;
    Color colour{0.3, 0.7, 0.4, 1};
};

class ControlsOnX : public testing::XServerTest {
  protected:
    void SetUp() override {
        XServerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // gallery would still be shown with no server set up for it.
        if (IsSkipped()) return;
        // Screenshots go where the caller asks, else into a folder of the test's own.
        const char* wanted = std::getenv("WHARFSIDE_SHOTS_DIR");
        // The scratch folder is removed together with the fixture, so pictures outlast the test
        // only when the variable names a folder.
        shots = wanted ? QString(wanted) : scratch.path();
        gallery.move(100, 100);
        gallery.show();
        // windowHandle() is null until the native window exists, so visibility is tested first.
        ASSERT_TRUE(
            spinUntil([&] { return gallery.isVisible() && gallery.windowHandle()->isExposed(); }, 3000));
        // An exposed window may not have its first frame on the screen yet, and the grabs that
        // follow compare exact pixels.
        spinFor(300);
    }

    // The widget's current pixels on the screen, as the X server shows them.
    static QImage onScreen(const QWidget& widget) {
        // The grab takes a rectangle of the screen, so whatever lies over the widget, such as a
        // tooltip, ends up in the image as well.
        const QPoint at = widget.mapToGlobal(QPoint(0, 0));
        return testing::grabScreen(at.x(), at.y(), widget.width(), widget.height());
    }
    void save(const QString& name) {
        const QPoint at = gallery.mapToGlobal(QPoint(0, 0));
        testing::grabScreen(at.x(), at.y(), gallery.width(), gallery.height()).save(shots + "/" + name);
    }
    static void pointAt(const QWidget& widget) {
        // The pointer really moves on the server. Waiting for the tool does not run Qt's event
        // loop, so the widget learns of the move only when the test next spins.
        const QPoint centre = widget.mapToGlobal(widget.rect().center());
        runTool("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y())});
    }

    QTemporaryDir scratch;
    QString shots;
    Gallery gallery;
};

TEST_F(ControlsOnX, HoldingTheMouseOnAButtonShowsThePressedLook) {
    save("controls-light.png");
    int clicks = 0;
    QObject::connect(gallery.primary, &QPushButton::clicked, [&clicks] { ++clicks; });
    // Taken before the pointer comes near, so this is the look without hover.
    const QImage rest = onScreen(*gallery.primary);

    pointAt(*gallery.primary);
    runTool("xdotool", {"mousedown", "1"});
    ASSERT_TRUE(spinUntil([&] { return gallery.primary->pressProgress() == 1; }, 3000));
    // Progress reaches 1 in the widget before the matching frame is sure to be on the screen, so
    // the grab waits a little longer.
    spinFor(100);
    save("controls-pressed.png");
    const QImage held = onScreen(*gallery.primary);
    EXPECT_NE(held, rest);
    EXPECT_DOUBLE_EQ(gallery.primary->pressScale(), 0.95);
    EXPECT_DOUBLE_EQ(gallery.primary->pressOpacity(), 0.8);

    runTool("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(spinUntil([&] { return gallery.primary->pressProgress() == 0; }, 3000));
    spinFor(100);
    EXPECT_EQ(clicks, 1);
    // The pointer still rests on the button here while the first image was taken without it, so
    // this also requires that hovering leaves the look unchanged.
    EXPECT_EQ(onScreen(*gallery.primary), rest);
}

TEST_F(ControlsOnX, TheEdgePickerTakesClicksOnlyOnEnabledEdgesAndExplainsADisabledOne) {
    pointAt(*gallery.picker->button(DockEdge::right));
    runTool("xdotool", {"click", "1"});
    // Right differs from the bottom edge the picker starts with, so reaching it proves that the
    // click arrived and the callback ran.
    ASSERT_TRUE(spinUntil([&] { return gallery.picker->currentEdge() == DockEdge::right; }, 3000));

    pointAt(*gallery.picker->button(DockEdge::top));
    runTool("xdotool", {"click", "1"});
    // A click that must do nothing gives no state to wait for, so a fixed pause gives a wrong
    // change time to show up.
    spinFor(200);
    EXPECT_EQ(gallery.picker->currentEdge(), DockEdge::right);
    // Resting on the disabled edge shows its reason.
    runTool("xdotool", {"mousemove_relative", "--", "2", "0"});
    // Qt shows a tooltip only after the pointer has rested for a while, hence the long wait
    // following the small nudge.
    EXPECT_TRUE(spinUntil(
        [] { return QToolTip::isVisible() && QToolTip::text() == "Another dock is pinned here"; }, 4000))
        << QToolTip::text().toStdString();
    save("controls-tooltip.png");
}

TEST_F(ControlsOnX, TheControlsFollowADarkPalette) {
    // The point has to lie on bare panel, clear of the edge buttons, because the same spot is
    // later compared with an exact colour.
    const QColor lightPanel = onScreen(*gallery.picker).pixelColor(100, 60);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 240));
    dark.setColor(QPalette::Base, QColor(44, 44, 46));
    dark.setColor(QPalette::Button, QColor(58, 58, 60));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    dark.setColor(QPalette::Highlight, QColor(10, 132, 255));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    // Set on the gallery alone: child widgets inherit the palette from their parent, so this also
    // checks that the controls repaint when it reaches them.
    gallery.setPalette(dark);
    gallery.setAutoFillBackground(true);
    spinFor(300);
    save("controls-dark.png");
    const QColor darkPanel = onScreen(*gallery.picker).pixelColor(100, 60);
    // This is the Base colour set above, not Window (30, 30, 32), so a panel painted with the
    // window's background fails.
    EXPECT_EQ(darkPanel, QColor(44, 44, 46)) << "the picker's panel is the palette's control background";
    EXPECT_NE(darkPanel, lightPanel);
}

}  // namespace
}  // namespace wharfside
