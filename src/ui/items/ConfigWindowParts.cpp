/*
 * Provides the settings windows and the pieces they are laid out from. A controller's host puts a
 * sheet into a fixed-size window and wires keys, dismissal and closing; it has to run before the
 * window can be shown. Closing the window leads through its close event to the controller, which
 * drops a waiting preview and restores the original settings unless saved() came first. The window
 * deletes itself on closing and callbacks may release the controller, so both are reached through
 * guarded or weak pointers. The remaining functions build the header, sections, captions, name
 * choice and icon.
 */
#include "ui/items/ConfigWindowParts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/TextStyle.h"
#include "controls/WindowFrameAutosave.h"
#include "controls/WindowFront.h"

namespace wharfside {

ConfigWindow::ConfigWindow(const QString& title, QSize size)
    : QWidget(nullptr,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
    // Closing destroys the window and its child widgets, so whoever keeps a pointer to it must
    // check that it is still there.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    // Not resizable: a kept frame gives it back its place, never another size.
    setFixedSize(size);
    // The shortcuts work while a child, such as a text field, has the focus. The callbacks are
    // looked up at each press, so they may be set after construction.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, this, [this] {
        if (onCancel) onCancel();
    });
    // Qt has separate key codes for the main Return key and the keypad's Enter, so each gets its
    // own shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* save = new QShortcut(QKeySequence(key), this);
        save->setContext(Qt::WindowShortcut);
        connect(save, &QShortcut::activated, this, [this] {
            if (onSave) onSave();
        });
    }
}

void ConfigWindow::placeAndAutosave(platform::UserDefaults& defaults, const std::string& autosaveName) {
    // Centres in the area left free by panels: for 1920 by 1040 at the origin, a 400 by 600 window
    // goes to 760, 220. Without a primary screen it is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Comes after the centring, which is only the place for a window that has no kept frame.
    new WindowFrameAutosave(*this, defaults, autosaveName);
}

void ConfigWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (closed_) return;
    // Set before the callback runs, so a close from inside it, or a second close event, does not
    // report the closing again.
    closed_ = true;
    // The callback may release whatever held this window's controller; it runs last.
    if (const auto closing = std::move(onClose)) closing();
}

// Handles keys that reach the window itself. The keypad modifier is masked out because the
// keypad's Enter carries it; with Shift or Ctrl held, or no callback set, the key goes to the base
// class.
void ConfigWindow::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape && onCancel) return onCancel();
    if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        onSave)
        return onSave();
    QWidget::keyPressEvent(event);
}

void ConfigSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown again after being hidden; the preview starts only the first time.
    if (shown_) return;
    shown_ = true;
    startPreview();
}

// The shared pointer holds this object's address and goes with it, so weak copies tell callbacks
// whether the controller still exists. The address is fixed here, so the object must stay in
// place.
ConfigWindowController::ConfigWindowController() : self_(std::make_shared<ConfigWindowController*>(this)) {}

ConfigWindowController::~ConfigWindowController() = default;

// Adding the sheet to the layout makes it a child of the window, which then deletes it. The caller
// must not delete it as well.
void ConfigWindowController::host(ConfigSheet* sheet, const std::string& title, QSize size,
                                  platform::UserDefaults& defaults, const std::string& autosaveName) {
    window_ = new ConfigWindow(QString::fromStdString(title), size);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    QObject::connect(sheet, &ConfigSheet::dismissRequested, window_, &QWidget::close);
    const QPointer<ConfigSheet> guarded(sheet);
    window_->onCancel = [guarded] {
        if (guarded) guarded->cancel();
    };
    window_->onSave = [guarded] {
        if (guarded) guarded->save();
    };
    // Destroying the controller does not close its window, so the window may outlive it; closing
    // then calls nothing.
    window_->onClose = [weak = weak()] {
        if (const auto self = weak.lock()) (*self)->handleWindowWillClose();
    };
    window_->placeAndAutosave(defaults, autosaveName);
}

