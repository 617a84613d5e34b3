#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "controls/TextStyle.h"
#include "platform/Color.h"
#include "platform/Uuid.h"

class QLabel;
class QPainter;
class QVBoxLayout;

namespace wharfside {

namespace platform {
class Applications;
}

class IconPickerPresenting;

// What a chooser is opened with: its window title and its confirm button's text.
struct StackChooserRequest {
    QString title;
    QString prompt;
};

// What the stacks' settings pages reach beyond their configuration: the desktop's file manager for
// "Reveal", the icon library and its picker, and the modal choosers of items, folders and an
// application. The program fills the shared set at start; tests hand pages their own. A missing
// service leaves its button without effect. Main thread.
struct StackSettingsServices {
    // The chosen paths in the chooser's order; none when it was cancelled.
    using PathsChooser = std::function<std::optional<std::vector<std::filesystem::path>>(
        const StackChooserRequest& request, QWidget* parent)>;

    platform::Applications* applications = nullptr;
    IconPickerPresenting* iconPicker = nullptr;
    // A library icon's picture at hand; none when the library has none for the id, or has not read
    // it yet.
    std::function<std::optional<QImage>(const Uuid& id)> loadCustomIcon;
    // Applications, files and folders, several at once.
    PathsChooser chooseItems;
    // Folders only, several at once.
    PathsChooser chooseFolders;
    // One installed application's entry file.
    PathsChooser chooseApplication;

    // The set the pages of the running program use: the desktop's choosers and the icon library;
    // the program adds the applications and the picker.
    static StackSettingsServices& shared();
    // The desktop's choosers (the item chooser of the dock, a folder dialog) and the icon library.
    static StackSettingsServices standard();
};

// The desktop's picture of a folder, not tinted, `pixels` on a side.
QImage stackFolderIcon(int pixels = 128);
// The system blue, shown where a stored colour reads as none, and the orange of warnings.
Color stackSystemBlue();
QColor stackSystemOrange();
// The image fitted into a square of `side` points, sharp at twice the pixels; null for none.
QPixmap stackSettingsPixmap(const QImage& image, int side);

// A heading: the headline style, or another style in medium weight, in the primary colour.
QLabel* stackSettingsTitle(const QString& text, TextStyle style, QWidget* parent);
// A caption in the secondary colour that wraps.
QLabel* stackSettingsCaption(const QString& text, QWidget* parent);
// The widgets in a column of their own, `spacing` apart; each takes the column's width, so wrapped
// captions get their lines.
QWidget* stackSettingsColumn(std::initializer_list<QWidget*> widgets, int spacing, QWidget* parent);

// A button that keeps whether the pointer is over it, for the looks that deepen on hover.
class StackHoverButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit StackHoverButton(QWidget* parent = nullptr);
    bool isHovered() const { return hovered_; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool hovered_ = false;
};

// The plate of a card of the stacks' pages, in the box: a rounded rectangle of the secondary colour
// at `fillOpacity`, outlined by a 1-point line of black at 5 %.
void paintStackCard(QPainter& painter, const QRectF& box, double radius, double fillOpacity,
                    const QPalette& palette);

// A card of the stacks' pages: the content padded on every side over a rounded plate of the
// secondary colour at `fillOpacity`, outlined by a 1-point line of black at 5 %.
class StackSettingsCard final : public QWidget {
    Q_OBJECT
  public:
    StackSettingsCard(QWidget* content, double radius, double fillOpacity, int padding,
                      QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double radius_;
    double fillOpacity_;
};

// Adds the stacks' settings pages to the configuration sheet's families.
void registerStackConfigFamilies();

}  // namespace wharfside
