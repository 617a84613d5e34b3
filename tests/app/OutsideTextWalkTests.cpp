// Every window the program opens, filled with names from outside that look like markup: none of them
// may draw such a name as markup, in a label, a row or a tooltip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <string>
#include <vector>

#include "AppDelegateTestSupport.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/PlainTextRule.h"
#include "model/WidgetRegistry.h"
#include "platform/RawEnum.h"
#include "platform/sim/SimKeychain.h"
#include "ui/settings/SettingsCategory.h"
#include "widgets/WidgetFamilies.h"
#include "widgets/core/KeychainService.h"
#include "widgets/core/WidgetConfigWindowController.h"

namespace wharfside::testing {
namespace {

// What a markup reading would turn into something else; each name below holds one of them.
const QString kMarkers[] = {"<b>Bold</b>", "<img src=x>"};
const std::string kHostileNames[] = {
    "<b>Bold</b> &amp; <i>it</i>",      "<img src=x> Work",         "<b>Bold</b>\u202egpj.sh",
    "<b>Bold</b> \u2066isolated\u2069", "<b>Bold</b>\nsecond line", std::string("<img src=x>\0hidden", 18),
};

bool holdsMarkup(const QString& text) {
    for (const QString& marker : kMarkers)
        if (text.contains(marker)) return true;
    return false;
}

struct Walk {
    std::vector<std::string> drawnAsMarkup;
    int shownAsWritten = 0;
};

// Looks at every label and tooltip of the visible windows; a tooltip is shown as a pointer resting
// on its widget would show it.
void walkWindows(const std::string& where, Walk& walk) {
    QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->objectName() == "qtooltip_label") continue;
        auto widgets = top->findChildren<QWidget*>();
        widgets.push_back(top);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible()) continue;
            if (auto* label = qobject_cast<QLabel*>(widget); label && holdsMarkup(label->text())) {
                if (PlainTextRule::drawsMarkup(*label))
                    walk.drawnAsMarkup.push_back(where + ": label " + label->objectName().toStdString() +
                                                 " in " + top->objectName().toStdString());
                else
                    ++walk.shownAsWritten;
            }
            if (!holdsMarkup(widget->toolTip())) continue;
            const QPoint at(1, 1);
            QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
            QApplication::sendEvent(widget, &help);
            for (QWidget* tip : QApplication::topLevelWidgets())
                if (auto* label = qobject_cast<QLabel*>(tip);
                    label && label->isVisible() && tip->objectName() == "qtooltip_label") {
                    if (PlainTextRule::drawsMarkup(*label))
                        walk.drawnAsMarkup.push_back(where + ": tooltip of " +
                                                     widget->objectName().toStdString());
                    else
                        ++walk.shownAsWritten;
                }
            QToolTip::hideText();
        }
    }
}

TEST(OutsideTextWalk, NoWindowDrawsAnOutsideNameAsMarkup) {
    PlainTextRule::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    registerWidgetViews();
    KeychainService::setSharedKeychain(std::make_shared<platform::SimKeychain>());
    AppHarness app;
    AppDelegate& delegate = app.make();
    std::vector<Uuid> docks;
    for (const auto& name : kHostileNames) {
        delegate.makeNewDock(false);
        auto& state = delegate.docks().back()->dockState();
        state.setCustomName(name);
        docks.push_back(state.id());
    }
    // The first dock holds items of those names and one widget of every registered type.
    std::vector<DockElement> elements;
    for (const auto& name : kHostileNames)
        elements.emplace_back(
            DockItem(name, "/usr/share/applications/" + name + ".desktop", DockItemType::application));
    std::vector<Uuid> widgets;
    for (const auto& metadata : WidgetRegistry::shared().allMetadata()) {
        const auto factory = WidgetRegistry::shared().factory(metadata.identifier);
        ASSERT_TRUE(factory) << metadata.identifier;
        elements.emplace_back((*factory)(Uuid::generate(), std::nullopt));
        widgets.push_back(elements.back().id());
    }
    delegate.itemsModel(docks[0])->setElements(elements);
    app.scheduler.advance(1);

    Walk walk;
    for (const auto& dock : docks)
        for (const char* destination : {"items", "properties"}) {
            delegate.showManagementWindow(dock, destination);
            app.scheduler.advance(1);
            walkWindows(std::string("Manager, ") + destination, walk);
        }
    for (const SettingsCategory category : allCases<SettingsCategory>()) {
        delegate.showSettingsWindow(category);
        app.scheduler.advance(1);
        walkWindows("Settings, " + std::string(toRaw(category)), walk);
    }
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        delegate.openWidgetSettings(widgets[i], docks[0]);
        app.scheduler.advance(1);
        walkWindows("widget settings " + std::to_string(i), walk);
        if (auto* controller = delegate.widgetConfigWindowController()) controller->close();
    }
    for (const auto& found : walk.drawnAsMarkup) ADD_FAILURE() << found;
    EXPECT_GT(walk.shownAsWritten, 0) << "the walk saw none of the names";
}

}  // namespace
}  // namespace wharfside::testing
