/*
 * Builds the settings page of one URL widget and keeps its controls in step with the stored
 * configuration. Edits of the address, title, title switch and symbol pass through write(), which
 * changes a copy, stores it, tells the owner and ends in refresh(); refresh() then copies the
 * configuration and the preview state back into the controls. The icon section is a picker over a
 * stack of four cards, tied together by one shared index. Painted tiles read the current state
 * when they draw, so a repaint is enough to update them. Network previews start when the page is
 * first shown, not when it is built.
 */
#include "widgets/url/URLConfigView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ColorWell.h"
#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "dock/views/SymbolPainter.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/url/FaviconChain.h"
#include "widgets/url/URLOpening.h"
#include "widgets/url/URLWidgetView.h"

namespace wharfside {

namespace {

constexpr const char* kExampleAddress = "https://example.com";

struct URLSourceOption {
    const char* title;
    URLWidgetIconSource source;
};
// The position in this table is also the index in the picker and in the card stack, so a new or
// moved entry needs the same change in the order of addWidget() calls in makeIconSection().
constexpr URLSourceOption kURLSourceOptions[] = {{"Website Favicon", URLWidgetIconSource::favicon},
                                                 {"Symbol", URLWidgetIconSource::sfSymbol},
                                                 {"Icon from URL", URLWidgetIconSource::customIconURL},
                                                 {"Icon from File", URLWidgetIconSource::customIconFile}};

QColor urlPaintColor(const Color& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

// A square drawn by its owner's function.
class URLPaintedTile final : public QWidget {
  public:
    // The function is kept and runs at every repaint, so whatever it captures by reference or
    // pointer has to outlive the tile. The tiles that capture the view are its descendants and go
    // with it.
    URLPaintedTile(int side, std::function<void(QPainter&, const QRectF&)> paint, QWidget* parent)
        : QWidget(parent), paint_(std::move(paint)) {
        setFixedSize(side, side);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        paint_(painter, QRectF(rect()));
    }

  private:
    std::function<void(QPainter&, const QRectF&)> paint_;
};

// The rounded 64-point tile of the previews, with the picture fitted into 48 points or a symbol.
void paintPreviewTile(QPainter& painter, const QRectF& box, const QImage* image, const char* symbol,
                      const QPalette& palette) {
    const ControlPalette colours{palette};
    QPainterPath plate;
    plate.addRoundedRect(box, 8, 8);
    painter.fillPath(plate, colours.controlBackground());
    // In a 64-point box the centre is 32, so this square runs from 8 to 56 on both axes.
    const QRectF inner(box.center().x() - 24, box.center().y() - 24, 48, 48);
    if (image && !image->isNull()) {
        // Fits the longer side to 48 and keeps the proportions: a 200x100 picture becomes 48x24
        // and is drawn at x 8, y 20 of a 64-point tile. Smaller pictures are enlarged the same
        // way.
        const QSizeF scaled = QSizeF(image->size()).scaled(inner.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(inner.center().x() - scaled.width() / 2,
                                 inner.center().y() - scaled.height() / 2, scaled.width(), scaled.height()),
                          *image);
        return;
    }
    // The picture placeholder is the icon theme's generic image.
    const QIcon icon = std::string_view(symbol) == "photo" ? QIcon::fromTheme("image-x-generic") : QIcon();
    // The link glyph stands in for every symbol other than "photo", and for "photo" too when the
    // icon theme has no generic image. The glyph gets 28 points, the theme's icon 32.
    if (icon.isNull())
        paintURLSymbol(painter, "link", inner.adjusted(10, 10, -10, -10), colours.secondary());
    else
        icon.paint(&painter, inner.adjusted(8, 8, -8, -8).toAlignedRect(), Qt::AlignCenter, QIcon::Disabled);
}

QWidget* urlCard(QWidget* content) {
    return new WidgetSettingsCard(content);
}

QLabel* urlCaption(const QString& text, QWidget* parent) {
    // The colour is worked out once, from the palette the parent has at this moment, so the parent
    // must not be null.
    return styledLabel(text, TextStyle::caption, QFont::Normal, ControlPalette{parent->palette()}.secondary(),
                       parent);
}

}  // namespace

URLConfigView::URLConfigView(ConfigurationBinding<URLWidgetConfiguration> configuration, OnChange onChange,
                             URLConfigServices services, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      services_(std::move(services)) {
    // Later code dereferences the environment without a check, so a caller that passes none gets
    // the shared one here.
    if (!services_.environment) services_.environment = &URLWidgetEnvironment::shared();
    auto* header = new WidgetSettingsHeader("link", Color::systemColor("blue").value_or(Color::white()),
                                            tr("URL Configuration"),
                                            tr("Add a URL shortcut to open websites or links"), this);
    QVBoxLayout* column = widgetSettingsPageColumn(*this, header, 24);
    column->addWidget(makeURLSection());
    column->addWidget(makeTitleSection());
    column->addWidget(makeIconSection());
    column->addStretch(1);
    // Has to come after all three sections: refresh() touches controls from each of them, and
    // their pointers are set only while the sections are built.
    refresh();
}

URLConfigView::~URLConfigView() = default;

QWidget* URLConfigView::makeURLSection() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const ControlPalette colours{palette()};
    column->addWidget(styledLabel(tr("URL"), TextStyle::headline, QFont::Normal, colours.primary(), box));
    column->addWidget(urlCaption(tr("Enter the URL to open when clicking the widget"), box));
    auto* row = new QHBoxLayout;
    address_ = new QLineEdit(box);
    address_->setObjectName("url.address");
    address_->setPlaceholderText(kExampleAddress);
    address_->setText(QString::fromStdString(configuration_.get().url));
    // textEdited comes from the user's typing and not from setText(), so refresh() can put the
    // stored address back into the field without starting another write.
    connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Stored before the preview is asked for, because loadFaviconPreview() takes the address
        // from the configuration and not from the field.
        write([&](URLWidgetConfiguration& c) { c.url = text.toStdString(); });
        loadFaviconPreview();
    });
    row->addWidget(address_, 1);
    open_ = new QToolButton(box);
    open_->setObjectName("url.open");
    open_->setText(tr("Open"));
    open_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    open_->setToolTip(tr("Open URL in browser"));
    connect(open_, &QToolButton::clicked, this, [this] { openURL(); });
    row->addWidget(open_);
    column->addLayout(row);
    // Built once and then only shown or hidden by refresh(), for an address that is neither empty
    // nor valid.
    warning_ = new QWidget(box);
    auto* warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(6);
    // The literal orange is used when the system colour has no value under that name.
    const QColor orange = urlPaintColor(Color::systemColor("orange").value_or(Color{1, 0.58, 0, 1}));
    warningRow->addWidget(new URLPaintedTile(
        14,
        [orange](QPainter& p, const QRectF& r) {
            paintSymbol(p, Symbol::exclamationTriangleFill, r, orange);
        },
        warning_));
    warningRow->addWidget(styledLabel(tr("Please enter a valid URL (e.g., %1)").arg(kExampleAddress),
                                      TextStyle::caption, QFont::Normal, orange, warning_),
                          1);
    column->addWidget(warning_);
    return box;
}

