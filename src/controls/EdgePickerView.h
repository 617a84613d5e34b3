#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "model/DockOptions.h"

namespace wharfside {

// One edge's button of the edge picker: the edge's symbol on a rounded plate, filled with the accent
// colour while selected. A marked edge carries a small dot; a disabled one is dimmed.
class EdgeButton final : public QAbstractButton {
    Q_OBJECT
  public:
    EdgeButton(DockEdge edge, QWidget* parent = nullptr);
    DockEdge edge() const { return edge_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isMarked() const { return marked_; }
    void setMarked(bool marked);

    // 160 × 20 along the top and bottom, 40 × 60 at the sides.
    static QSize frameSize(DockEdge edge);
    static std::string_view symbolName(DockEdge edge);

    QSize sizeHint() const override { return frameSize(edge_); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    DockEdge edge_;
    bool selected_ = false;
    bool marked_ = false;
};

// Chooses the screen edge a dock is pinned to: four edge buttons laid out like a small screen on a
// 200 × 120 panel. It changes nothing itself: a click on an enabled edge, also the selected one,
// calls `onSelect` with it, and the owner shows the new edge by setting `currentEdge` again.
class EdgePickerView final : public QWidget {
    Q_OBJECT
  public:
    using OnSelect = std::function<void(DockEdge)>;
    // The reason an edge cannot be chosen, shown as its button's help; none keeps the usual help.
    using DisabledHint = std::function<std::optional<QString>(DockEdge)>;

    EdgePickerView(std::optional<DockEdge> currentEdge, OnSelect onSelect, QWidget* parent = nullptr);

    std::optional<DockEdge> currentEdge() const { return currentEdge_; }
    // None highlights no edge.
    void setCurrentEdge(std::optional<DockEdge> edge);
    void setOnSelect(OnSelect onSelect) { onSelect_ = std::move(onSelect); }
    // These edges are dimmed and take no clicks.
    void setDisabledEdges(std::set<DockEdge> edges);
    void setDisabledHint(DisabledHint hint);
    // Each marked edge carries a dot, and its text follows the help after ". ".
    void setMarkedEdges(std::map<DockEdge, QString> marks);

    EdgeButton* button(DockEdge edge) const;
    // "Pin dock to right edge", or the disabled edge's hint; then ". " and the edge's mark, if any.
    QString helpText(DockEdge edge) const;

    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();

    std::optional<DockEdge> currentEdge_;
    OnSelect onSelect_;
    std::set<DockEdge> disabledEdges_;
    DisabledHint disabledHint_;
    std::map<DockEdge, QString> markedEdges_;
    std::map<DockEdge, EdgeButton*> buttons_;
};

}  // namespace wharfside
