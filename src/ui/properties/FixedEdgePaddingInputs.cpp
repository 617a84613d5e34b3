/*
 * Ties four text fields to four numbers owned elsewhere. Typing passes through valueToWrite to a
 * side's binding, and refresh brings the bound number back through text. The two directions do not
 * loop, because setting a field's text in code does not emit textEdited. fields_ joins each side's
 * binding to its line edit, and both must be in place before refresh runs.
 */
#include "ui/properties/FixedEdgePaddingInputs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "controls/TextStyle.h"
#include "ui/properties/PropertiesControls.h"

namespace wharfside {

namespace {

QString sideName(FixedEdgePaddingInputs::Side side) {
    switch (side) {
        case FixedEdgePaddingInputs::Side::top:
            return "Top";
        case FixedEdgePaddingInputs::Side::right:
            return "Right";
        case FixedEdgePaddingInputs::Side::bottom:
            return "Bottom";
        case FixedEdgePaddingInputs::Side::left:
            return "Left";
    }
    return {};
}

}  // namespace

QString FixedEdgePaddingInputs::text(double value) {
    if (value == 0) return "0";
    // Only an exactly whole value loses its point: 12 gives "12", 12.34 gives "12.3" and 11.96
    // gives "12.0".
    const double whole = std::round(value);
    // Beyond the 64-bit range the whole-number form would overflow; such values show with a decimal.
    if (whole == value && std::abs(whole) < 9.2e18) return QString::number(static_cast<qint64>(whole));
    return QString::asprintf("%.1f", value);
}

std::optional<double> FixedEdgePaddingInputs::valueToWrite(std::string_view text) {
    if (text.empty()) return 0.0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports success even when it stops early, so the end pointer must be checked:
    // "12px" stops at the "p" and gives none. "inf" parses, and only the finite check turns it
    // away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value < 0 ? 0.0 : value;
}

FixedEdgePaddingInputs::FixedEdgePaddingInputs(DoubleBinding top, DoubleBinding right, DoubleBinding bottom,
                                               DoubleBinding left, QWidget* parent)
    : QWidget(parent) {
    // Every binding needs a working get and set: refresh calls all four getters before the
    // constructor ends.
    fields_[Side::top].binding = std::move(top);
    fields_[Side::right].binding = std::move(right);
    fields_[Side::bottom].binding = std::move(bottom);
    fields_[Side::left].binding = std::move(left);

    auto makeField = [this](Side side) {
        const QString name = sideName(side);
        auto* label = new QLabel(name);
        label->setFont(systemFont(12, QFont::Normal));
        label->setMinimumWidth(42);
        auto* field = new QLineEdit;
        // Room for five digits in the current font plus 16 pixels, and never narrower than 58.
        field->setFixedWidth(std::max(58, field->fontMetrics().horizontalAdvance("00000") + 16));
        field->setPlaceholderText(name);
        field->setAccessibleName(name + " edge padding");
        auto* unit = makeCaption("px");
        unit->setWordWrap(false);
        fields_[side].field = field;
        // Text that does not read as a number leaves the bound value alone. Typing "-3" writes
        // nothing at "-", then 0 at "-3".
        connect(field, &QLineEdit::textEdited, this, [this, side](const QString& edited) {
            const std::string text = edited.toStdString();
            if (const auto value = valueToWrite(text)) fields_[side].binding.set(*value);
        });
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(label);
        row->addWidget(field);
        row->addWidget(unit);
        return row;
    };
    auto line = [&](Side first, Side second) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addLayout(makeField(first));
        row->addLayout(makeField(second));
        row->addStretch();
        return row;
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(line(Side::top, Side::right));
    layout->addLayout(line(Side::bottom, Side::left));
    refresh();
}

void FixedEdgePaddingInputs::refresh() {
    for (auto& [side, entry] : fields_) {
        const double value = entry.binding.get();
        // Rewriting a focused field would disturb typing: "12." already reads as 12, and replacing
        // it with "12" would swallow the point before a decimal could follow. An empty field
        // likewise stays empty while the value is 0. If the bound value differs, or the text is
        // unreadable, the field is overwritten.
        if (entry.field->hasFocus()) {
            const auto typed = valueToWrite(entry.field->text().toStdString());
            if (typed && *typed == value) continue;
        }
        entry.field->setText(text(value));
    }
}

}  // namespace wharfside
