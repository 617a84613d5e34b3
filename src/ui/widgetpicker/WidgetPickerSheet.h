#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/WidgetMetadata.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace wharfside {

namespace platform {
class AccessibilityManager;
class Scheduler;
}  // namespace platform

class AppSettings;
class BluetoothPermissionManager;
class DockAlertPresenter;
class WidgetRegistry;

// What the widget picker reads and asks beyond itself.
struct WidgetPickerServices {
    const WidgetRegistry& registry;
    platform::Scheduler& scheduler;
    // The question before a Bluetooth battery widget is added.
    DockAlertPresenter& alerts;
    // Whether a Stripe key is stored; without settings there is none.
    AppSettings* settings = nullptr;
    // The Live Dock notice's permission; without it the permission counts as missing.
    platform::AccessibilityManager* accessibility = nullptr;
    // Bluetooth access; without it access counts as decided, and the widget is added at once.
    BluetoothPermissionManager* bluetooth = nullptr;
    // Has the Bluetooth battery monitor scan again once access is decided; none until it exists.
    std::function<void()> refreshBluetoothDevices = {};
};

// The dialog in which the user picks a widget type to add to a dock: a searchable grid of every
// registered type, featured types first, then beta ones, then the rest by name; a card opens the
// type's detail page, whose "Add Widget" (or Return) hands the type to `onSelect` once and closes.
// Close and Escape close without a choice. Nothing of it is kept after it closes. Main thread.
class WidgetPickerSheet : public QDialog {
    Q_OBJECT
  public:
    using OnSelect = std::function<void(const WidgetMetadata&)>;

    WidgetPickerSheet(WidgetPickerServices services, OnSelect onSelect, QWidget* parent = nullptr);
    ~WidgetPickerSheet() override;

    // Reads the whole catalogue again, ordered by name; run each time the dialog is shown.
    void loadWidgets();
    const std::vector<WidgetMetadata>& widgets() const { return widgets_; }
    // The catalogue narrowed by the search text and in the grid's order.
    std::vector<WidgetMetadata> filteredWidgets() const;

    // Types whose name, description or category holds the text (ignoring case; an empty text keeps
    // all, spaces are not trimmed), featured first, then beta, each group by name ignoring case.
    static std::vector<WidgetMetadata> filteredWidgets(const std::vector<WidgetMetadata>& widgets,
                                                       const QString& searchText);
    // 0 featured, 1 beta, 2 any other identifier.
    static int sortPriority(const std::string& identifier);
    static bool isOrderedBefore(const WidgetMetadata& a, const WidgetMetadata& b);
    // The detail page's "What it does" and "Great for"; the type's own description for a type
    // without a text of its own.
    static QString detailDescription(const WidgetMetadata& widget);
    static QString audienceDescription(const WidgetMetadata& widget);

    QString searchText() const;
    void setSearchText(const QString& text);
    const std::optional<WidgetMetadata>& selectedWidget() const { return selectedWidget_; }
    // A type opens its detail page; none goes back to the grid.
    void selectWidget(std::optional<WidgetMetadata> widget);

    // Adds the type: hands it to `onSelect` and closes, but first asks about Bluetooth access for
    // the Bluetooth battery widget while access is undecided.
    void addWidget(const WidgetMetadata& widget);
    // The preflight's answers: both add the pending widget and close; the first then asks for access.
    void addPendingBluetoothWidget(bool requestAccess);
    void addPendingBluetoothWidgetWithoutAccess();
    // Once access is decided (at once when it is), the Bluetooth devices are scanned again.
    void requestBluetoothAccess();
    const std::optional<WidgetMetadata>& pendingBluetoothWidget() const { return pendingBluetoothWidget_; }
    bool isShowingBluetoothPermissionPreflight() const { return showingBluetoothPermissionPreflight_; }

    // The shown content: "widgetPicker.grid", "widgetPicker.detail", "widgetPicker.noWidgets" or
    // "widgetPicker.noResults".
    QWidget* currentContent() const;

    static constexpr int kWidth = 760;
    static constexpr int kHeight = 580;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showContent();
    void showGrid();
    void showDetail();
    void layOutGrid();
    void presentBluetoothPreflight();
    // Hands the type over and closes; at most once.
    void select(const WidgetMetadata& widget);
    void dismiss();

    WidgetPickerServices services_;
    OnSelect onSelect_;
    std::vector<WidgetMetadata> widgets_;
    std::optional<WidgetMetadata> selectedWidget_;
    std::optional<WidgetMetadata> pendingBluetoothWidget_;
    bool showingBluetoothPermissionPreflight_ = false;
    bool dismissed_ = false;

    QStackedWidget* header_;
    QWidget* browseHeader_;
    QWidget* detailHeader_;
    QLineEdit* searchField_;
    QLabel* detailTitle_;
    QPushButton* addButton_;
    QStackedWidget* content_;
    QScrollArea* gridScroll_;
    QWidget* grid_;
    QScrollArea* detailScroll_;
    QWidget* noWidgets_;
    QWidget* noResults_;
    QLabel* noResultsMessage_;
    class CardButton;
    std::vector<QPointer<CardButton>> cards_;
    // The Stripe card follows the key's state while the page is open.
    QMetaObject::Connection settingsConnection_;
};

}  // namespace wharfside
