/*
 * Builds two Qt widgets: a dialog with a filterable grid of symbols, and an editor for the icon on
 * a dock's collapse button. The editor reads from the dock state and writes through the settings
 * service, passing the dock's id with each write. A write does not redraw the editor; its owner
 * has to call refresh(), which copies the state into the controls and decides which rows are
 * visible. The dialog knows nothing of the dock: it reports the chosen name through a callback
 * that the editor supplies.
 */
#include "ui/properties/CollapseIconPickerView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/ColorWell.h"
#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/views/SymbolPainter.h"
#include "dock/views/TextCharacters.h"
#include "dock/views/WindowModalRule.h"
#include "model/DockState.h"
#include "ui/properties/PropertiesControls.h"

namespace wharfside {

namespace {

// The segments of the type picker, in order. A click turns an index into a type through this
// table, while refresh() casts the type straight to an index, so an entry's position must equal
// its enum value.
constexpr CollapseIconType kTypes[] = {CollapseIconType::none, CollapseIconType::arrow,
                                       CollapseIconType::symbol, CollapseIconType::text};

// Each component is repaired on its own: a value that is not finite, minus infinity included,
// becomes 1, and the rest are clamped, so 1.4 becomes 1.0. The finite test has to come before
// std::clamp, which passes NaN through unchanged.
QColor paintColor(const Color& c) {
    const auto part = [](double v) { return float(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0); };
    return QColor::fromRgbF(part(c.red), part(c.green), part(c.blue), part(c.alpha));
}

// Draws the symbol in a transparent square with a 2-pixel margin on each side: size 48 leaves 44
// by 44 for the drawing, size 20 leaves 16 by 16. A name that matches no symbol is drawn as a dot.
QPixmap symbolPixmap(const std::string& name, const QColor& color, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSymbol(painter, symbolNamed(name).value_or(Symbol::dot), QRectF(2, 2, size - 4, size - 4), color);
    return pixmap;
}

// Takes the muted colour from the label's own palette, so it fits the theme in use when the label
// is made. The label has no parent until a layout adopts it.
QLabel* secondaryLabel(const QString& text) {
    auto* label = new QLabel(text);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::PlaceholderText));
    label->setPalette(colours);
    return label;
}

// A row of the picker: the secondary label, a spacer and the controls.
QWidget* pickerRow(const QString& label, std::initializer_list<QWidget*> controls) {
    // Adding a widget to the layout makes it a child of the row, so the row owns the controls and
    // hiding it hides them too.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(secondaryLabel(label));
    layout->addStretch();
    for (QWidget* control : controls) layout->addWidget(control);
    return row;
}

}  // namespace

// The symbol picker.

CollapseSymbolPicker::CollapseSymbolPicker(const std::string& current,
                                           std::function<void(const std::string&)> onChoose, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Choose Symbol");
    setObjectName("dockProperties.collapseSymbolPicker");
    auto* layout = new QVBoxLayout(this);
    search_ = new QLineEdit;
    search_->setPlaceholderText("Search symbols");
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    layout->addLayout(grid);
    layout->addStretch();
    int index = 0;
    for (const auto name : symbolNames()) {
        // The length is passed along because the name is not assumed to end in a null byte.
        const QString title = QString::fromUtf8(name.data(), qsizetype(name.size()));
        auto* button = new QToolButton;
        // The object name is the button's key: filter(), shownSymbols() and symbolButton() all
        // compare against it, so it must stay equal to the symbol's name.
        button->setObjectName(title);
        button->setText(title);
        button->setToolTip(title);
        button->setAccessibleName(title);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(QIcon(symbolPixmap(std::string(name), palette().color(QPalette::ButtonText), 48)));
        button->setIconSize({28, 28});
        button->setCheckable(true);
        button->setChecked(name == current);
        button->setFixedSize(112, 64);
        // The lambda keeps its own string and its own copy of the callback, as both are used long
        // after the constructor returns. The choice is reported before accept(), which closes the
        // dialog.
        connect(button, &QToolButton::clicked, this, [this, onChoose, chosen = std::string(name)] {
            onChoose(chosen);
            accept();
        });
        // Four buttons to a row: index 5 lands in row 1, column 1.
        grid->addWidget(button, index / 4, index % 4);
        buttons_.push_back(button);
        ++index;
    }
    connect(search_, &QLineEdit::textChanged, this, &CollapseSymbolPicker::filter);
}

// Spaces around the search text are ignored, so " arrow " searches for "arrow", and a blank search
// returns the whole list. The match is a plain substring test on the name.
std::vector<QString> CollapseSymbolPicker::matchingSymbols(const QString& search) {
    const QString wanted = search.trimmed();
    std::vector<QString> found;
    for (const auto name : symbolNames()) {
        const QString title = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (wanted.isEmpty() || title.contains(wanted, Qt::CaseInsensitive)) found.push_back(title);
    }
    return found;
}