QWidget* URLConfigView::makeTitleSection() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const ControlPalette colours{palette()};
    column->addWidget(styledLabel(tr("Title"), TextStyle::headline, QFont::Normal, colours.primary(), box));
    column->addWidget(urlCaption(tr("Custom title to display (leave empty to use domain)"), box));
    title_ = new QLineEdit(box);
    title_->setObjectName("url.title");
    title_->setPlaceholderText(tr("Custom title"));
    title_->setText(QString::fromStdString(configuration_.get().title));
    // The title needs no new preview, so writing it is enough; as with the address, text set by
    // refresh() does not come back through this signal.
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
        write([&](URLWidgetConfiguration& c) { c.title = text.toStdString(); });
    });
    column->addWidget(title_);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        styledLabel(tr("Show Title Below Icon"), TextStyle::body, QFont::Normal, colours.primary(), box));
    texts->addWidget(urlCaption(tr("Display the title text below the icon"), box));
    row->addLayout(texts, 1);
    showTitle_ = new QCheckBox(box);
    showTitle_->setObjectName("url.showTitle");
    showTitle_->setChecked(configuration_.get().showTitle);
    // toggled also fires when code changes the box. The stored value is therefore set before this
    // connection is made, and refresh() blocks the signal while it sets the box again.
    connect(showTitle_, &QCheckBox::toggled, this,
            [this](bool on) { write([on](URLWidgetConfiguration& c) { c.showTitle = on; }); });
    row->addWidget(showTitle_);
    column->addLayout(row);
    return box;
}

