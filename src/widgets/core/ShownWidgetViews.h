#pragma once

#include <QPointer>
#include <map>

#include "platform/Uuid.h"

namespace wharfside {

// The views of one kind that stand for widgets in a dock now, by widget id, so that a menu, a
// notification or an assistant reaches the view of a widget it names. The dock may make a new view
// of a widget before the old one goes; the newest one is kept and an old one leaving takes nothing.
template <class View>
class ShownWidgetViews {
  public:
    static void add(const Uuid& widget, View* view) { views()[widget] = view; }
    static void remove(const Uuid& widget, const View* view) {
        auto& all = views();
        if (const auto found = all.find(widget); found != all.end() && found->second == view) all.erase(found);
    }
    static View* find(const Uuid& widget) {
        const auto& all = views();
        const auto found = all.find(widget);
        return found == all.end() ? nullptr : found->second.data();
    }

  private:
    static std::map<Uuid, QPointer<View>>& views() {
        static std::map<Uuid, QPointer<View>> shown;
        return shown;
    }
};

}  // namespace wharfside
