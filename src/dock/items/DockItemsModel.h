#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "model/DockElement.h"

namespace wharfside {

class CustomWindow;

// The ordered elements (items and widgets) of one dock, as its views show them. The application
// delegate keeps one per dock; views observe `elementsChanged`, the owner installs `itemsDidChange`
// to save and announce real changes. Main thread only.
class DockItemsModel : public QObject {
    Q_OBJECT

  public:
    explicit DockItemsModel(std::vector<DockElement> elements, std::weak_ptr<CustomWindow> window = {},
                            QObject* parent = nullptr);
    // Each item becomes an element, in order; no window, no callback.
    explicit DockItemsModel(const std::vector<DockItem>& items, QObject* parent = nullptr);

    const std::vector<DockElement>& elements() const { return elements_; }
    // Stores the list and announces it to the views whatever it holds; calls `itemsDidChange` only
    // when the list differs from the one it replaces.
    void setElements(std::vector<DockElement> elements);

    // The items, and the widgets, among the elements, in order.
    std::vector<DockItem> items() const;
    std::vector<AnyDockWidget> widgets() const;

    std::weak_ptr<CustomWindow> window;
    std::function<void()> itemsDidChange;

  signals:
    // After every store of the list.
    void elementsChanged();

  private:
    std::vector<DockElement> elements_;
};

}  // namespace wharfside