QWidget* URLConfigView::makeIconSection() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const ControlPalette colours{palette()};
    column->addWidget(styledLabel(tr("Icon"), TextStyle::headline, QFont::Normal, colours.primary(), box));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Icon Source"), box);
    QPalette secondary = label->palette();
    secondary.setColor(QPalette::WindowText, colours.secondary());
    label->setPalette(secondary);
    row->addWidget(label);
    row->addStretch(1);
    source_ = new QComboBox(box);
    source_->setObjectName("url.iconSource");
    source_->setFixedWidth(160);
    for (const auto& option : kURLSourceOptions) source_->addItem(tr(option.title));
    // activated reports only picks by the user, but also a pick of the entry already shown; the
    // comparison keeps that from writing the configuration and clearing the import message.
    connect(source_, &QComboBox::activated, this, [this](int index) {
        const URLWidgetIconSource picked = kURLSourceOptions[index].source;
        if (picked == selectedSource_) return;
        // The card changes first, so selectedSource_ already names the new source when
        // iconSourceChanged() refreshes the status texts.
        showSource(picked);
        iconSourceChanged(picked);
    });
    row->addWidget(source_);
    column->addLayout(row);
    cards_ = new QStackedWidget(box);
    // The cards go in the order of kURLSourceOptions, since showSource() uses one index for both
    // the picker and this stack.
    cards_->addWidget(urlCard(makeFaviconCard()));
    cards_->addWidget(urlCard(makeSymbolCard()));
    cards_->addWidget(urlCard(makeDownloadCard()));
    cards_->addWidget(urlCard(makeFileCard()));
    column->addWidget(cards_);
    // The cards' lines are short: wrapped, they would ask for heights they do not need.
    for (QLabel* label : cards_->findChildren<QLabel*>()) label->setWordWrap(false);
    // The first card added is the current one, so until showSource() runs the favicon card alone
    // sets the height.
    fitCards();
    return box;
}