// Buttons are hidden, not removed or moved, so those left keep their cells in the grid and
// clearing the search brings the others back in place.
void CollapseSymbolPicker::filter() {
    const auto shown = matchingSymbols(search_->text());
    for (QToolButton* button : buttons_)
        button->setVisible(std::find(shown.begin(), shown.end(), button->objectName()) != shown.end());
}

// Asks isHidden() and not isVisible(): a child of a dialog that is not on screen is never visible,
// but counts as hidden only once it was hidden explicitly.
std::vector<QString> CollapseSymbolPicker::shownSymbols() const {
    std::vector<QString> shown;
    for (QToolButton* button : buttons_)
        if (!button->isHidden()) shown.push_back(button->objectName());
    return shown;
}

// Finds buttons the search has hidden as well; null when no symbol has that name.
QToolButton* CollapseSymbolPicker::symbolButton(const QString& name) const {
    for (QToolButton* button : buttons_)
        if (button->objectName() == name) return button;
    return nullptr;
}

// The picker.

QString CollapseIconPickerView::typeLabel(CollapseIconType type) {
    switch (type) {
        case CollapseIconType::none:
            return "None";
        case CollapseIconType::arrow:
            return "Arrow (Default)";
        case CollapseIconType::symbol:
            return "Symbol";
        case CollapseIconType::text:
            return "Text/Emoji";
    }
    // Reached only by a value outside the enum. With no default case above, the compiler can warn
    // when a new type has no label.
    return {};
}

QString CollapseIconPickerView::typeDescription(CollapseIconType type) {
    switch (type) {
        case CollapseIconType::none:
            return "No icon will be shown";
        case CollapseIconType::arrow:
            return "Chevron icon changes direction based on collapse state";
        case CollapseIconType::symbol:
            return "Choose from the built-in symbols";
        case CollapseIconType::text:
            return "Enter up to 5 characters or emoji";
    }
    return {};
}

// One component that is not finite replaces the whole text, and hexString() is then not called.
QString CollapseIconPickerView::colorHexText(const Color& c) {
    const bool finite =
        std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha);
    return finite ? QString::fromStdString(c.hexString()) : QString("#FFFFFF");
}

// The dock state and the service are held by reference, so both must outlive the view. The control
// callbacks capture this view and read its members when they run.
CollapseIconPickerView::CollapseIconPickerView(DockState& dockState, Uuid dockId,
                                               DockSettingsService& service, QWidget* parent)
    : QWidget(parent), state_(dockState), dockId_(dockId), service_(service) {
    setObjectName("dockProperties.collapseIconPicker");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* typeBlock = new QWidget;
    auto* typeLayout = new QVBoxLayout(typeBlock);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->setSpacing(8);
    typeLayout->addWidget(secondaryLabel("Icon Type"));
    QStringList typeLabels;
    for (const auto type : kTypes) typeLabels << typeLabel(type);
    type_ = new SegmentedPicker(typeLabels, "Icon Type",
                                [this](int index) { service_.setCollapseIconType(kTypes[index], dockId_); });
    type_->setObjectName("dockProperties.collapseIconTypePicker");
    typeLayout->addWidget(type_);
    column->addWidget(typeBlock);

    description_ = new QLabel;
    description_->setFont(systemFont(11, QFont::Normal));
    description_->setContentsMargins(8, 6, 8, 6);
    description_->setAutoFillBackground(true);
    {
        QPalette colours = description_->palette();
        QColor plate = colours.color(QPalette::PlaceholderText);
        // A tenth of the muted text colour makes the plate behind the description, so it follows
        // light and dark themes.
        plate.setAlphaF(0.1f);
        colours.setColor(QPalette::Window, plate);
        colours.setColor(QPalette::WindowText, colours.color(QPalette::PlaceholderText));
        description_->setPalette(colours);
    }
    column->addWidget(description_, 0, Qt::AlignLeft);

    symbolButton_ = new QPushButton;
    symbolButton_->setFlat(true);
    symbolButton_->setAccessibleName("Symbol");
    symbolButton_->setToolTip("Choose a symbol");
    symbolButton_->setIconSize({36, 20});
    connect(symbolButton_, &QPushButton::clicked, this, &CollapseIconPickerView::presentSymbolPicker);
    symbolRow_ = pickerRow("Symbol", {symbolButton_});
    column->addWidget(symbolRow_);

    characterField_ = new QLineEdit;
    characterField_->setObjectName("dockProperties.collapseIconText");
    characterField_->setAccessibleName("Character");
    characterField_->setAlignment(Qt::AlignCenter);
    characterField_->setFont(systemFont(22, QFont::Normal));
    characterField_->setFixedSize(100, 40);
    // textEdited fires for the user's typing only, not for setText(). Text loaded from the state
    // is therefore not written back, and the shortening in the handler does not call the handler
    // again.
    connect(characterField_, &QLineEdit::textEdited, this, &CollapseIconPickerView::textEdited);
    // A cleared field is never stored: leaving it shows the stored text again.
    connect(characterField_, &QLineEdit::editingFinished, this, [this] {
        if (characterField_->text().isEmpty()) showCharacterText();
    });
    characterRow_ = pickerRow("Character", {characterField_});
    column->addWidget(characterRow_);

    // The segment's index is cast to the enum, so "Normal" and "Big" must stand in the order of
    // their enum values 0 and 1.
    textSize_ = new SegmentedPicker({"Normal", "Big"}, "Text Size", [this](int index) {
        service_.setCollapseIconTextSize(static_cast<CollapseIconTextSize>(index), dockId_);
    });
    textSize_->setFixedWidth(160);
    textSizeRow_ = pickerRow("Text Size", {textSize_});
    column->addWidget(textSizeRow_);

    colorWell_ = new ColorWell({[this] { return state_.collapseIconColor(); },
                                [this](const Color& c) { service_.setCollapseIconColor(c, dockId_); }});
    colorWell_->setAccessibleName("Icon Color");
    colorWell_->setFixedSize(40, 28);
    colorText_ = secondaryLabel({});
    QFont mono = systemFont(11, QFont::Normal);
    // The style hint helps Qt pick a fixed-width font where no family is called "monospace".
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily("monospace");
    colorText_->setFont(mono);
    colorRow_ = pickerRow("Icon Color", {colorWell_, colorText_});
    column->addWidget(colorRow_);

    // Runs last because it touches every control created above.
    refresh();
}

