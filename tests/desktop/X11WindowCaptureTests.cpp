/*
 * Starts a red xterm on the test X server and compares the pictures captured from its window with
 * what the server reports and what the screen shows. The fixture finds the terminal's window
 * through its process id, and keeps a second connection with which the tests put a blue window on
 * top and read pixels of the root window. X clients and the window manager act in their own time,
 * so nearly each check after a change polls until the expected state appears. The tests cover a
 * partly hidden window, the opacity of the picture, and windows that are minimised or do not
 * exist.
 */
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <cstring>
#include <filesystem>

#include "DesktopTestSupport.h"
#include "platform/linux/X11WindowCapture.h"
#include "platform/linux/X11WindowReader.h"

namespace wharfside::platform {
namespace {

using wharfside::testing::runTool;
using wharfside::testing::spinUntil;
using wharfside::testing::XServerTest;

// A red terminal with a window of this process over part of it.
class X11WindowCaptureTest : public XServerTest {
  protected:
    void SetUp() override {
        XServerTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so this one has to stop by
        // itself before it starts a terminal.
        if (IsSkipped()) return;
        terminal.start("xterm", {"-bg", "red", "-geometry", "60x20+100+100", "-e", "sleep", "60"});
        ASSERT_TRUE(terminal.waitForStarted());
        const int pid = static_cast<int>(terminal.processId());
        // Both conditions matter: the single window makes the front() below valid, and the frame
        // shows that the window can be placed and measured.
        ASSERT_TRUE(spinUntil(
            [&] {
                const auto found = reader.windows(pid);
                return found && found->size() == 1 && reader.topLeftFrame(found->front());
            },
            10000));
        window = reader.windows(pid)->front();
        x = XConnection::open();
        ASSERT_TRUE(x);
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when there may be no connection, and
        // cover stays 0 in tests that never made one.
        if (cover && x) {
            xcb_destroy_window(x->raw(), cover);
            x->flush();
        }
        if (terminal.state() != QProcess::NotRunning) {
            terminal.kill();
            terminal.waitForFinished();
        }
    }
    // A blue window over the terminal's middle, above it.
    void coverTheMiddle() {
        // Read before the cover exists. The cover is 120 by 80, so moving its corner to the middle
        // less 60 and less 40 centres it on the terminal.
        const auto frame = *reader.topLeftFrame(window);
        cover = xcb_generate_id(x->raw());
        const std::uint32_t blue = 0x0000ff;
        xcb_create_window(x->raw(), XCB_COPY_FROM_PARENT, cover, x->root(), 0, 0, 120, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &blue);
        xcb_map_window(x->raw(), cover);
        x->flush();
        // The move and the raise below need a window that is already mapped and known to the
        // reader.
        ASSERT_TRUE(spinUntil([&] { return reader.topLeftFrame(cover).has_value(); }));
        const QString id = QString::number(cover);
        runTool("xdotool",
                {"windowmove", id, QString::number(frame.midX() - 60), QString::number(frame.midY() - 40)});
        runTool("wmctrl", {"-i", "-a", id});
        // Overlapping frames alone do not prove that the cover is on top or painted. The blue
        // pixel in the terminal's middle does, so the wait ends only when both hold.
        ASSERT_TRUE(spinUntil([&] {
            const auto covering = reader.topLeftFrame(cover);
            return covering && covering->minX() < frame.maxX() && frame.minX() < covering->maxX() &&
                   rootPixel(frame.midX(), frame.midY()) == 0x0000ff;
        }));
    }
    // What the screen shows at a point, as 0xRRGGBB.
    std::uint32_t rootPixel(double x0, double y0) {
        auto* reply = xcb_get_image_reply(
            x->raw(),
            xcb_get_image(x->raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, x->root(), static_cast<std::int16_t>(x0),
                          static_cast<std::int16_t>(y0), 1, 1, ~0u),
            nullptr);
        // No real pixel can equal this value, since a successful read is masked to 24 bits.
        if (!reply) return 0xffffffff;
        std::uint32_t pixel = 0;
        // The fourth byte of the pixel carries no colour and may hold anything, hence the mask on
        // return. The reply belongs to the caller and is freed once the pixel is copied out.
        std::memcpy(&pixel, xcb_get_image_data(reply), sizeof pixel);
        std::free(reply);
        return pixel & 0xffffff;
    }
    // Size of the client window itself, without the title bar the window manager puts around it. A
    // failed request gives 0 by 0, which the caller's check for a width above 100 turns into a
    // test failure.
    std::pair<int, int> pixelSize() {
        auto* geometry = xcb_get_geometry_reply(x->raw(), xcb_get_geometry(x->raw(), window), nullptr);
        std::pair<int, int> size{geometry ? geometry->width : 0, geometry ? geometry->height : 0};
        std::free(geometry);
        return size;
    }