QWidget* URLConfigView::makeFaviconCard() {
    auto* card = new QWidget;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    faviconTile_ = new URLPaintedTile(
        64,
        [this](QPainter& p, const QRectF& r) {
            // While a request runs the earlier picture is left out, even though faviconPreview_
            // still holds it until the answer comes.
            if (loadingFavicon_) {
                paintPreviewTile(p, r, nullptr, "", palette());
                p.setPen(QPen(ControlPalette{palette()}.secondary(), 3, Qt::SolidLine, Qt::RoundCap));
                // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This
                // one starts at the top and covers 270 degrees, which leaves the upper right
                // quarter open.
                p.drawArc(QRectF(r.center().x() - 10, r.center().y() - 10, 20, 20), 90 * 16, 270 * 16);
                return;
            }
            paintPreviewTile(p, r, &faviconPreview_, "link", palette());
        },
        card);
    row->addWidget(faviconTile_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* heading = styledLabel(tr("Icon Preview"), TextStyle::subheadline, QFont::Medium,
                                  ControlPalette{palette()}.primary(), card);
    heading->setWordWrap(false);
    texts->addWidget(heading);
    previewStatus_ = urlCaption({}, card);
    previewStatus_->setWordWrap(false);
    previewStatus_->setObjectName("url.previewStatus");
    texts->addWidget(previewStatus_);
    texts->addStretch(1);
    // With the stretch added at the end, this one at the front centres the two lines against the
    // tile.
    texts->insertStretch(0, 1);
    row->addLayout(texts, 1);
    refresh_ = new QToolButton(card);
    refresh_->setObjectName("url.refreshFavicon");
    refresh_->setIcon(settingsSymbolIcon("arrow.clockwise", card));
    refresh_->setToolTip(tr("Refresh favicon"));
    refresh_->setAutoRaise(true);
    connect(refresh_, &QToolButton::clicked, this, [this] { loadFaviconPreview(); });
    row->addWidget(refresh_);
    return card;
}

QWidget* URLConfigView::makeSymbolCard() {
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* block = new QWidget(card);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(8);
    blockColumn->addWidget(styledLabel(tr("Icon Symbol"), TextStyle::subheadline, QFont::Medium,
                                       ControlPalette{palette()}.primary(), block));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    symbolPreview_ = new URLPaintedTile(
        48,
        [this](QPainter& p, const QRectF& r) {
            // Read at paint time, so a new symbol or colour shows after the update() in refresh()
            // without rebuilding the tile.
            const URLWidgetConfiguration c = configuration_.get();
            p.setPen(Qt::NoPen);
            p.setBrush(urlPaintColor(backgroundColorBinding().get()));
            p.drawEllipse(r);
            // The glyph gets 22 of the 48 points: 13 are taken off each side to keep it well
            // within the circle.
            paintURLSymbol(p, c.customIconSymbol, r.adjusted(13, 13, -13, -13),
                           urlPaintColor(iconColorBinding().get()));
        },
        block);
    row->addWidget(symbolPreview_);
    symbolButton_ = new QToolButton(block);
    symbolButton_->setObjectName("url.chooseSymbol");
    symbolButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    symbolButton_->setAutoRaise(true);
    connect(symbolButton_, &QToolButton::clicked, this, [this] { chooseSymbol(); });
    row->addWidget(symbolButton_);
    row->addStretch(1);
    blockColumn->addLayout(row);
    column->addWidget(block);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(makeColorsBlock());
    column->addWidget(makePresetsBlock());
    return card;
}

QWidget* URLConfigView::makeColorsBlock() {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const ControlPalette colours{palette()};
    column->addWidget(
        styledLabel(tr("Icon Colors"), TextStyle::subheadline, QFont::Medium, colours.primary(), block));
    // The label comes in as a reference to a member pointer, so each call also fills iconHex_ or
    // backgroundHex_, which refresh() later writes the hex text into.
    const auto addRow = [&](const QString& title, ColorBinding binding, QLabel*& hex, const char* name) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(title, block);
        QPalette secondary = label->palette();
        secondary.setColor(QPalette::WindowText, colours.secondary());
        label->setPalette(secondary);
        row->addWidget(label);
        row->addStretch(1);
        auto* well = new ColorWell(std::move(binding), block);
        // Kept so that refresh() can repaint the wells after the configuration changed by another
        // way, such as a preset.
        wells_.push_back(well);
        well->setObjectName(name);
        well->setFixedSize(40, 28);
        row->addWidget(well);
        hex = new QLabel(block);
        hex->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        hex->setPalette(secondary);
        hex->setFixedWidth(80);
        row->addWidget(hex);
        column->addLayout(row);
    };
    addRow(tr("Icon Color"), iconColorBinding(), iconHex_, "url.iconColor");
    addRow(tr("Background Color"), backgroundColorBinding(), backgroundHex_, "url.backgroundColor");
    return block;
}