// A symbol shows the symbol and colour rows, a text shows the character, size and colour rows, and
// the other two types show only the description.
void CollapseIconPickerView::refresh() {
    const CollapseIconType type = state_.collapseIconType();
    type_->setCurrent(static_cast<int>(type));
    description_->setText(typeDescription(type));
    symbolRow_->setVisible(type == CollapseIconType::symbol);
    characterRow_->setVisible(type == CollapseIconType::text);
    textSizeRow_->setVisible(type == CollapseIconType::text);
    colorRow_->setVisible(type == CollapseIconType::symbol || type == CollapseIconType::text);

    const QColor color = paintColor(state_.collapseIconColor());
    // The button's face is one 36 by 20 image: the symbol in the left 20 pixels, a 4-pixel gap,
    // then an 8-pixel chevron from 24 to 32.
    QPixmap face(36, 20);
    face.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // icon is made from it.
        QPainter painter(&face);
        painter.drawPixmap(0, 0, symbolPixmap(state_.collapseIconSymbol(), color, 20));
        paintNamedSymbol(painter, "chevron.right", QRectF(24, 6, 8, 8),
                         symbolButton_->palette().color(QPalette::PlaceholderText));
    }
    symbolButton_->setIcon(QIcon(face));
    symbolButton_->setToolTip(QString::fromStdString(state_.collapseIconSymbol()));

    // The field keeps what the user is typing; the model's text shows once they are done.
    if (!characterField_->hasFocus()) showCharacterText();
    textSize_->setCurrent(static_cast<int>(state_.collapseIconTextSize()));
    colorText_->setText(colorHexText(state_.collapseIconColor()));
    colorWell_->update();
}

// Setting the same text again would still move the cursor and drop the undo history, hence the
// comparison.
void CollapseIconPickerView::showCharacterText() {
    const QString stored = QString::fromStdString(state_.collapseIconText());
    if (characterField_->text() != stored) characterField_->setText(stored);
}

// The string is UTF-8, where "é" alone can take two bytes, so its length is no measure and
// TextCharacters does both the counting and the cutting. Typing "abcdef" gives six characters; the
// field is set back to "abcde", and that is what goes to the service.
void CollapseIconPickerView::textEdited(const QString& text) {
    std::string characters = text.toStdString();
    if (TextCharacters::count(characters) > kMaximumCharacters) {
        characters = TextCharacters::prefix(characters, kMaximumCharacters);
        characterField_->setText(QString::fromStdString(characters));
    }
    service_.setCollapseIconText(characters, dockId_);
}

// At most one dialog exists per view. The guarded pointer turns null once the closed dialog is
// deleted, so the next click builds a new one that marks the symbol stored by then.
void CollapseIconPickerView::presentSymbolPicker() {
    if (symbolPicker_) {
        symbolPicker_->raise();
        symbolPicker_->activateWindow();
        return;
    }
    // The view is the dialog's parent, so the dialog cannot outlive the view its callback uses.
    symbolPicker_ = new CollapseSymbolPicker(
        state_.collapseIconSymbol(),
        [this](const std::string& name) { service_.setCollapseIconSymbol(name, dockId_); }, this);
    symbolPicker_->setAttribute(Qt::WA_DeleteOnClose);
    WindowModalRule::hold(*symbolPicker_);
    symbolPicker_->show();
}

}  // namespace wharfside