    QProcess terminal;
    X11WindowReader reader;
    std::unique_ptr<XConnection> x;
    WindowHandle window = 0;
    // 0 until coverTheMiddle() has made the window; TearDown relies on that.
    xcb_window_t cover = 0;
};

TEST_F(X11WindowCaptureTest, APartlyCoveredWindowIsCapturedWholeAtItsPixelSize) {
    coverTheMiddle();
    X11WindowCapture capture;
    ASSERT_TRUE(capture.isCaptureAllowed());
    const auto [width, height] = pixelSize();
    ASSERT_GT(width, 100);
    const auto image = capture.captureWindow(window, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), width);
    EXPECT_EQ(image->height(), height);
    // The covered middle shows the terminal's own red once it has drawn into its picture.
    EXPECT_TRUE(spinUntil([&] {
        const auto again = capture.captureWindow(window, false);
        // The size is compared first, so the pixel read at the middle is sure to lie inside the
        // picture. The mask drops the alpha byte.
        return again && again->size() == image->size() &&
               (again->pixel(width / 2, height / 2) & 0xffffff) == 0xff0000;
    }));
    if (const auto last = capture.captureWindow(window, true))
        last->save(QString::fromStdString((std::filesystem::current_path() / "window-capture.png").string()));
    // The screen still shows the cover there: the window is drawn on screen as before.
    const auto frame = *reader.topLeftFrame(window);
    EXPECT_EQ(rootPixel(frame.midX(), frame.midY()), 0x0000ffu);
}

TEST_F(X11WindowCaptureTest, APictureIsOpaqueSoThatDrawnFadedItStillShowsTheWindow) {
    X11WindowCapture capture;
    const auto image = capture.captureWindow(window, true);
    ASSERT_TRUE(image);
    const int width = image->width(), height = image->height();
    // Waits for the terminal to have painted its red, as the alpha and the blend below are both
    // read from that same middle point.
    ASSERT_TRUE(spinUntil([&] {
        const auto again = capture.captureWindow(window, true);
        return again && (again->pixel(width / 2, height / 2) & 0xffffff) == 0xff0000;
    }));
    EXPECT_EQ(qAlpha(capture.captureWindow(window, true)->pixel(width / 2, height / 2)), 255);
    // As the card of a minimised window draws it: scaled, at 0.68, over the dark plate.
    QImage card(width, height, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::black);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(0.68);
    // The picture is drawn at half size, so the point at a quarter of the card is the middle of
    // the window. Opaque red at 0.68 over black gives about 173 of 255; a picture with zero alpha
    // would leave the plate black there.
    painter.drawImage(QRectF(0, 0, width / 2.0, height / 2.0), *capture.captureWindow(window, true));
    painter.end();
    const QColor faded = card.pixelColor(width / 4, height / 4);
    EXPECT_NEAR(faded.red(), 0.68 * 255, 3);
    EXPECT_EQ(faded.green(), 0);
}

TEST_F(X11WindowCaptureTest, AWindowThatIsNotShownOrDoesNotExistGivesNothing) {
    X11WindowCapture capture;
    // A successful capture first, so that the empty result after minimising is known to come from
    // the minimising.
    ASSERT_TRUE(capture.captureWindow(window, true));
    runTool("xdotool", {"windowminimize", QString::number(window)});
    EXPECT_TRUE(spinUntil([&] { return !capture.captureWindow(window, true); }));
    EXPECT_EQ(capture.captureWindow(0x7ffffff, true), std::nullopt);
    runTool("wmctrl", {"-i", "-a", QString::number(window)});
    // The same capture object has to work again after it has returned nothing.
    EXPECT_TRUE(spinUntil([&] { return capture.captureWindow(window, true).has_value(); }));
}

}  // namespace
}  // namespace wharfside::platform
