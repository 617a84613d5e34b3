#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "model/DockOptions.h"
#include "platform/Color.h"
#include "platform/Uuid.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace wharfside {

class ColorWell;
class DockSettingsService;
class DockState;
class SegmentedPicker;

// A searchable grid of the symbols the collapse button can draw. Choosing one hands its name to
// `onChoose` and closes the dialog.
class CollapseSymbolPicker final : public QDialog {
    Q_OBJECT
  public:
    CollapseSymbolPicker(const std::string& current, std::function<void(const std::string&)> onChoose,
                         QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    // The symbols the search leaves, in the grid's order.
    std::vector<QString> shownSymbols() const;
    QToolButton* symbolButton(const QString& name) const;
    // The names whose words contain the search text, whatever its case.
    static std::vector<QString> matchingSymbols(const QString& search);

  private:
    void filter();
    QLineEdit* search_;
    std::vector<QToolButton*> buttons_;
};

// The editor of a dock's collapse button icon: none, the direction arrow, a symbol or a short text,
// with the colour of a symbol or text and the size of a text. It shows the dock's model and writes
// every choice through the settings service only, so a value the service refuses (an empty text, any
// change while the dock has no collapse mode) never reaches the model. Main thread.
class CollapseIconPickerView final : public QWidget {
    Q_OBJECT
  public:
    // The most characters the collapse button shows.
    static constexpr std::size_t kMaximumCharacters = 5;

    CollapseIconPickerView(DockState& dockState, Uuid dockId, DockSettingsService& service,
                           QWidget* parent = nullptr);

    // Shows the model's values and the rows of its icon type.
    void refresh();

    SegmentedPicker* typePicker() const { return type_; }
    QLabel* descriptionLabel() const { return description_; }
    QWidget* symbolRow() const { return symbolRow_; }
    QPushButton* symbolButton() const { return symbolButton_; }
    QWidget* characterRow() const { return characterRow_; }
    QLineEdit* characterField() const { return characterField_; }
    QWidget* textSizeRow() const { return textSizeRow_; }
    SegmentedPicker* textSizePicker() const { return textSize_; }
    QWidget* colorRow() const { return colorRow_; }
    ColorWell* colorWell() const { return colorWell_; }
    QLabel* colorLabel() const { return colorText_; }
    bool isSymbolPickerPresented() const { return symbolPicker_ && symbolPicker_->isVisible(); }
    CollapseSymbolPicker* symbolPicker() const { return symbolPicker_; }
    void presentSymbolPicker();

    static QString typeLabel(CollapseIconType type);
    static QString typeDescription(CollapseIconType type);
    // "#RRGGBBAA", or "#FFFFFF" for a colour with a component that is not a number.
    static QString colorHexText(const Color& color);

  private:
    void textEdited(const QString& text);
    void showCharacterText();

    DockState& state_;
    Uuid dockId_;
    DockSettingsService& service_;
    SegmentedPicker* type_;
    QLabel* description_;
    QWidget* symbolRow_;
    QPushButton* symbolButton_;
    QWidget* characterRow_;
    QLineEdit* characterField_;
    QWidget* textSizeRow_;
    SegmentedPicker* textSize_;
    QWidget* colorRow_;
    ColorWell* colorWell_;
    QLabel* colorText_;
    QPointer<CollapseSymbolPicker> symbolPicker_;
};

}  // namespace wharfside