QWidget* URLConfigView::makePresetsBlock() {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(urlCaption(tr("Quick Presets"), block));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const URLColorPreset& preset : urlColorPresets()) {
        auto* swatch = new QToolButton(block);
        swatch->setObjectName(QString("url.preset.") + preset.name);
        swatch->setToolTip(tr(preset.name));
        swatch->setAutoRaise(true);
        swatch->setFixedSize(30, 30);
        // A preset whose hex text cannot be read falls back to white instead of leaving the swatch
        // without a colour.
        const QColor background =
            urlPaintColor(Color::fromHexString(preset.backgroundColorHex).value_or(Color::white()));
        const QColor glyph =
            urlPaintColor(Color::fromHexString(preset.iconColorHex).value_or(Color::white()));
        auto* face = new URLPaintedTile(
            28,
            [background, glyph](QPainter& p, const QRectF& r) {
                p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
                p.setBrush(background);
                // Half a point inside the edge, so the thin outline is not cut off at the border
                // of the tile.
                p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
                paintURLSymbol(p, "link", r.adjusted(8, 8, -8, -8), glyph);
            },
            swatch);
        // The face covers nearly the whole button; without this it would take the clicks meant for
        // the button beneath it.
        face->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Centres the 28-point face in the 30-point button.
        face->move(1, 1);
        // The preset is captured by value, because the loop's reference is gone by the time the
        // swatch is clicked.
        connect(swatch, &QToolButton::clicked, this,
                [this, preset] { applyColorPreset(preset.iconColorHex, preset.backgroundColorHex); });
        row->addWidget(swatch);
    }
    row->addStretch(1);
    column->addLayout(row);
    return block;
}

// Both image cards use this row. The flag picks the object name and which pair of members receives
// the tile and the status label; the tile's painting is the same for both.
QWidget* URLConfigView::makePreviewRow(bool forDownload) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* tile = new URLPaintedTile(
        64,
        [this](QPainter& p, const QRectF& r) {
            // A picture held in customIconPreview_ comes before the stored icon. Without one, the
            // library is asked for the icon by its id, and its callback runs refresh(), which
            // repaints this tile and so asks again.
            std::optional<QImage> shown = customIconPreview_;
            const URLWidgetConfiguration c = configuration_.get();
            if (!shown && c.customIconId)
                shown = services_.environment->iconLibrary().iconIfLoaded(
                    *c.customIconId, this, [this](const QImage&) { refresh(); });
            // The pointer refers to the local optional, which lives until the drawing is done;
            // with no picture the tile shows the placeholder.
            paintPreviewTile(p, r, shown ? &*shown : nullptr, "photo", palette());
        },
        box);
    row->addWidget(tile);
    QLabel* status = urlCaption({}, box);
    status->setWordWrap(false);
    status->setObjectName(forDownload ? "url.downloadStatus" : "url.fileStatus");
    row->addWidget(status, 1);
    (forDownload ? downloadTile_ : fileTile_) = tile;
    (forDownload ? downloadStatus_ : fileStatus_) = status;
    return box;
}

QWidget* URLConfigView::makeDownloadCard() {
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(urlCaption(tr("Download icon from a URL"), card));
    auto* row = new QHBoxLayout;
    iconURL_ = new QLineEdit(card);
    iconURL_->setObjectName("url.iconAddress");
    iconURL_->setPlaceholderText("https://example.com/icon.png");
    // textChanged also covers text set by code. refresh() needs to run on either, since it enables
    // the Download button only while this field has text.
    connect(iconURL_, &QLineEdit::textChanged, this, [this] { refresh(); });
    row->addWidget(iconURL_, 1);
    download_ = new QPushButton(tr("Download"), card);
    download_->setObjectName("url.download");
    download_->setFixedWidth(90);
    connect(download_, &QPushButton::clicked, this, [this] { downloadCustomIcon(); });
    row->addWidget(download_);
    column->addLayout(row);
    column->addWidget(makePreviewRow(true));
    return card;
}

