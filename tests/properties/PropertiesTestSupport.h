#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <memory>

#include "../WidgetKeys.h"
#include "../management/ManagementTestSupport.h"
#include "controls/SettingsRow.h"
#include "ui/properties/DockPropertiesContent.h"
#include "ui/properties/DockPropertiesTab.h"
#include "ui/properties/PropertiesControls.h"

namespace wharfside::testing {

// Keys as the user types them, one press and release each.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) pressKey(widget, c.toUpper().unicode(), QString(c));
}

// A registry that knows what the test says and records what it is asked to do.
struct ScriptedScreenRegistry final : KnownScreenRegistry {
    std::vector<KnownScreen> known;
    std::vector<std::string> forgotten;
    int autoRegistrations = 0;
    std::vector<KnownScreen> knownScreens() const override { return known; }
    std::optional<std::string> label(const std::string& fingerprint) const override {
        for (const auto& k : known)
            if (k.fingerprint == fingerprint) return k.label;
        return std::nullopt;
    }
    void forgetScreen(const std::string& fingerprint) override { forgotten.push_back(fingerprint); }
    void addUserConfirmedAlias(const std::string&, const platform::ScreenInfo&, const std::string&) override {
    }
    void autoRegisterConnectedScreens() override { ++autoRegistrations; }
};

// The management harness with one dock and its Properties tab.
class PropertiesHarness : public ManagementHarness {
  public:
    PropertiesHarness() : window(addDock("Edited")) {
        manager.updateDocksList();
        reopen({});
    }
    // A new tab for the dock, as when it is selected again.
    void reopen(DockPropertiesTab::Options options) {
        tab.reset();
        tab = std::make_unique<DockPropertiesTab>(window.dockState().id(), context, options);
    }
    ~PropertiesHarness() { tab.reset(); }

    DockState& state() { return window.dockState(); }
    DockPropertiesContent& content() { return *tab->content(); }

    // Runs what the controls queued and lets the model publish.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            app.scheduler.advance(0.01);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::vector<SettingsRow*> rows(const QString& section) {
        SettingsSection* s = content().section(section);
        if (!s) return {};
        const auto found = s->content()->findChildren<SettingsRow*>(QString(), Qt::FindDirectChildrenOnly);
        return {found.begin(), found.end()};
    }
    std::vector<QString> rowLabels(const QString& section) {
        std::vector<QString> labels;
        for (auto* row : rows(section)) labels.push_back(row->label());
        return labels;
    }
    // The control of the first row with this label.
    template <class Control>
    Control* control(const QString& section, const QString& label) {
        for (auto* row : rows(section))
            if (row->label() == label) return qobject_cast<Control*>(row->control());
        return nullptr;
    }
    std::vector<QString> captions(const QString& section) {
        std::vector<QString> texts;
        for (auto* label : content().section(section)->content()->findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts.push_back(label->text());
        return texts;
    }

    CustomWindow& window;
    std::unique_ptr<DockPropertiesTab> tab;
};

}  // namespace wharfside::testing
