/*
 * Lets the user choose docks for a support request and reports the decision through two callbacks.
 * A click on a row toggles it, the signal reaches setSelected, which changes the host's set, and
 * refresh then derives the count badge and the Continue button from that set. The rows are rebuilt
 * by setDocks, which takes their ticks from the same set. The sheet keeps no selection of its own,
 * so a change the host makes to the set directly shows only after setDocks.
 */
#include "ui/management/SupportDiagnosticsSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "controls/StyledButton.h"
#include "dock/views/WindowModalRule.h"
#include "platform/VisibleName.h"
#include "ui/management/ManagementViews.h"

namespace wharfside {

namespace {

// Works on its own copy and replaces the alpha the colour had, so the result does not depend on
// how transparent the argument was.
QColor faded(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Capsule text in a colour on a 12 % plate of the same colour.
void styleCapsule(QLabel& label, const QColor& color, int horizontal, int vertical) {
    QFont font = label.font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    // Set before the style sheet is built, because the corner radius there comes from sizeHint,
    // which depends on the font.
    label.setFont(font);
    const QColor plate = faded(color, 0.12);
    // Each arg() fills the lowest marker left, so the order of the calls has to match the
    // numbering. The radius is half the padded height: a text height of 16 with a vertical padding
    // of 3 gives (16 + 6) / 2 = 11, which rounds the ends fully.
    label.setStyleSheet(QString("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: %6px;"
                                " padding: %7px %8px; }")
                            .arg(color.name())
                            .arg(plate.red())
                            .arg(plate.green())
                            .arg(plate.blue())
                            .arg(plate.alphaF())
                            .arg((label.sizeHint().height() + 2 * vertical) / 2)
                            .arg(vertical)
                            .arg(horizontal));
}

// The 58-point badge: a rounded plate of the accent colour fading to blue, with a speech bubble
// holding a question mark.
class SupportBadge : public QWidget {
  public:
    SupportBadge() { setFixedSize(58, 58); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at each painting, so a changed palette shows at the next repaint.
        const QColor accent = palette().color(QPalette::Highlight);
        QLinearGradient fill(rect().topLeft(), rect().bottomRight());
        fill.setColorAt(0, faded(accent, 0.18));
        fill.setColorAt(1, faded(QColor(Qt::blue), 0.10));
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(plate, fill);
        // Centred across the badge: 15 + 28 / 2 = 29, half of 58.
        const QRectF bubble(15, 16, 28, 22);
        QPainterPath shape;
        shape.addRoundedRect(bubble, 9, 9);
        QPainterPath tail;
        // The tail starts at y 36, above the bubble's lower edge at 38, so the two shapes overlap
        // and unite into one outline without a gap.
        tail.moveTo(20, 36);
        tail.lineTo(18, 43);
        tail.lineTo(27, 37);
        painter.fillPath(shape.united(tail), accent);
        QFont font = painter.font();
        font.setPixelSize(17);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(bubble, Qt::AlignCenter, "?");
    }
};

}  // namespace

// MARK: the row

SupportDockSelectionRow::SupportDockSelectionRow(const DockInfo& dock, bool selected, QWidget* parent)
    : QCheckBox(parent),
      id_(dock.id),
      color_(QColor::fromRgbF(static_cast<float>(dock.color.red), static_cast<float>(dock.color.green),
                              static_cast<float>(dock.color.blue))) {
    // The id makes the name distinct even when two docks are called the same.
    setObjectName(QString::fromStdString("supportSheet.dock." + dock.id.toString()));
    setChecked(selected);
    // The checkbox has no text of its own, since the labels on top of it show the name; without
    // this, assistive technology would find it unnamed.
    setAccessibleName(shownName(dock.name));
    auto* name = new QLabel(shownName(dock.name));
    QFont bold = name->font();
    bold.setWeight(QFont::DemiBold);
    name->setFont(bold);
    auto* badge = new QLabel(dock.isVisible ? "Visible" : "Hidden");
    badge->setObjectName("supportSheet.visibility");
    styleCapsule(*badge, dock.isVisible ? QColor(40, 160, 70) : palette().color(QPalette::PlaceholderText), 8,
                 3);
    auto* place =
        new QLabel(QString::fromStdString(visibleName(dock.screenName) + " \u2022 " + dock.position));
    QFont caption = place->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    place->setFont(caption);
    place->setStyleSheet("color: palette(placeholder-text);");
    place->setWordWrap(false);
    // Otherwise a press on a label would go to the label first and not directly to the checkbox.
    for (QLabel* label : {name, badge, place}) label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(name);
    top->addWidget(badge);
    top->addStretch();
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addLayout(top);
    column->addWidget(place);
    auto* row = new QHBoxLayout(this);
    // Room for the checkbox and the colour ring before the texts.
    row->setContentsMargins(12 + 20 + 12 + 12 + 12, 10, 12, 10);
    row->addLayout(column, 1);
    // The plate behind the row depends on the checked state, so the whole row is repainted and not
    // just the indicator. The empty qOverload picks the update() without arguments.
    connect(this, &QCheckBox::toggled, this, qOverload<>(&QWidget::update));
}

// The checkbox's own hint would measure its empty text; the layout knows the height of the two
// lines and the room kept at the left.
QSize SupportDockSelectionRow::sizeHint() const {
    return layout()->sizeHint();
}

// A plain checkbox reacts on its indicator and text only, and this one has no text.
bool SupportDockSelectionRow::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

// Replaces the checkbox's drawing completely: plate, indicator and ring are painted here, and the
// labels paint themselves as child widgets.
void SupportDockSelectionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    // Half a pixel inwards, a line one pixel wide fills exactly the outermost pixels instead of
    // being cut at the edge.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) {
        painter.setPen(QPen(faded(accent, 0.22), 1));
        painter.setBrush(faded(accent, 0.10));
        painter.drawRoundedRect(plate, 10, 10);
    }
    QStyleOptionButton box;
    box.initFrom(this);
    // initFrom resets the state and sets the rectangle to the whole widget, so the checked flag
    // and the indicator's rectangle have to be set after it.
    box.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, this);
    box.rect = QRect(12, (height() - indicator) / 2, indicator, indicator);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    // The positions follow the row's left margin of 68: the indicator starts at 12 in a slot of
    // 20, the ring covers 44 to 56, and the texts begin 12 further on. In a row 50 high the ring's
    // top is at 25 - 6 = 19. A change here needs the same change in the margin.
    const QRectF ring(12 + 20 + 12, height() / 2.0 - 6, 12, 12);
    painter.setPen(QPen(faded(color_, 0.55), 1));
    painter.setBrush(faded(color_, 0.22));
    painter.drawEllipse(ring);
}

