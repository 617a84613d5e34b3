#include "X11WindowCapture.h"

#include <xcb/composite.h>

#include <cstring>

#include "platform/linux/XConnection.h"

namespace wharfside::platform {

namespace {

// The server's bits per pixel for images of a depth; 0 when it has no such format.
int bitsPerPixel(xcb_connection_t* c, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) return it.data->bits_per_pixel;
    return 0;
}

// The image's pixels in a QImage of their own; none for a layout we do not read.
std::optional<QImage> imageFromReply(xcb_connection_t* c, const xcb_get_image_reply_t& reply, int width,
                                     int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    if (xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return std::nullopt;
    const int length = xcb_get_image_data_length(&reply);
    const int bytesPerLine = length / height;
    const int bits = bitsPerPixel(c, reply.depth);
    QImage::Format format = QImage::Format_Invalid;
    if (bits == 32 && reply.depth == 24)
        format = QImage::Format_RGB32;
    else if (bits == 32 && reply.depth == 32)
        format = QImage::Format_ARGB32_Premultiplied;
    else if (bits == 16 && reply.depth == 16)
        format = QImage::Format_RGB16;
    if (format == QImage::Format_Invalid || bytesPerLine * 8 < width * bits) return std::nullopt;
    const QImage view(xcb_get_image_data(&reply), width, height, bytesPerLine, format);
    // Detached from the reply, which is freed after this.
    QImage image = view.copy();
    // The server leaves the unused byte of a 24-bit pixel 0, where Qt's RGB32 wants 0xFF: drawn with
    // an opacity (a minimised window's card), such a picture would come out transparent.
    if (format == QImage::Format_RGB32)
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) line[x] |= 0xFF000000u;
        }
    return image;
}

}  // namespace

X11WindowCapture::X11WindowCapture() = default;
// Closing the connection ends every redirection made on it.
X11WindowCapture::~X11WindowCapture() = default;

XConnection* X11WindowCapture::compositeConnection() {
    if (!opened_) {
        opened_ = true;
        x_ = XConnection::open();
        if (!x_) return nullptr;
        xcb_connection_t* c = x_->raw();
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_composite_id);
        if (extension && extension->present) {
            // The version is announced before any other request; naming pixmaps came with 0.2.
            const auto version = ownReply(xcb_composite_query_version_reply(
                c, xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
                nullptr));
            composite_ = version && (version->major_version > 0 || version->minor_version >= 2);
        }
    }
    return composite_ ? x_.get() : nullptr;
}

bool X11WindowCapture::isCaptureAllowed() {
    const std::lock_guard lock(mutex_);
    return compositeConnection() != nullptr;
}

std::optional<QImage> X11WindowCapture::captureWindow(WindowHandle window, bool) {
    const std::lock_guard lock(mutex_);
    if (!compositeConnection() || window == 0) return std::nullopt;
    // Only a window on screen has pixels: a minimised (unmapped) one is left as it is, and the
    // caller keeps the picture it took while the window showed.
    xcb_connection_t* c = x_->raw();
    const auto attributes =
        ownReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    if (auto image = capture(window)) return image;
    // A number we redirected once may now name another window (ids are reused): redirect again.
    if (redirected_.erase(window)) return capture(window);
    return std::nullopt;
}

std::optional<QImage> X11WindowCapture::capture(WindowHandle window) {
    xcb_connection_t* c = x_->raw();
    if (!redirected_.contains(window)) {
        const auto redirect =
            xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        if (xcb_generic_error_t* error = xcb_request_check(c, redirect)) {
            // An automatic redirection is refused as BadAccess only when it is ours already.
            const bool ours = error->error_code == XCB_ACCESS;
            std::free(error);
            if (!ours) return std::nullopt;
        }
        redirected_.insert(window);
    }
    const auto geometryCookie = xcb_get_geometry(c, window);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const auto name = xcb_composite_name_window_pixmap_checked(c, window, pixmap);
    const auto geometry = ownReply(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    // A window that went away, or one not shown now, has no pixmap.
    if (xcb_generic_error_t* error = xcb_request_check(c, name)) {
        std::free(error);
        if (!geometry) redirected_.erase(window);
        return std::nullopt;
    }
    std::optional<QImage> image;
    if (geometry && geometry->width > 0 && geometry->height > 0) {
        const auto reply = ownReply(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, geometry->width, geometry->height, ~0u),
            nullptr));
        if (reply) image = imageFromReply(c, *reply, geometry->width, geometry->height);
    }
    xcb_free_pixmap(c, pixmap);
    x_->flush();
    return image;
}

}  // namespace wharfside::platform
