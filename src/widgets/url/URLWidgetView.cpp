/*
 * Paints one link of a dock as a picture over an optional title, and supplies its menu. The stored
 * configuration picks the picture. For the site's own icon, showing the widget starts the favicon
 * chain, whose signal comes back through followLoading to run or stop the spinner and to ask for a
 * repaint. Painting reads the chain, the icon library and the hover spring as they stand at that
 * moment, and a picture that is not there yet leaves a placeholder. Sizes follow from the dock's
 * icon size, asked for at each use.
 */
#include "widgets/url/URLWidgetView.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "controls/NamedSymbol.h"
#include "dock/views/DockPlateInk.h"
#include "model/CustomIconManager.h"
#include "model/DockState.h"
#include "platform/Bytes.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "platform/VisibleName.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/url/FaviconChain.h"
#include "widgets/url/URLOpening.h"

namespace wharfside {

namespace {

QColor paintColor(const Color& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

// Keeps the picture's proportions and centres it: 32 by 16 in a 64 by 64 box becomes 64 by 32, 16
// below the top. An empty size has no proportions to keep, so the picture gets the whole box.
QRectF fittedRect(const QSizeF& size, const QRectF& box) {
    if (size.isEmpty()) return box;
    const QSizeF scaled = size.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                  scaled.width(), scaled.height());
}

}  // namespace

void paintURLSymbol(QPainter& painter, const std::string& name, const QRectF& box, const QColor& color) {
    const std::string shown = name.empty() ? "link" : name;
    if (paintNamedSymbol(painter, shown, box, color)) return;
    const QIcon themed = settingsSymbolIcon(shown);
    if (!themed.isNull()) {
        // The theme's icon is painted as it comes, so the colour has no effect on this path. The
        // box grows to whole pixels, as QIcon paints into an integer rectangle.
        themed.paint(&painter, box.toAlignedRect());
        return;
    }
    paintNamedSymbol(painter, "link", box, color);
}

URLWidgetView::URLWidgetView(URLWidget widget, DockState& dockState, QWidget* parent)
    : URLWidgetView(std::move(widget), dockState, URLWidgetEnvironment::shared(), parent) {}

// The chain gets a function that asks for the network manager when called. It refers to the
// environment, which must therefore outlive this view. The chain and the spinner are children of
// the view and go with it. Under a parent that is no WidgetView the host stays null, and the menu
// then has no dock entries.
URLWidgetView::URLWidgetView(URLWidget widget, DockState& dockState, URLWidgetEnvironment& environment,
                             QWidget* parent)
    : QWidget(parent),
      widget_(std::move(widget)),
      dockState_(&dockState),
      environment_(environment),
      host_(qobject_cast<WidgetView*>(parent)),
      chain_(new FaviconChain(
          [&environment]() -> QNetworkAccessManager& { return environment.networkAccess(); }, this)),
      spinner_(new QTimer(this)),
      hover_(*this, 1.1) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setToolTip({});
    spinner_->setInterval(80);
    connect(spinner_, &QTimer::timeout, this, [this] {
        // Twelve steps of 80 ms make one turn in 0.96 seconds.
        spinnerStep_ = (spinnerStep_ + 1) % 12;
        update();
    });
    connect(chain_, &FaviconChain::changed, this, [this] { followLoading(); });
}

URLWidgetView::~URLWidgetView() = default;

// The dock's state can go before the view does; the guarded pointer is then null and 64 stands in
// for its size.
double URLWidgetView::dockIconSize() const {
    return dockState_ ? dockState_->iconSize() : 64.0;
}

double URLWidgetView::iconSide() const {
    return widget_.configuration.showTitle ? dockIconSize() * 0.7 : dockIconSize();
}

double URLWidgetView::titleFontSize() const {
    // The floor of 9 points takes effect for docks with icons smaller than 50.
    return std::max(dockIconSize() * 0.18, 9.0);
}

QString URLWidgetView::shownTitle() const {
    const QString title = QString::fromStdString(visibleName(widget_.configuration.displayTitle()));
    // Counted in whole code points, so a character that takes two UTF-16 units is not cut in half.
    // Ten characters stay as they are; "abcdefghijk", with eleven, becomes "abcdefghi...".
    const QList<uint> characters = title.toUcs4();
    if (characters.size() < 11) return title;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), 9) + "...";
}

