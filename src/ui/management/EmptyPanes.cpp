/*
 * Builds two panes of plain widgets that hold no state, so a caller only places the returned
 * widget. Each builder makes the pane first and then passes it, or a child of it, as parent to
 * what it adds, so deleting the pane deletes the contents. Colours that depend on a widget are
 * read from the pane or card while building. The object names set along the way are fixed strings
 * by which the widgets can be found from outside.
 */
#include "EmptyPanes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/AppLogo.h"
#include "ui/settings/SettingsStyle.h"

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;

// Returns a label with the logo already blended at the given opacity. The parent must not be null,
// because its pixel ratio is read before anything else.
QLabel* logo(int side, double opacity, QWidget* parent) {
    QPixmap faded(appLogo(side, parent->devicePixelRatioF()).size());
    // size() counts device pixels, so the copy needs the ratio as well. Without it, a 160-pixel
    // copy on a screen with ratio 2 would count as 160 units wide rather than 80.
    faded.setDevicePixelRatio(parent->devicePixelRatioF());
    // A new pixmap starts with undefined content, and the logo is blended over whatever is there.
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, appLogo(side, parent->devicePixelRatioF()));
    // Painting has to end before the pixmap is handed to the label, since a pixmap should not be
    // copied while a painter is active on it.
    painter.end();
    auto* label = new QLabel(parent);
    label->setPixmap(faded);
    label->setFixedSize(side, side);
    return label;
}

// Hands the same label back so that the call can be nested inside addWidget.
QLabel* centred(QLabel* label) {
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// The step's number on a circle of its colour at 10 %.
class StepBadge : public QWidget {
  public:
    StepBadge(QString number, QColor color, QWidget* parent)
        : QWidget(parent), number_(std::move(number)), color_(color) {
        setFixedSize(32, 32);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen the circle is a plain disc; the pen set further down serves the number
        // alone.
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsStyle::withOpacity(color_, 0.10));
        painter.drawEllipse(rect());
        painter.setPen(color_);
        painter.setFont(SettingsStyle::font(*this, TextStyle::body, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, number_);
    }

  private:
    QString number_;
    QColor color_;
};

// Lays out one row: the badge keeps its 32 pixels and the two lines of text, with stretch 1, take
// the remaining width. The number is both drawn and appended to the object name, so "2" gives
// "management.welcome.step2" and two steps must not share a number.
QWidget* gettingStartedStep(const QString& number, QColor color, const QString& title,
                            const QString& subtitle, QWidget* parent) {
    auto* step = new QWidget(parent);
    step->setObjectName("management.welcome.step" + number);
    auto* row = new QHBoxLayout(step);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new StepBadge(number, color, step), 0, Qt::AlignVCenter);
    // Created without a parent; addLayout below passes it to the row, which then owns it.
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(SettingsStyle::label(title, TextStyle::subheadline, QFont::Medium,
                                          SettingsStyle::primary(*step), step));
    texts->addWidget(SettingsStyle::label(subtitle, TextStyle::caption, QFont::Normal,
                                          SettingsStyle::secondary(*step), step));
    row->addLayout(texts, 1);
    return step;
}

}  // namespace

QWidget* makeWelcomePane(QWidget* parent) {
    auto* pane = new QWidget(parent);
    pane->setObjectName("management.welcome");
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(24, 32, 24, 32);
    outer->setSpacing(32);
    // This stretch and the equal one at the end share the spare height, which keeps the content
    // vertically centred. With 200 pixels to spare, each takes 100.
    outer->addStretch(1);

    auto* header = new QVBoxLayout();
    header->setSpacing(20);
    header->addWidget(logo(80, 0.8, pane), 0, Qt::AlignHCenter);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(8);
    auto* title = centred(SettingsStyle::label("Welcome to Wharfside", TextStyle::largeTitle, QFont::Bold,
                                               SettingsStyle::primary(*pane), pane));
    title->setObjectName("management.welcome.title");
    // A label has no heading role of its own, so the description tells assistive technology what
    // the text is.
    title->setAccessibleDescription("heading");
    titles->addWidget(title);
    titles->addWidget(
        centred(SettingsStyle::label("Create custom docks for your favorite apps", TextStyle::title3,
                                     QFont::Normal, SettingsStyle::secondary(*pane), pane)));
    header->addLayout(titles);
    outer->addLayout(header);

    // The card is the parent of the heading and the steps, so they are drawn on top of it and
    // their colours are taken from it.
    auto* card = new RoundedPlate(12, SettingsStyle::controlBackground(*pane),
                                  SettingsStyle::withOpacity(SettingsStyle::secondary(*pane), 0.10), pane);
    card->setObjectName("management.welcome.gettingStarted");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 20, 24, 20);
    cardLayout->setSpacing(20);
    auto* heading = centred(SettingsStyle::label("Getting Started", TextStyle::body, QFont::DemiBold,
                                                 SettingsStyle::primary(*card), card));
    heading->setAccessibleDescription("heading");
    cardLayout->addWidget(heading);
    auto* steps = new QVBoxLayout();
    // These side margins add to the card's own, so the steps start 24 + 20 = 44 pixels from its
    // edge.
    steps->setContentsMargins(20, 0, 20, 0);
    steps->setSpacing(16);
    steps->addWidget(gettingStartedStep("1", SettingsStyle::blue(), "Create Your First Dock",
                                        "Click the 'Add Dock' button below", card));
    steps->addWidget(gettingStartedStep("2", SettingsStyle::green(), "Configure Position & Screen",
                                        "Set where your dock appears on screen", card));
    steps->addWidget(gettingStartedStep("3", SettingsStyle::orange(), "Add Your Apps",
                                        "Drag and drop apps into your new dock", card));
    cardLayout->addLayout(steps);
    outer->addWidget(card);
    outer->addStretch(1);
    return pane;
}

// Built like the welcome pane, with equal stretches above and below, but without a card; the outer
// layout keeps the style's default margins.
QWidget* makeNoSelectionPane(QWidget* parent) {
    auto* pane = new QWidget(parent);
    pane->setObjectName("management.noSelection");
    auto* outer = new QVBoxLayout(pane);
    outer->setSpacing(32);
    outer->addStretch(1);
    auto* column = new QVBoxLayout();
    column->setSpacing(20);
    column->addWidget(logo(64, 0.6, pane), 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(8);
    auto* title = centred(SettingsStyle::label("No Dock Selected", TextStyle::title2, QFont::Medium,
                                               SettingsStyle::primary(*pane), pane));
    title->setObjectName("management.noSelection.title");
    title->setAccessibleDescription("heading");
    texts->addWidget(title);
    auto* text =
        centred(SettingsStyle::label("Choose a dock from the sidebar to view and edit its settings",
                                     TextStyle::body, QFont::Normal, SettingsStyle::secondary(*pane), pane));
    // At most two lines.
    text->setMaximumHeight(2 * text->fontMetrics().lineSpacing() + 2);
    texts->addWidget(text);
    column->addLayout(texts);
    outer->addLayout(column);
    outer->addStretch(1);
    return pane;
}

}  // namespace wharfside
