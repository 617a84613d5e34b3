#include "ui/items/ConfigWindowParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/controls/TextStyle.h"
#include "ui/controls/WindowFrameAutosave.h"

namespace wharfside {

ConfigWindow::ConfigWindow(const QString& title, QSize size, QSize minimum)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    resize(size);
    setMinimumSize(minimum);
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, this, [this] {
        if (onCancel) onCancel();
    });
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* save = new QShortcut(QKeySequence(key), this);
        save->setContext(Qt::WindowShortcut);
        connect(save, &QShortcut::activated, this, [this] {
            if (onSave) onSave();
        });
    }
}

void ConfigWindow::placeAndAutosave(platform::UserDefaults& defaults, const std::string& autosaveName) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    new WindowFrameAutosave(*this, defaults, autosaveName);
}

void ConfigWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (closed_) return;
    closed_ = true;
    // The callback may release whatever held this window's controller; it runs last.
    if (const auto closing = std::move(onClose)) closing();
}

void ConfigWindow::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape && onCancel) return onCancel();
    if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        onSave)
        return onSave();
    QWidget::keyPressEvent(event);
}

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
    subtitleLabel->setTextFormat(Qt::PlainText);
    titles->addWidget(subtitleLabel);
    row->addLayout(titles, 1);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("config.cancel");
    auto* save = new QPushButton("Save");
    save->setObjectName("config.save");
    save->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(save);
    return {header, cancel, save};
}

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
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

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
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    layout->addWidget(scroll, 1);
}

QLabel* makeConfigIcon(const QImage& picture, const QString& themeIcon, int size) {
    auto* label = new QLabel;
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    if (!picture.isNull()) {
        // Drawn at twice the size, for screens of two pixels per point.
        QPixmap pixmap = QPixmap::fromImage(
            picture.scaled(size * 2, size * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(2);
        label->setPixmap(pixmap);
    } else {
        QIcon icon = QIcon::fromTheme(themeIcon);
        if (icon.isNull())
            icon = QApplication::style()->standardIcon(themeIcon == "folder" ? QStyle::SP_DirIcon
                                                                             : QStyle::SP_FileIcon);
        label->setPixmap(icon.pixmap(size, size));
    }
    return label;
}

}  // namespace wharfside