QWidget* ConfigWindowController::window() const {
    return window_.data();
}

bool ConfigWindowController::isWindowVisible() const {
    return window_ && window_->isVisible();
}

void ConfigWindowController::showWindow(QWidget* owner) {
    if (window_) showInFront(*window_, owner);
}

void ConfigWindowController::close() {
    if (window_) window_->close();
}

// The flag is set before handing on, so the window closing during that call does not restore the
// old settings over the saved ones.
void ConfigWindowController::saved(const std::function<void()>& handOn) {
    wasSaved_ = true;
    // An edit still waiting for its preview would land after the save and undo part of it.
    dropPendingPreview();
    // Handing on may release this controller. The weak pointer is taken beforehand, and the
    // closing is skipped if the controller is gone.
    const auto alive = weak();
    handOn();
    if (const auto self = alive.lock()) (*self)->close();
}

// Order matters: the subclass hook, then dropping the preview, then restoring, and last the
// owner's callback.
void ConfigWindowController::handleWindowWillClose() {
    windowWillClose();
    // A waiting preview would reach the dock after the restore and be saved with it.
    dropPendingPreview();
    const auto alive = weak();
    if (!wasSaved_) restoreOriginal();
    // Restoring may have led to the controller's release, after which its members must not be
    // touched.
    if (alive.expired()) return;
    // Called through a copy, because the callback may destroy the controller and its onClose
    // member while it is running.
    if (const auto closed = onClose) closed();
}

// Builds radio buttons above a text field and returns them unplaced: the caller must put the
// layout into a widget, which then takes over the buttons and the field. The group belongs to the
// owner. Both connections react to the user's clicks and typing, not to values set from code, so
// showing a value does not report it back.
DisplayNameChoice makeDisplayNameChoice(QObject& owner, const std::string& namePrefix,
                                        const std::vector<std::pair<FolderDisplayNameMode, QString>>& options,
                                        const QString& placeholder, const std::string& text,
                                        std::function<void(FolderDisplayNameMode)> onMode,
                                        std::function<void(const std::string&)> onText) {
    DisplayNameChoice choice{new QButtonGroup(&owner), new QLineEdit(QString::fromStdString(text)),
                             new QVBoxLayout};
    choice.layout->setSpacing(4);
    for (const auto& [mode, title] : options) {
        auto* button = new QRadioButton(title);
        button->setObjectName(QString::fromStdString(namePrefix + ".mode.") +
                              QString::fromUtf8(toRaw(mode).data()));
        // The mode's number serves as the button's id and is cast back on a click. No mode may be
        // -1, for which Qt picks an id of its own.
        choice.modes->addButton(button, static_cast<int>(mode));
        choice.layout->addWidget(button);
    }
    choice.layout->addSpacing(4);
    choice.customName->setObjectName(QString::fromStdString(namePrefix + ".customName"));
    choice.customName->setPlaceholderText(placeholder);
    choice.layout->addWidget(choice.customName);
    QObject::connect(choice.modes, &QButtonGroup::idClicked, &owner,
                     [onMode = std::move(onMode), field = choice.customName](int id) {
                         const auto mode = static_cast<FolderDisplayNameMode>(id);
                         // Runs before the focus moves, so a field that the callback enables can
                         // still take it.
                         onMode(mode);
                         if (mode == FolderDisplayNameMode::custom) field->setFocus();
                     });
    QObject::connect(choice.customName, &QLineEdit::textEdited, &owner,
                     [onText = std::move(onText)](const QString& typed) { onText(typed.toStdString()); });
    return choice;
}

// Selects the button of a mode without the group's signals. A mode that was given no button leaves
// none selected, so the display does not claim another mode.
void showDisplayNameMode(QButtonGroup& modes, FolderDisplayNameMode mode) {
    QAbstractButton* selected = modes.button(static_cast<int>(mode));
    const QSignalBlocker blocker(modes);
    if (selected) {
        selected->setChecked(true);
    } else if (QAbstractButton* checked = modes.checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one step.
        modes.setExclusive(false);
        checked->setChecked(false);
        modes.setExclusive(true);
    }
}

