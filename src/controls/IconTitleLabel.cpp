/*
 * Builds a symbol and title pair, either to put on a button or as a free-standing row of labels.
 */
#include "controls/IconTitleLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

#include "controls/NamedSymbol.h"

namespace wharfside {

void IconTitleLabel::applyTo(QAbstractButton& button) const {
    // Drawn anew for this button from the symbol's name; the stored icon is not used here.
    button.setIcon(namedSymbolIcon(symbol, &button));
    button.setText(title);
}

IconTitleLabel makeIconTitleLabel(const QString& title, std::string_view systemImage) {
    return {namedSymbolIcon(systemImage), title, std::string(systemImage)};
}

QWidget* makeIconTitleRow(const QString& title, std::string_view systemImage, QWidget* parent) {
    const IconTitleLabel label = makeIconTitleLabel(title, systemImage);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    // A symbol without a drawing adds no image label, so the title stands alone without a gap
    // before it.
    if (!label.icon.isNull()) {
        auto* image = new QLabel(row);
        const int side = row->style()->pixelMetric(QStyle::PM_SmallIconSize);
        // Drawn again for the row, at the style's small icon size; the label's icon served only
        // for the null check.
        image->setPixmap(namedSymbolIcon(systemImage, row).pixmap(side, side));
        image->setObjectName("icon");
        layout->addWidget(image);
    }
    auto* text = new QLabel(label.title, row);
    text->setObjectName("title");
    layout->addWidget(text);
    return row;
}

}  // namespace wharfside