Color URLWidgetView::backgroundColor() const {
    return Color::fromHexString(widget_.configuration.backgroundColorHex)
        .value_or(Color::systemColor("blue").value_or(Color{0, 0.478, 1, 1}));
}

Color URLWidgetView::glyphColor() const {
    return Color::fromHexString(widget_.configuration.iconColorHex).value_or(Color::white());
}

void URLWidgetView::loadFavicon() {
    const auto url = widget_.configuration.normalizedURL();
    if (widget_.configuration.iconSource != URLWidgetIconSource::favicon || !url || url->host().isEmpty()) {
        chain_->clear();
        return;
    }
    // The encoded form turns an international host name into its ASCII form.
    chain_->load(url->host(QUrl::FullyEncoded), faviconServiceBaseURL());
}

const QImage& URLWidgetView::faviconImage() const {
    return chain_->image();
}

bool URLWidgetView::isLoadingFavicon() const {
    return chain_->isLoading();
}

void URLWidgetView::followLoading() {
    // A hidden view runs no timer, even while its icon is loading. The repaint below is needed in
    // both cases, since the end of loading may have brought a picture.
    if (chain_->isLoading() && isVisible())
        spinner_->start();
    else
        spinner_->stop();
    update();
}

void URLWidgetView::openURL() {
    const auto url = widget_.configuration.normalizedURL();
    if (!url) {
        platform::writeConsoleLine("[URLWidgetView] Invalid URL: " + widget_.configuration.url);
        return;
    }
    openWidgetURL(*url, environment_, this);
}

void URLWidgetView::copyURL(const QUrl& url) {
    if (!environment_.clipboard) return;
    // Fully encoded, so a space in the path is copied as "%20" and the text can be pasted as one
    // address.
    environment_.clipboard->write(
        {{platform::Clipboard::kTextType, bytesFromString(url.toString(QUrl::FullyEncoded).toStdString())}});
}

std::vector<MenuEntry> URLWidgetView::menuEntries() {
    // The menu is not a child of the view and may outlast it, so the actions hold a guarded
    // pointer and do nothing once the view is gone.
    const QPointer<URLWidgetView> self(this);
    std::vector<MenuEntry> entries;
    entries.push_back({tr("Open URL").toStdString(), {}, [self] {
                           if (self) self->openURL();
                       }});
    // The address is copied into the action: it copies what the menu was built with, while "Open
    // URL" reads the configuration when chosen.
    if (const auto url = widget_.configuration.normalizedURL())
        entries.push_back({tr("Copy URL").toStdString(), {}, [self, address = *url] {
                               if (self) self->copyURL(address);
                           }});
    entries.push_back({});
    // The address as typed, with no action behind it, so it also shows one that does not parse.
    if (!widget_.configuration.url.empty())
        entries.push_back({widget_.configuration.url, {}, {}, false, false});
    return entries;
}

void URLWidgetView::popUpMenu(QPoint globalPosition) {
    // popup returns at once, so the menu must live on the heap; it deletes itself when it closes.
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(*menu, menuEntries());
    if (host_) {
        const auto dock = host_->dockMenuEntries();
        if (!dock.empty()) {
            menu->addSeparator();
            fillMenu(*menu, dock);
        }
    }
    if (dockState_) markAsDockMenu(*menu, dockState_->id());
    menu->popup(globalPosition);
}

QSize URLWidgetView::sizeHint() const {
    const int side = static_cast<int>(std::lround(dockIconSize()));
    return {side, side};
}

void URLWidgetView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (widget_.configuration.iconSource == URLWidgetIconSource::favicon) loadFavicon();
    // The spinner was stopped while the view was hidden, so a load still under way has to start it
    // again here.
    followLoading();
}

void URLWidgetView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only the animation ends; the chain is left to finish its load.
    spinner_->stop();
}

void URLWidgetView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hover_.setHovered(true);
}

void URLWidgetView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hover_.setHovered(false);
}

