#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/DockItem.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace wharfside {

namespace platform {
class UserDefaults;
}

// The parts the item and folder settings windows share.

// A settings window of one item: a top-level window of a fixed size, deleted once closed. Escape
// cancels and Return saves wherever the focus is in it. `onClose` runs once, for every way the
// window closes, before it goes.
class ConfigWindow final : public QWidget {
    Q_OBJECT
  public:
    ConfigWindow(const QString& title, QSize size);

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

// The content of a settings window: it asks to be dismissed after a save and on Cancel, and
// starts its live preview the first time it is shown.
class ConfigSheet : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    virtual void save() = 0;
    void cancel() { emit dismissRequested(); }

  signals:
    void dismissRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    virtual void startPreview() = 0;

  private:
    bool shown_ = false;
};

// What the item and folder settings windows share: the window with its sheet, and the protocol of
// Save (marked saved, a waiting preview dropped, the save handed on, the window closed) and of every
// other close (a waiting preview dropped, the values at opening put back). `onClose` runs after
// every close. A derived controller closes its window in its own destructor. Main thread.
class ConfigWindowController {
  public:
    ConfigWindowController(const ConfigWindowController&) = delete;
    ConfigWindowController& operator=(const ConfigWindowController&) = delete;

    bool wasSaved() const { return wasSaved_; }
    std::function<void()> onClose;

    // The window; none once it closed.
    QWidget* window() const;
    bool isWindowVisible() const;
    // Shows the window, back from minimised, key and in front (of its owner's window, when given,
    // which the window manager keeps it above).
    void showWindow(QWidget* owner = nullptr);
    void close();

  protected:
    ConfigWindowController();
    virtual ~ConfigWindowController();

    // Makes the window around the sheet, centred or at the frame kept under the name.
    void host(ConfigSheet* sheet, const std::string& title, QSize size, platform::UserDefaults& defaults,
              const std::string& autosaveName);
    // The sheet's save: `handOn` passes the values to the opener.
    void saved(const std::function<void()>& handOn);
    virtual void dropPendingPreview() = 0;
    virtual void restoreOriginal() = 0;
    virtual void windowWillClose() {}
    std::weak_ptr<ConfigWindowController*> weak() const { return self_; }

  private:
    void handleWindowWillClose();

    bool wasSaved_ = false;
    QPointer<ConfigWindow> window_;
    // Lets the window's callbacks outlive the controller without reaching it.
    std::shared_ptr<ConfigWindowController*> self_;
};

// The choice of what an item's label shows: one radio option per mode, in order, and the custom
// text's field 8 points below them. A chosen mode and every keystroke go to the callbacks; choosing
// the custom mode moves the focus into the field.
struct DisplayNameChoice {
    QButtonGroup* modes;
    QLineEdit* customName;
    QVBoxLayout* layout;
};
DisplayNameChoice makeDisplayNameChoice(QObject& owner, const std::string& namePrefix,
                                        const std::vector<std::pair<FolderDisplayNameMode, QString>>& options,
                                        const QString& placeholder, const std::string& text,
                                        std::function<void(FolderDisplayNameMode)> onMode,
                                        std::function<void(const std::string&)> onText);
// Shows the mode; a mode without an option (the full path, in the item window) selects none.
void showDisplayNameMode(QButtonGroup& modes, FolderDisplayNameMode mode);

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
// Shows another picture in such a label.
void showConfigIcon(QLabel& label, const QImage& picture, const QString& themeIcon, int size);

}  // namespace wharfside