// Lays out icon, titles, Cancel and Save in a row, with the titles taking the spare width. The
// buttons are returned unconnected; the caller gives them their actions.
ConfigHeader makeConfigHeader(QWidget* icon, const QString& title, const QString& subtitle) {
    auto* header = new QWidget;
    header->setObjectName("config.header");
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 20);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(title, TextStyle::headline, QFont::DemiBold,
                                  header->palette().color(QPalette::WindowText), header));
    auto* subtitleLabel = styledLabel(subtitle, TextStyle::caption, QFont::Normal,
                                      header->palette().color(QPalette::PlaceholderText), header);
    // Shown literally, so a subtitle with angle brackets is not read as markup.
    subtitleLabel->setTextFormat(Qt::PlainText);
    titles->addWidget(subtitleLabel);
    row->addLayout(titles, 1);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("config.cancel");
    auto* save = new QPushButton("Save");
    save->setObjectName("config.save");
    // Qt gives a default button its Return key only in dialogs; in these windows the key is
    // handled by ConfigWindow.
    save->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(save);
    return {header, cancel, save};
}

// The column takes over the new layout, and the caller fills it through the returned pointer. The
// spacing also applies between the heading and the first item.
QVBoxLayout* addConfigSection(QVBoxLayout& column, const QString& title, int spacing) {
    auto* section = new QVBoxLayout;
    section->setSpacing(spacing);
    auto* heading = new QLabel(title);
    heading->setFont(textStyleFont(*heading, TextStyle::headline));
    section->addWidget(heading);
    column.addLayout(section);
    return section;
}

QLabel* makeConfigCaption(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(textStyleFont(*label, TextStyle::caption));
    // Uses a palette role and not a fixed colour, so the caption follows a change of the palette.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Stacks header, divider and scrolling column; only the column scrolls, so Cancel and Save stay in
// view. The scroll area takes ownership of the column.
void layOutConfigWindow(QWidget& window, const ConfigHeader& header, QWidget* column) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header.widget);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("config.scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the column take the width of the view. As the horizontal bar is off, its contents must
    // be able to fit that width.
    scroll->setWidgetResizable(true);
    // Keeps the bar's space reserved, so the column's width does not jump when its content grows
    // past the view.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    layout->addWidget(scroll, 1);
}

QLabel* makeConfigIcon(const QImage& picture, const QString& themeIcon, int size) {
    auto* label = new QLabel;
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    showConfigIcon(*label, picture, themeIcon, size);
    return label;
}

// Can be called again on the same label to replace its icon. A null picture falls back to the
// theme's icon, and then to one from the widget style.
void showConfigIcon(QLabel& label, const QImage& picture, const QString& themeIcon, int size) {
    if (!picture.isNull()) {
        // Drawn at twice the size, for screens of two pixels per point.
        QPixmap pixmap = QPixmap::fromImage(
            picture.scaled(size * 2, size * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // With a size of 32, a 128 by 64 picture is scaled to 64 by 32 pixels and, at this ratio,
        // covers 32 by 16. Without it the picture would be twice as large as the label allows.
        pixmap.setDevicePixelRatio(2);
        label.setPixmap(pixmap);
    } else {
        QIcon icon = QIcon::fromTheme(themeIcon);
        // When the theme lacks the icon, "folder" gives the style's folder picture and every other
        // name its file picture.
        if (icon.isNull())
            icon = QApplication::style()->standardIcon(themeIcon == "folder" ? QStyle::SP_DirIcon
                                                                             : QStyle::SP_FileIcon);
        label.setPixmap(icon.pixmap(size, size));
    }
}

}  // namespace wharfside
