/*
 * Builds the Qt widgets that the live dock's settings share: symbol icons, note boxes, the spacing
 * slider and the list of hidden entries. The two control classes create their widgets in build,
 * which has to run before show, and show then brings them in line with the current values. User
 * input leaves through callbacks handed to build; nothing here changes a configuration itself.
 * Widgets belong to their Qt parents, so the pointers kept here do not own them.
 */
#include "widgets/livedock/LiveDockPageParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "dock/views/MenuEntries.h"
#include "widgets/livedock/LiveDockViewRules.h"

namespace wharfside {

namespace {

class LiveNoteBox final : public QWidget {
  public:
    explicit LiveNoteBox(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is taken from the palette at each paint, so the box follows a palette change
        // without being rebuilt.
        painter.setBrush(ControlPalette::with(ControlPalette{palette()}.secondary(), 0.05 / 0.6));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

}  // namespace

// The menu's own symbol wins; the desktop theme is asked only when that icon is null. A symbol
// found in neither place gives a null icon, which callers must accept.
QIcon liveSymbolIcon(const char* symbol) {
    QIcon icon = menuSymbolIcon(symbol);
    if (!icon.isNull()) return icon;
    static const std::pair<std::string_view, const char*> themeNames[] = {
        {"info.circle", "dialog-information"},
        {"dock.rectangle", "user-desktop"},
        {"app.dashed", "application-x-executable"},
        {"folder", "folder"},
        {"doc", "text-x-generic"},
        {"link", "text-html"},
        {"rectangle.dashed", "insert-object"},
        {"rectangle.stack", "preferences-system-windows"},
        {"exclamationmark.shield.fill", "dialog-warning"}};
    // Compares the characters, not the pointers, since name is a string_view; symbols built at run
    // time match as well.
    for (const auto& [name, theme] : themeNames)
        if (name == symbol) return QIcon::fromTheme(theme);
    return {};
}

QLabel* liveSymbolLabel(const char* symbol, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(liveSymbolIcon(symbol).pixmap(size, size));
    // The property keeps its own copy of the text, so the caller's symbol string may go away after
    // this call.
    label->setProperty("symbol", symbol);
    return label;
}

// Returns the sentence label, not the box around it. A caller that places the box in a layout must
// take the label's parentWidget(), as LiveHiddenEntries::show does.
QLabel* liveNoteBox(const char* symbol, const QString& text, QWidget* parent, QLabel** symbolLabel,
                    Qt::Alignment alignment) {
    auto* frame = new LiveNoteBox(parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    QLabel* icon = liveSymbolLabel(symbol, 16, frame);
    auto* sentence = styledLabel(text, TextStyle::caption, QFont::Normal,
                                 ControlPalette{frame->palette()}.secondary(), frame);
    row->addWidget(icon, 0, alignment);
    row->addWidget(sentence, 1, alignment);
    if (symbolLabel) *symbolLabel = icon;
    return sentence;
}

// Hands back the content widget and, through layout, the column to fill; layout is written without
// a test and must not be null.
QWidget* liveSectionContent(QWidget* parent, QVBoxLayout** layout) {
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    *layout = column;
    return content;
}

QWidget* LiveSpacingControls::build(QWidget* parent, const QString& sliderName,
                                    std::function<void(double)> onSpacing) {
    QVBoxLayout* column = nullptr;
    QWidget* content = liveSectionContent(parent, &column);
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel("Space between icons", content));
    valueRow->addStretch(1);
    value_ = new QLabel(content);
    value_->setFixedWidth(40);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette valuePalette = value_->palette();
    valuePalette.setColor(QPalette::WindowText, ControlPalette{content->palette()}.secondary());
    value_->setPalette(valuePalette);
    valueRow->addWidget(value_);
    column->addLayout(valueRow);
    slider_ = new QSlider(Qt::Horizontal, content);
    slider_->setObjectName(sliderName);
    // One slider position is one step of kStep, so the slider can only report whole multiples of
    // it.
    slider_->setRange(0, kMaximum / kStep);
    slider_->setPageStep(1);
    // Position 3 is reported as 3 * kStep. The callback is called without a test, so onSpacing
    // must hold a function.
    QObject::connect(slider_, &QSlider::valueChanged, slider_,
                     [report = std::move(onSpacing)](int position) { report(position * kStep); });
    column->addWidget(slider_);
    return content;
}

void LiveSpacingControls::show(double spacing) {
    value_->setText(QString::fromStdString(LiveDockViewRules::spacingLabel(spacing)));
    // A stored 5.9 stays until the slider is moved.
    const QSignalBlocker blocker(slider_);
    // Clamping does not remove a NaN, and rounding one to an integer has no defined result, so
    // non-finite spacings count as 0 first.
    const double finite = std::isfinite(spacing) ? spacing : 0;
    // The slider goes to the nearest step while the label above is made from the unrounded
    // spacing. With signals blocked, this move is not reported back as a user's choice.
    slider_->setValue(static_cast<int>(std::lround(std::clamp(finite, 0.0, double(kMaximum)) / kStep)));
}

// Clamps before rounding to the nearest step: a spacing of 2.4 steps comes back as 2 steps, and a
// non-finite one as 0.
double LiveSpacingControls::stepped(double spacing) {
    const double clamped = std::clamp(std::isfinite(spacing) ? spacing : 0.0, 0.0, double(kMaximum));
    return std::round(clamped / kStep) * kStep;
}

QWidget* LiveHiddenEntries::build(QWidget* parent, QString emptyText, QString showAllName, Actions actions) {
    content_ = liveSectionContent(parent, &layout_);
    emptyText_ = std::move(emptyText);
    showAllName_ = std::move(showAllName);
    actions_ = std::move(actions);
    return content_;
}

void LiveHiddenEntries::show(const std::vector<LiveHiddenEntryRow>& rows) {
    // Unchanged rows keep their widgets. built_ is needed because a first call with no rows equals
    // the initially empty shown_ and would otherwise return before the empty note is made.
    if (built_ && rows == shown_) return;
    built_ = true;
    shown_ = rows;
    // takeAt gives up the layout item, which is deleted here, but not its widget. That one goes
    // through deleteLater, as this may run inside a click on one of the buttons being removed.
    while (QLayoutItem* entry = layout_->takeAt(0)) {
        if (QWidget* widget = entry->widget()) widget->deleteLater();
        delete entry;
    }
    // These point into the widgets just scheduled for deletion, so they are reset before anything
    // new is built.
    showButtons_.clear();
    icons_.clear();
    showAllButton_ = nullptr;
    emptyLabel_ = nullptr;
    const ControlPalette colours{content_->palette()};
    if (shown_.empty()) {
        emptyLabel_ = liveNoteBox("eye.slash", emptyText_, content_, nullptr, Qt::AlignVCenter);
        layout_->addWidget(emptyLabel_->parentWidget());
        return;
    }
    auto* list = new QWidget(content_);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(6);
    for (const LiveHiddenEntryRow& entry : shown_) {
        auto* row = new QWidget(list);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(12);
        QLabel* icon = liveSymbolLabel(entry.symbol.c_str(), 24, row);
        icons_.push_back(icon);
        layout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new QLabel(QString::fromStdString(entry.name), row));
        texts->addWidget(
            styledLabel(entry.label, TextStyle::caption, QFont::Normal, colours.secondary(), row));
        layout->addLayout(texts, 1);
        auto* show = new QPushButton(liveSymbolIcon("eye"), "Show", row);
        show->setFlat(true);
        show->setObjectName(QString::fromStdString(entry.stableID));
        // The callback and id are copied into the handler, so it does not depend on shown_, which
        // the next call replaces.
        QObject::connect(show, &QPushButton::clicked, show, [act = actions_.show, id = entry.stableID] {
            if (act) act(id);
        });
        showButtons_.push_back(show);
        layout->addWidget(show);
        listColumn->addWidget(row);
        // The row starts with its symbol, and a picture replaces it when one arrives; a null image
        // leaves the symbol. The callback holds the bare label pointer, so it may run only while
        // that label exists.
        if (entry.picture)
            entry.picture(icon, [icon](const QImage& image) {
                if (!image.isNull())
                    icon->setPixmap(QPixmap::fromImage(
                        image.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            });
    }
    layout_->addWidget(list);
    auto* showAll = new QPushButton(liveSymbolIcon("eye"), "Show All Items", content_);
    showAll->setFlat(true);
    showAll->setObjectName(showAllName_);
    QObject::connect(showAll, &QPushButton::clicked, showAll, [act = actions_.showAll] {
        if (act) act();
    });
    // Stays null for an empty list, because that case returns earlier; users of the pointer must
    // test it.
    showAllButton_ = showAll;
    layout_->addWidget(showAll, 0, Qt::AlignRight);
}

}  // namespace wharfside