QWidget* URLConfigView::makeFileCard() {
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(urlCaption(tr("Select an icon file from your computer"), card));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    browse_ = new QPushButton(QIcon::fromTheme("folder"), tr("Browse..."), card);
    browse_->setObjectName("url.browse");
    browse_->setMinimumWidth(100);
    connect(browse_, &QPushButton::clicked, this, [this] { selectIconFile(); });
    row->addWidget(browse_);
    row->addWidget(urlCaption(tr("Supported: PNG, SVG, JPG"), card));
    row->addStretch(1);
    column->addLayout(row);
    // The second preview row fills fileTile_ and fileStatus_; refresh() expects both rows to
    // exist, whichever card is shown.
    column->addWidget(makePreviewRow(false));
    return card;
}

void URLConfigView::chooseSymbol() {
    // The symbols the dock draws, "link" and "globe" first, with a search field over them.
    auto* popup = new QFrame(this, Qt::Popup);
    // Each click on the symbol button builds a new popup; without this attribute the closed ones
    // would pile up as children of the view.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName("url.symbolPicker");
    popup->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(popup);
    auto* search = new QLineEdit(popup);
    search->setPlaceholderText(tr("Search"));
    column->addWidget(search);
    auto* list = new QListWidget(popup);
    std::vector<std::string> names = {"link", "globe"};
    for (const std::string_view name : symbolNames()) names.emplace_back(name);
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(settingsSymbolIcon(name, popup), QString::fromStdString(name), list);
        // An empty stored symbol counts as "link", the same rule refresh() uses for the button, so
        // the list marks the name the button shows.
        if (name ==
            (configuration_.get().customIconSymbol.empty() ? "link" : configuration_.get().customIconSymbol))
            list->setCurrentItem(item);
    }
    column->addWidget(list);
    // Entries are hidden, not removed, so deleting search text brings them back: "GLO" keeps
    // "globe", and an empty search matches every name.
    connect(search, &QLineEdit::textChanged, list, [list](const QString& text) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setHidden(!list->item(i)->text().contains(text, Qt::CaseInsensitive));
    });
    connect(list, &QListWidget::itemClicked, this, [this, popup](QListWidgetItem* item) {
        const std::string name = item->text().toStdString();
        // Written before the popup closes; the name is already copied out of the item, which
        // belongs to the popup's list and goes with it.
        write([&](URLWidgetConfiguration& c) { c.customIconSymbol = name; });
        popup->close();
    });
    popup->resize(240, 300);
    // A popup is a window of its own and is placed in screen coordinates, here with its top left
    // corner at the button's lower left.
    popup->move(symbolButton_->mapToGlobal(QPoint(0, symbolButton_->height())));
    popup->show();
    search->setFocus();
}

void URLConfigView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window returns.
    // They are no first appearance, and later showings of the page do not repeat the work either.
    if (appeared_ || event->spontaneous()) return;
    appeared_ = true;
    loadFaviconPreview();
    // The icon section comes into view showing the stored source; another source than the first
    // one is a change of the picker and takes its course.
    const URLWidgetIconSource stored = configuration_.get().iconSource;
    if (stored != selectedSource_) {
        showSource(stored);
        // This stores the configuration and calls onChange_ although the user has not touched the
        // picker, so the owner can get a report as soon as the page appears.
        iconSourceChanged(stored);
    }
}

// The change is applied to a copy and stored as a whole, so the binding sees one set() for it
// however many fields it touches. Callers that start further work from the new values do so after
// this returns.
void URLConfigView::write(const std::function<void(URLWidgetConfiguration&)>& change) {
    URLWidgetConfiguration c = configuration_.get();
    change(c);
    configuration_.set(c);
    report();
}