void URLWidgetView::paintPlaceholder(QPainter& painter, const QRectF& box) {
    const Color background = backgroundColor();
    QColor faint = paintColor(background);
    faint.setAlphaF(faint.alphaF() * 0.9f);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, faint);
    gradient.setColorAt(1, paintColor(background));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(box);
    if (!chain_->isLoading()) {
        // A quarter off each side leaves the glyph half the box: 32 of 64.
        const double inset = box.width() * 0.25;
        paintURLSymbol(painter, "link", box.adjusted(inset, inset, -inset, -inset), paintColor(glyphColor()));
        return;
    }
    // A small spinning indicator, at 0.6 of its usual size.
    const double radius = box.width() * 0.3 * 0.6 + 2;
    const QPointF centre = box.center();
    // Twelve ticks 30 degrees apart, each from half the radius to the full radius.
    for (int i = 0; i < 12; ++i) {
        const double angle = (i * 30.0) * M_PI / 180.0;
        QColor tick = paintColor(glyphColor());
        // The tick at the current step is faintest and the one just behind it strongest: at step
        // 3, tick 3 has opacity 0.25 and tick 2 has 1.0. Adding 12 keeps the remainder from going
        // negative when i is below the step.
        tick.setAlphaF(static_cast<float>(0.25 + 0.75 * ((12 + i - spinnerStep_) % 12) / 11.0));
        painter.setPen(QPen(tick, std::max(1.0, radius * 0.22), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(std::cos(angle), std::sin(angle)) * radius * 0.5,
                         centre + QPointF(std::cos(angle), std::sin(angle)) * radius);
    }
}

void URLWidgetView::paintIcon(QPainter& painter, const QRectF& box) {
    const URLWidgetConfiguration& c = widget_.configuration;
    switch (c.iconSource) {
        case URLWidgetIconSource::favicon:
            // The placeholder tells by itself whether the chain still loads, and shows either the
            // spinner or the link glyph.
            if (!chain_->image().isNull())
                return painter.drawImage(fittedRect(chain_->image().size(), box), chain_->image());
            return paintPlaceholder(painter, box);
        case URLWidgetIconSource::sfSymbol: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(paintColor(backgroundColor()));
            painter.drawEllipse(box);
            const double inset = box.width() * 0.22;
            return paintURLSymbol(painter, c.customIconSymbol, box.adjusted(inset, inset, -inset, -inset),
                                  paintColor(glyphColor()));
        }
        case URLWidgetIconSource::customIconURL:
        case URLWidgetIconSource::customIconFile:
            // The callback only asks for a repaint, and that repaint asks the library again for
            // the picture. Until then, or without an id, the placeholder is drawn.
            if (c.customIconId)
                // Read away from the main thread when it is not in memory, and drawn once it is in.
                if (const auto image = environment_.iconLibrary().iconIfLoaded(
                        *c.customIconId, this, [this](const QImage&) { update(); }))
                    return painter.drawImage(fittedRect(image->size(), box), *image);
            return paintPlaceholder(painter, box);
    }
}

void URLWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double d = dockIconSize();
    const double s = iconSide();
    const QRectF frame((width() - d) / 2, (height() - d) / 2, d, d);
    // Moving the centre to the origin before scaling, and back after it, makes the icon and title
    // grow around the middle of the square instead of its corner.
    painter.translate(frame.center());
    painter.scale(hover_.scale(), hover_.scale());
    painter.translate(-frame.center());

    QFont font = this->font();
    font.setPointSizeF(titleFontSize());
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const bool titled = widget_.configuration.showTitle;
    // Picture, a gap of 1 and the title line are centred as one block. With D = 64 and a line
    // height of 14 that is 44.8 + 1 + 14 = 59.8, so the block starts 2.1 below the top of the
    // square.
    const double stack = s + (titled ? 1 + metrics.height() : 0);
    const double top = frame.top() + (d - stack) / 2;
    paintIcon(painter, QRectF(frame.center().x() - s / 2, top, s, s));
    if (!titled) return;
    painter.setFont(font);
    painter.setPen(dockState_ ? dockPlateInk(*dockState_).primary : QColor(Qt::white));
    // The title has been shortened by count already; eliding also holds it to the square's width,
    // which wide letters could exceed.
    const QRectF line(frame.left(), top + s + 1, d, metrics.height());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(shownTitle(), Qt::ElideRight, d));
}

}  // namespace wharfside
