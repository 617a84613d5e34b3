/*
 * Builds a row of checkable buttons whose checks follow the stored index and not the clicks. A
 * click only reports its index; the display changes when the owner calls back.
 */
#include "controls/SegmentedPicker.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace wharfside {

SegmentedPicker::SegmentedPicker(const QStringList& options, const QString& accessibilityLabel,
                                 std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
    setAccessibleName(accessibilityLabel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        auto* button = new QPushButton(options[i]);
        button->setCheckable(true);
        button->setAccessibleName(options[i]);
        // Qt has already toggled the clicked button when this signal arrives, so the stored choice
        // is restored first. Doing it before the callback lets an owner set the new choice from
        // inside it.
        connect(button, &QPushButton::clicked, this, [this, i] {
            // The choice shows once the owner has it.
            setCurrent(current());
            if (onSelect_) onSelect_(i);
        });
        buttons_.push_back(button);
        layout->addWidget(button);
    }
    layout->addStretch();
}

// This does not call `onSelect_`, since setChecked emits no clicked signal. An index without a
// button checks none but is still stored.
void SegmentedPicker::setCurrent(std::optional<int> index) {
    for (int i = 0; i < int(buttons_.size()); ++i) buttons_[i]->setChecked(index == i);
    current_ = index;
}

std::optional<int> SegmentedPicker::current() const {
    return current_;
}

void SegmentedPicker::setOptionText(int index, const QString& text) {
    // at() throws for an index out of range.
    buttons_.at(index)->setText(text);
    buttons_.at(index)->setAccessibleName(text);
}

QStringList SegmentedPicker::options() const {
    QStringList texts;
    for (auto* button : buttons_) texts << button->text();
    return texts;
}

QAbstractButton* SegmentedPicker::option(int index) const {
    return buttons_.at(index);
}

}  // namespace wharfside
