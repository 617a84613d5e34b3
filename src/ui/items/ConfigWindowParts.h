#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace wharfside {

namespace platform {
class UserDefaults;
}

// The parts the item and folder settings windows share.

// A settings window of one item: a top-level window, not resizable beyond its minimum, deleted
// once closed. Escape cancels and Return saves wherever the focus is in it. `onClose` runs once,
// for every way the window closes, before it goes.
class ConfigWindow final : public QWidget {
    Q_OBJECT
  public:
    ConfigWindow(const QString& title, QSize size, QSize minimum);

    std::function<void()> onClose;
    std::function<void()> onCancel;
    std::function<void()> onSave;

    // Centres the window on the primary screen, then takes the frame kept under the name.
    void placeAndAutosave(platform::UserDefaults& defaults, const std::string& autosaveName);

  protected:
    void closeEvent(QCloseEvent* event) override;
    // The keys a control left alone, also while the window is not the active one.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool closed_ = false;
};

// The header row of a settings window: the icon, the title over the "Customize " line, and the
// Cancel and Save buttons at the end.
struct ConfigHeader {
    QWidget* widget;
    QPushButton* cancel;
    QPushButton* save;
};
ConfigHeader makeConfigHeader(QWidget* icon, const QString& title, const QString& subtitle);

// A section of a settings window: its title in the headline font over its controls, `spacing`
// apart.
QVBoxLayout* addConfigSection(QVBoxLayout& column, const QString& title, int spacing = 12);
// A caption line in the secondary colour.
QLabel* makeConfigCaption(const QString& text);
// The window's body: the header, a divider, and the column in a vertical scroll area.
void layOutConfigWindow(QWidget& window, const ConfigHeader& header, QWidget* column);

// An icon label of the given size from a picture, or a theme icon when there is none.
QLabel* makeConfigIcon(const QImage& picture, const QString& themeIcon, int size);

}  // namespace wharfside