// MARK: the sheet

SupportDiagnosticsSheet::SupportDiagnosticsSheet(std::vector<DockInfo> docks, std::set<Uuid>& selected,
                                                 std::function<void()> onContinueWithoutDiagnostics,
                                                 std::function<void()> onContinueWithDiagnostics,
                                                 QWidget* parent)
    : QDialog(parent),
      selected_(selected),
      onWithout_(std::move(onContinueWithoutDiagnostics)),
      onWith_(std::move(onContinueWithDiagnostics)) {
    setObjectName("supportSheet");
    setWindowTitle("Support");
    WindowModalRule::hold(*this);
    // With the width fixed, the adjustSize in setDocks can change the height alone.
    setFixedWidth(kWidth);

    auto* title = new QLabel("Support");
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* lead =
        new QLabel("Include diagnostics for the docks you need help with so we can investigate faster.");
    lead->setWordWrap(true);
    auto* headerText = new QVBoxLayout;
    headerText->setSpacing(8);
    headerText->addWidget(title);
    headerText->addWidget(lead);
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new SupportBadge, 0, Qt::AlignTop);
    header->addLayout(headerText, 1);

    auto* prompt = new QLabel("Select one or more docks to include in your support email.");
    prompt->setStyleSheet("color: palette(placeholder-text);");
    prompt->setWordWrap(true);
    summary_ = new QLabel;
    summary_->setObjectName("supportSheet.summary");
    auto* choiceHeader = new QHBoxLayout;
    choiceHeader->setSpacing(10);
    choiceHeader->addWidget(prompt, 1);
    choiceHeader->addWidget(summary_);
    auto* listBox = new QFrame;
    listBox->setObjectName("supportSheet.list");
    // The dot in the object name is escaped, as a bare one would start a class selector. Selecting
    // by name also keeps the border off the labels inside, because QLabel is itself a QFrame.
    listBox->setStyleSheet(
        "QFrame#supportSheet\\.list { background: palette(base); border: 1px solid rgba(0, 0, 0, 15);"
        " border-radius: 14px; }");
    list_ = new QVBoxLayout(listBox);
    list_->setContentsMargins(14, 14, 14, 14);
    list_->setSpacing(10);
    auto* choice = new QVBoxLayout;
    choice->setSpacing(12);
    choice->addLayout(choiceHeader);
    choice->addWidget(listBox);

    auto* top = new QVBoxLayout;
    top->setContentsMargins(22, 22, 22, 22);
    top->setSpacing(18);
    top->addLayout(header);
    top->addLayout(choice);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    without_ = new StyledButton("Continue Without Diagnostics", ButtonStyle::secondary);
    without_->setObjectName("supportSheet.withoutDiagnostics");
    continue_ = new StyledButton("Continue", ButtonStyle::primary);
    continue_->setObjectName("supportSheet.continue");
    continue_->setDefault(true);
    connect(without_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a callback that was not given is skipped.
        if (onWithout_) onWithout_();
    });
    connect(continue_, &QPushButton::clicked, this, [this] {
        // The set is read at the moment of the click. The host can empty it without a refresh, and
        // the button would then still be enabled.
        if (!selected_.empty() && onWith_) onWith_();
    });
    auto* bar = new QWidget;
    bar->setObjectName("supportSheet.buttonBar");
    bar->setAutoFillBackground(true);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(22, 16, 22, 16);
    buttons->setSpacing(10);
    buttons->addWidget(without_);
    buttons->addStretch();
    buttons->addWidget(continue_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(divider);
    layout->addWidget(bar);
    // Comes last, because it fills list_ and, through refresh, writes to summary_ and continue_.
    // It also gives the summary its first text.
    setDocks(std::move(docks));
}

