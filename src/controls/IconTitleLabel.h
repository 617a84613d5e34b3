#pragma once

#include <QIcon>
#include <QString>
#include <string>
#include <string_view>

class QAbstractButton;
class QWidget;

namespace wharfside {

// A button's label of a symbol and a title.
struct IconTitleLabel {
    QIcon icon;  // null for a symbol name without a drawing
    QString title;
    std::string symbol;

    // Gives the button this label, its symbol drawn in the button's own text colour.
    void applyTo(QAbstractButton& button) const;
};

IconTitleLabel makeIconTitleLabel(const QString& title, std::string_view systemImage);

// The symbol and the title side by side, centred, with the default spacing; for a label that is not
// a button's own.
QWidget* makeIconTitleRow(const QString& title, std::string_view systemImage, QWidget* parent = nullptr);

}  // namespace wharfside