void URLConfigView::report() {
    // The configuration is read again, so the owner gets what the binding now holds and not the
    // copy that was handed to it. The callback may be empty.
    if (onChange_) onChange_(configuration_.get());
    refresh();
}

void URLConfigView::showSource(URLWidgetIconSource source) {
    // Set before anything is refreshed, because customIconStatus() chooses its wording by this
    // field.
    selectedSource_ = source;
    // Moving the picker from code only mirrors a choice already made, so none of its signals
    // should get out.
    const QSignalBlocker blocker(source_);
    for (int i = 0; i < static_cast<int>(std::size(kURLSourceOptions)); ++i)
        if (kURLSourceOptions[i].source == source) {
            source_->setCurrentIndex(i);
            cards_->setCurrentIndex(i);
        }
    // Follows the change of card, since fitCards() goes by the stack's current index.
    fitCards();
    // Only these two cards show a custom picture, so the other sources skip loading it.
    if (source == URLWidgetIconSource::customIconURL || source == URLWidgetIconSource::customIconFile)
        loadCustomIconPreview();
    refresh();
}

void URLConfigView::fitCards() {
    // The card shown sets the height; the others would stretch it to the tallest.
    for (int i = 0; i < cards_->count(); ++i)
        cards_->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == cards_->currentIndex()
                                                                     ? QSizePolicy::Preferred
                                                                     : QSizePolicy::Ignored);
    // A card whose vertical policy is Ignored adds no height to the stack's size hint; this makes
    // the surrounding layout ask for that hint again.
    cards_->updateGeometry();
}

// Stores the new source in two writes but reports once, at the end. useFavicon is derived here
// from iconSource, so the two fields agree after every change of the picker.
void URLConfigView::iconSourceChanged(URLWidgetIconSource source) {
    URLWidgetConfiguration c = configuration_.get();
    c.iconSource = source;
    configuration_.set(c);
    // Read back before the second write, so that it builds on what the binding holds after the
    // first and does not overwrite it with an older copy.
    c = configuration_.get();
    c.useFavicon = source == URLWidgetIconSource::favicon;
    configuration_.set(c);
    // The outcome of an import belongs to the source it was made under. It is cleared before
    // report(), whose refresh() would otherwise show it on the new card.
    importError_.reset();
    importSuccess_ = false;
    report();
    // Has to follow the writes: loadFaviconPreview() does nothing but clear the preview unless the
    // stored source is the favicon.
    if (source == URLWidgetIconSource::favicon) loadFaviconPreview();
}

void URLConfigView::loadFaviconPreview() {
    const URLWidgetConfiguration c = configuration_.get();
    const auto url = c.normalizedURL();
    if (c.iconSource != URLWidgetIconSource::favicon || !url || url->host().isEmpty()) {
        faviconPreview_ = {};
        // An empty address matches no request, so an answer still on its way is dropped when it
        // arrives.
        previewAddress_.clear();
        loadingFavicon_ = false;
        return refresh();
    }
    // The encoded host is plain ASCII: "münchen.de" is asked for as "xn--mnchen-3ya.de".
    const QUrl request = faviconServiceURL(faviconServiceBaseURL(), url->host(QUrl::FullyEncoded));
    if (!request.isValid()) return refresh();
    loadingFavicon_ = true;
    const QString address = request.toString(QUrl::FullyEncoded);
    // Recorded before the request starts. The address depends on the host alone, so after an edit
    // of just the path the earlier answer still matches and is accepted.
    previewAddress_ = address;
    FaviconFetch::start(services_.environment->networkAccess(), request, this, [this, address](QImage image) {
        // Only the answer for the address asked last counts: an earlier one is stale.
        if (address != previewAddress_) return;
        loadingFavicon_ = false;
        // A failed request arrives as a null image and is stored too, which takes the old icon off
        // the tile and leaves the link glyph.
        faviconPreview_ = std::move(image);
        refresh();
    });
    refresh();
}

