#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "widgets/core/WidgetRuntimeRegistry.h"

namespace wharfside {

// Where a data source that the whole program shares is found: the instance the program installed,
// which is offered to assistants under the family's role while it is installed, and the one made
// last. A source tells the slot when it is made and when it ends. Main thread.
template <class Source>
class SharedSourceSlot {
  public:
    using Offer = std::function<std::shared_ptr<WidgetRuntimeObject>(Source&)>;

    SharedSourceSlot(WidgetRuntimeRole role, Offer offer) : role_(role), offer_(std::move(offer)) {
        // Made first, the registry ends after a slot kept for the whole run, which still holds the
        // registration of a source that never ends.
        WidgetRuntimeRegistry::shared();
    }

    // The installed source; without one, a source made once by `makeFallback` and installed then.
    template <class Make>
    Source& shared(Make makeFallback) {
        if (installed_) return *installed_;
        if (!fallback_) {
            fallback_ = makeFallback();
            install(fallback_);
        }
        return *fallback_;
    }
    void install(Source* source) {
        installed_ = source;
        registration_.reset();
        if (source) registration_ = WidgetRuntimeRegistry::shared().registerShared(role_, offer_(*source));
    }
    Source* current() const { return current_; }

    void made(Source* source) { current_ = source; }
    void ended(Source* source) {
        if (installed_ == source) {
            installed_ = nullptr;
            registration_.reset();
        }
        if (current_ == source) current_ = nullptr;
    }

  private:
    WidgetRuntimeRole role_;
    Offer offer_;
    Source* installed_ = nullptr;
    Source* current_ = nullptr;
    Source* fallback_ = nullptr;
    WidgetRuntimeRegistry::Registration registration_;
};

}  // namespace wharfside