std::string SupportDiagnosticsSheet::selectionSummary(std::size_t count) {
    if (count == 0) return "No docks selected";
    if (count == 1) return "1 dock selected";
    return std::to_string(count) + " docks selected";
}

// Replaces the rows, in the order given. The set is only read, so the id of a dock that is gone
// stays chosen and is ticked again if the dock comes back.
void SupportDiagnosticsSheet::setDocks(std::vector<DockInfo> docks) {
    // takeAt only detaches an item and returns null once the layout is empty; the item and its
    // widget have to be deleted separately.
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& dock : docks) {
        // The tick is set in the row's constructor, before the connection below exists, so
        // restoring it does not write back to the set.
        auto* row = new SupportDockSelectionRow(dock, selected_.contains(dock.id));
        // The id is captured by value, because the dock list ends with this call while the row
        // lives on.
        connect(row, &QCheckBox::toggled, this, [this, id = dock.id](bool on) { setSelected(id, on); });
        list_->addWidget(row);
    }
    refresh();
    adjustSize();
}

// Inserting an id that is present or erasing one that is absent changes nothing, so a repeated
// call is harmless. With one dock chosen, ticking a second gives "2 docks selected"; unticking
// both disables Continue.
void SupportDiagnosticsSheet::setSelected(const Uuid& dock, bool selected) {
    if (selected)
        selected_.insert(dock);
    else
        selected_.erase(dock);
    refresh();
}

void SupportDiagnosticsSheet::refresh() {
    const bool any = !selected_.empty();
    summary_->setText(QString::fromStdString(selectionSummary(selected_.size())));
    styleCapsule(*summary_,
                 any ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText), 10,
                 6);
    // The text and the enabled state come from the same test, so "Continue" alone appears only on
    // a disabled button.
    continue_->setText(any ? "Continue With Diagnostics" : "Continue");
    continue_->setEnabled(any);
}

// Defined here and not in the header, where StyledButton is only declared and its conversion to
// QPushButton is not yet known.
QPushButton* SupportDiagnosticsSheet::continueButton() const {
    return continue_;
}

QPushButton* SupportDiagnosticsSheet::withoutDiagnosticsButton() const {
    return without_;
}

// Gives the rows from top to bottom. The sheet owns them, and the pointers are valid only until
// the next setDocks, which deletes them.
std::vector<SupportDockSelectionRow*> SupportDiagnosticsSheet::rows() const {
    std::vector<SupportDockSelectionRow*> result;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* row = qobject_cast<SupportDockSelectionRow*>(list_->itemAt(i)->widget()))
            result.push_back(row);
    return result;
}

}  // namespace wharfside