void URLConfigView::openURL() {
    // An address that yields no URL is ignored, even if the button was clicked.
    if (const auto url = configuration_.get().normalizedURL())
        openWidgetURL(*url, *services_.environment, this);
}

QString URLConfigView::customIconStatus() const {
    // Every source but the file one gets the download wording. refresh() gives both cards the same
    // text, which works because only one of them is visible at a time.
    const bool forDownload = selectedSource_ != URLWidgetIconSource::customIconFile;
    // Success is checked first and an error second; whether an icon is stored matters only when
    // neither is set.
    if (importSuccess_)
        return forDownload ? tr("Icon downloaded successfully") : tr("Icon imported successfully");
    if (importError_) return *importError_;
    if (!configuration_.get().customIconId)
        return forDownload ? tr("Enter a URL to an image file") : tr("Click Browse to select an icon file");
    return tr("Custom icon loaded");
}

// Brings every control in line with the configuration and the preview state. It runs after each
// edit and each answer from the network, so it must not itself cause a write: that would lead back
// here through report().
void URLConfigView::refresh() {
    const URLWidgetConfiguration c = configuration_.get();
    const bool valid = c.isValidURL();
    // Set only when it differs, because setText() moves the cursor to the end; while the user
    // types in the middle of the address the two are equal and the cursor stays.
    if (address_->text().toStdString() != c.url) address_->setText(QString::fromStdString(c.url));
    open_->setEnabled(valid);
    // An empty field is not called wrong: the warning needs some text that is not a valid URL.
    warning_->setVisible(!c.url.empty() && !valid);
    if (title_->text().toStdString() != c.title) title_->setText(QString::fromStdString(c.title));
    {
        // Without the blocker, setChecked() with a new value would emit toggled and write the
        // value just read.
        const QSignalBlocker blocker(showTitle_);
        showTitle_->setChecked(c.showTitle);
    }
    previewStatus_->setText(!valid                      ? tr("Enter a valid URL")
                            : !faviconPreview_.isNull() ? tr("Favicon loaded")
                                                        : tr("Enter a valid URL to preview"));
    // Disabled while a request runs, so repeated clicks cannot start several for the same icon.
    refresh_->setEnabled(valid && !loadingFavicon_);
    const std::string symbol = c.customIconSymbol.empty() ? "link" : c.customIconSymbol;
    symbolButton_->setText(QString::fromStdString(symbol));
    symbolButton_->setIcon(settingsSymbolIcon(symbol, symbolButton_));
    iconHex_->setText(QString::fromStdString(c.iconColorHex));
    backgroundHex_->setText(QString::fromStdString(c.backgroundColorHex));
    download_->setText(downloading_ ? tr("Downloading…") : tr("Download"));
    // Needs text in the address field and no download under way, so a second one cannot be started
    // from the button meanwhile.
    download_->setEnabled(!iconURL_->text().isEmpty() && !downloading_);
    const QString status = customIconStatus();
    downloadStatus_->setText(status);
    fileStatus_->setText(status);
    for (QLabel* label : {downloadStatus_, fileStatus_}) {
        QPalette shade = label->palette();
        // Success comes before the error here as in customIconStatus(), so the colour always fits
        // the text shown.
        const auto named = importSuccess_ ? Color::systemColor("green")
                           : importError_ ? Color::systemColor("orange")
                                          : std::nullopt;
        // With neither outcome, or when the system colour has no value, the label goes back to the
        // secondary colour, which also removes the green or orange of an earlier import.
        shade.setColor(QPalette::WindowText,
                       named ? urlPaintColor(*named) : ControlPalette{palette()}.secondary());
        label->setPalette(shade);
    }
    // The wells read their colour when they paint.
    for (QWidget* shown : {faviconTile_, symbolPreview_, downloadTile_, fileTile_}) shown->update();
    for (ColorWell* well : wells_) well->update();
}

}  // namespace wharfside
