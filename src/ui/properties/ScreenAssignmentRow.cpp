/*
 * Shows one screen assignment as a row and turns the user's clicks and keys into calls of the
 * owner's callbacks. The constructor picks colour, badge and replacement menu from the diagnostic
 * once; a changed diagnostic needs a new row. After that the row has two states, display and name
 * editing, and showEditing() is the one place that switches between them. Double-click or the
 * pencil enters editing, Return or the check mark commits, and Escape, caught by the event filter,
 * cancels.
 */
#include "ui/properties/ScreenAssignmentRow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"
#include "platform/RawEnum.h"
#include "ui/properties/PropertiesControls.h"

namespace wharfside {

namespace {

using Status = ScreenAssignmentDiagnosticStatus;

const QColor kGreen{52, 199, 89}, kOrange{255, 149, 0};

// An unsettled assignment gets the muted placeholder colour of the widget's palette, as it is
// neither good nor bad yet. With no default case, the compiler can warn when a new status is left
// out.
QColor statusColour(Status status, const QWidget* widget) {
    switch (status) {
        case Status::connected:
        case Status::recovered:
            return kGreen;
        case Status::missing:
        case Status::ambiguous:
            return kOrange;
        case Status::unsettled:
            break;
    }
    return widget->palette().color(QPalette::PlaceholderText);
}

// A missing screen has no badge text. The constructor then creates no badge, which is why badge_
// can be null in the other methods.
QString badgeFor(Status status) {
    switch (status) {
        case Status::connected:
            return "Connected";
        case Status::recovered:
            return "Recovered";
        case Status::ambiguous:
            return "Choose";
        case Status::unsettled:
            return "Checking";
        case Status::missing:
            break;
    }
    return {};
}

// The symbol where the shared controls draw it, else a character that says the same.
QToolButton* symbolButton(const char* symbol, const QString& fallback, const QString& tooltip,
                          const QWidget* paletteSource) {
    auto* button = new QToolButton;
    const QIcon icon = namedSymbolIcon(symbol, paletteSource);
    if (icon.isNull())
        button->setText(fallback);
    else
        button->setIcon(icon);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

}  // namespace

ScreenAssignmentRow::ScreenAssignmentRow(ScreenAssignmentDiagnostic diagnostic,
                                         std::vector<KnownScreen> replacementScreens, Actions actions,
                                         QWidget* parent)
    : QWidget(parent), diagnostic_(std::move(diagnostic)), actions_(std::move(actions)) {
    // The parameter has been moved from by now, so from here on the diagnostic is read through the
    // member.
    const QColor colour = statusColour(diagnostic_.status, this);
    auto* symbol = new QLabel;
    QPalette symbolPalette = symbol->palette();
    // The colour must be in the label's palette before the icon is requested, because the label is
    // handed to namedSymbolIcon() as the palette source.
    symbolPalette.setColor(QPalette::ButtonText, colour);
    symbol->setPalette(symbolPalette);
    if (const QIcon icon = namedSymbolIcon("display", symbol); !icon.isNull()) {
        symbol->setPixmap(icon.pixmap(14, 14));
    } else {
        // The fallback character is label text, which is drawn with WindowText; the ButtonText set
        // above has no effect on it.
        symbolPalette.setColor(QPalette::WindowText, colour);
        symbol->setPalette(symbolPalette);
        symbol->setText(QString::fromUtf8("▭"));
    }
    name_ = new QLabel(QString::fromStdString(diagnostic_.label));
    name_->setToolTip("Double-click to rename");
    // QLabel has no double-click signal, so eventFilter() watches for it.
    name_->installEventFilter(this);
    pencil_ = symbolButton("pencil", QString::fromUtf8("\u270E"), "Rename screen", this);
    connect(pencil_, &QToolButton::clicked, this, &ScreenAssignmentRow::beginEditing);
    editor_ = new QLineEdit;
    editor_->setPlaceholderText("Label");
    editor_->setFixedWidth(132);
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::returnPressed, this, &ScreenAssignmentRow::commitRename);
    auto* save = symbolButton("checkmark", QString::fromUtf8("\u2713"), "Save name", this);
    connect(save, &QToolButton::clicked, this, &ScreenAssignmentRow::commitRename);
    editorBox_ = new QWidget;
    auto* editorLayout = new QHBoxLayout(editorBox_);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(2);
    editorLayout->addWidget(editor_);
    editorLayout->addWidget(save);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(symbol);
    layout->addWidget(name_);
    layout->addWidget(pencil_);
    layout->addWidget(editorBox_);
    if (const QString text = badgeFor(diagnostic_.status); !text.isEmpty()) {
        badge_ = new QLabel(text);
        badge_->setFont(systemFont(10, QFont::Medium));
        QColor fill = colour;
        // The badge background is its text colour at 15 percent. HexArgb puts the alpha first:
        // green 52, 199, 89 gives text #34c759 on background #2634c759, where 26 is 38 of 255.
        fill.setAlphaF(0.15f);
        badge_->setStyleSheet(
            QString("QLabel { color: %1; background: %2; border-radius: 7px; padding: 1px 6px; }")
                .arg(colour.name(QColor::HexRgb), fill.name(QColor::HexArgb)));
        badge_->setToolTip(statusHelpText());
        layout->addWidget(badge_);
    }
    if (diagnostic_.needsAttention()) {
        replace_ =
            symbolButton("arrow.left.arrow.right", QString::fromUtf8("⇄"), "Replace assigned screen", this);
        replace_->setPopupMode(QToolButton::InstantPopup);
        // setMenu() does not take ownership, so the button is made the menu's parent to have it
        // deleted.
        auto* menu = new QMenu(replace_);
        if (replacementScreens.empty()) {
            // A disabled entry explains the lack of choices; an empty menu would show nothing.
            menu->addAction("No replacement screens")->setEnabled(false);
        } else {
            for (const auto& screen : replacementScreens)
                connect(menu->addAction(replacementTitle(screen)), &QAction::triggered, this, [this, screen] {
                    if (actions_.replace) actions_.replace(screen);
                });
        }
        replace_->setMenu(menu);
        layout->addWidget(replace_);
    }
    remove_ = symbolButton("xmark.circle.fill", QString::fromUtf8("✕"), "Remove assignment", this);
    connect(remove_, &QToolButton::clicked, this, [this] {
        if (actions_.remove) actions_.remove();
    });
    layout->addWidget(remove_);
    layout->addStretch();
    // This comes last because showEditing() touches the name, pencil, editor box and badge, which
    // must exist or, for the badge, be null.
    showEditing(false);
}

void ScreenAssignmentRow::showEditing(bool editing) {
    editing_ = editing;
    name_->setVisible(!editing);
    pencil_->setVisible(!editing);
    editorBox_->setVisible(editing);
    if (badge_) badge_->setVisible(!editing);
}

void ScreenAssignmentRow::beginEditing() {
    // Starting from the stored label overwrites whatever an earlier, cancelled edit left in the
    // field.
    editor_->setText(QString::fromStdString(diagnostic_.label));
    showEditing(true);
}

void ScreenAssignmentRow::cancelEditing() {
    showEditing(false);
}

void ScreenAssignmentRow::commitRename() {
    // The editor closes even when the name turns out blank, and a blank name then counts as no
    // change. "  Left  " is reported as "Left", while "   " is not reported. The row's own label
    // and diagnostic stay as they were; showing the new name is up to the owner.
    showEditing(false);
    const QString name = editor_->text().trimmed();
    if (name.isEmpty()) return;
    if (actions_.rename) actions_.rename(name.toStdString());
}

// Returning true ends the handling of the event. An Escape that went on would be ignored by the
// line edit and passed to its parents, where a dialog would close on it.
bool ScreenAssignmentRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == name_ && event->type() == QEvent::MouseButtonDblClick) {
        beginEditing();
        return true;
    }
    if (watched == editor_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelEditing();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString ScreenAssignmentRow::name() const {
    return name_->text();
}

QString ScreenAssignmentRow::badgeText() const {
    return badge_ ? badge_->text() : QString();
}

QString ScreenAssignmentRow::statusHelpText() const {
    QString text = "unknown";
    if (diagnostic_.reason) {
        const std::string_view reason = toRaw(*diagnostic_.reason);
        // A string_view need not end in a null character, so the length is passed along.
        text = QString::fromUtf8(reason.data(), qsizetype(reason.size()));
    }
    if (diagnostic_.detail && !diagnostic_.detail->empty())
        text += ": " + QString::fromStdString(*diagnostic_.detail);
    return text;
}

QString ScreenAssignmentRow::replacementTitle(const KnownScreen& screen) {
    QString title = QString::fromStdString(screen.label);
    // An empty detail counts as none, which avoids a title ending in "()". A label "Left" with the
    // detail "HDMI" reads "Left (HDMI)".
    if (screen.detail && !screen.detail->empty())
        title += " (" + QString::fromStdString(*screen.detail) + ")";
    return title;
}

}  // namespace wharfside
