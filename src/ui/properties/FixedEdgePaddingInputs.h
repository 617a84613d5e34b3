#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <string_view>

#include "ui/properties/PresetSliderRow.h"

class QLineEdit;

namespace wharfside {

// The four margins of a fixed dock from the visible screen edges: "Top" and "Right" on the first
// line, "Bottom" and "Left" on the second, each a text field with its "px" unit. Every edit that reads
// as a number writes it at once.
class FixedEdgePaddingInputs final : public QWidget {
    Q_OBJECT
  public:
    enum class Side { top, right, bottom, left };

    FixedEdgePaddingInputs(DoubleBinding top, DoubleBinding right, DoubleBinding bottom, DoubleBinding left,
                           QWidget* parent = nullptr);

    // Shows the bound values; a field being typed in keeps its text while it reads as the value.
    void refresh();
    QLineEdit* field(Side side) const { return fields_.at(side).field; }

    // "0", the whole number without a point, or one decimal ("12.3").
    static QString text(double value);
    // What an edit writes: 0 for an empty text, the number read in the C locale (the whole text, no
    // white space), negative numbers as 0; none for anything else, infinities and not-a-number.
    static std::optional<double> valueToWrite(std::string_view text);

  private:
    struct Field {
        DoubleBinding binding;
        QLineEdit* field = nullptr;
    };
    std::map<Side, Field> fields_;
};

}  // namespace wharfside
