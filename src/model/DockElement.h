#pragma once

#include <variant>

#include "AnyDockWidget.h"
#include "DockItem.h"

namespace wharfside {

// One entry of a dock: an item or a widget.
class DockElement {
  public:
    enum class ElementType { item, widget };

    DockElement(DockItem item) : value_(std::move(item)) {}
    DockElement(AnyDockWidget widget) : value_(std::move(widget)) {}

    const Uuid& id() const;
    ElementType type() const { return isItem() ? ElementType::item : ElementType::widget; }
    bool isItem() const { return std::holds_alternative<DockItem>(value_); }
    bool isWidget() const { return std::holds_alternative<AnyDockWidget>(value_); }
    const DockItem* item() const { return std::get_if<DockItem>(&value_); }
    DockItem* item() { return std::get_if<DockItem>(&value_); }
    const AnyDockWidget* widget() const { return std::get_if<AnyDockWidget>(&value_); }

    // Items compare their display options and badge count as well as their id, so a change of those
    // makes a new list differ; running state, icon, name and path do not take part. Widgets compare ids.
    friend bool operator==(const DockElement& a, const DockElement& b);

  private:
    std::variant<DockItem, AnyDockWidget> value_;
};

template <>
struct EnumTraits<DockElement::ElementType> {
    static constexpr std::string_view name = "ElementType";
    static constexpr std::pair<DockElement::ElementType, std::string_view> cases[] = {
        {DockElement::ElementType::item, "item"}, {DockElement::ElementType::widget, "widget"}};
};

// {"type": "item", "data": id} or {"type": "widget", "data": widget}. Items cannot be read back from
// this form: they are read only through the stored configuration formats.
template <>
struct Coder<DockElement> {
    static DockElement decode(JsonView v, const CodingPath& path);
    static Json encode(const DockElement& element);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::DockElement> {
    std::size_t operator()(const wharfside::DockElement& element) const noexcept;
};
