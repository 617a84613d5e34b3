/*
 * Lets a test export and import backups against an AppHarness, and make bundle files that come
 * from other docks than the harness's own. The class is itself the BackupApplication its service
 * talks to, and passes saving, reading and applying docks on to the harness's delegate. Bundles to
 * import are written by a separate service over a throwaway store in its own folder, so the
 * harness's docks stay out of them. A usual path is bundleOf to write a file, then importBundle
 * with the same docks, which reaches the delegate through applyImportedConfiguration.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "AppDelegateTestSupport.h"
#include "backup/WharfsideBackupBundleService.h"
#include "model/CustomIconManager.h"

namespace wharfside::testing {

// The backups of a harness's delegate, as the program wires them: the live docks from the
// delegate, the harness's store and a private icon library and working folder.
class HarnessBackups final : public BackupApplication {
  public:
    // The initialisers depend on the member order: collaborators() reads `app_`, and the service's
    // callbacks hand out `icons_`, so both are declared before `service_`. The harness is held by
    // reference and must outlive this object.
    explicit HarnessBackups(AppHarness& app)
        : app_(app), icons_(app.store.support() / "icons", app.store.clock), service_(collaborators()) {}

    WharfsideBackupBundleService& service() { return service_; }

    void flushPendingSave() override { delegate().flushPendingSave(); }
    DockDataV5 makeDockConfigurations() override { return delegate().makeDockConfigurations(); }
    DockDataV5 makeStoredConfiguration() override { return delegate().makeStoredConfiguration(); }
    std::vector<ShownDock> shownDocks() override {
        std::vector<ShownDock> shown;
        for (const auto& window : delegate().docks())
            shown.push_back({window->dockState().id(), window->dockState().customName()});
        return shown;
    }
    void applyImportedConfiguration(DockDataV5 data) override {
        delegate().applyImportedConfiguration(std::move(data));
    }

    // A bundle, or a share package, of these docks alone, written by a service of its own.
    std::filesystem::path bundleOf(const DockDataV5& docks, const std::string& name) {
        const std::filesystem::path file = app_.store.folder / (name + ".wharfsidebackup");
        // For the name "old" the file is old.wharfsidebackup and its source store lives in the
        // folder source-old, both inside the harness's folder. Reusing a name reuses that folder.
        withOwnService(docks, name, [&](WharfsideBackupBundleService& own) { own.exportBackup(file); });
        return file;
    }
    std::filesystem::path packageOf(const DockDataV5& docks, const std::string& name) {
        const std::filesystem::path file = app_.store.folder / (name + ".wharfsideshare");
        withOwnService(docks, name, [&](WharfsideBackupBundleService& own) {
            // The docks go to the writer directly, though the temporary store holds them too.
            own.writeMoorpostPackage(file, docks, std::nullopt, {});
        });
        return file;
    }

    // Imports every dock of the bundle (holding `docks`) as a new one, or in place of `replaced`.
    void importBundle(const std::filesystem::path& bundle, const DockDataV5& docks,
                      std::optional<Uuid> replaced = std::nullopt) {
        ImportDockPlans plans;
        // The plans are built from the argument, not from the file, so `docks` must be what the
        // bundle was written from. With `replaced` set, each plan names the same target, which
        // suits a bundle of one dock.
        for (const auto& dock : docks.docks) {
            WharfsideImportDockPlan plan;
            plan.id = plan.sourceDockID = dock.id;
            plan.action = replaced ? WharfsideDockImportAction::replace : WharfsideDockImportAction::addNew;
            plan.replacementDockID = replaced;
            plan.importName = dock.metadata.name;
            plans.push_back(plan);
        }
        service_.importBackup(bundle, plans);
    }

  private:
    // Dereferences the harness's delegate, so AppHarness::make must have run before any call that
    // ends up here.
    AppDelegate& delegate() { return *app_.delegate; }

    // Builds a complete service on local objects and lends it to `write`. The store, the icons and
    // the service end when this returns, so `write` must finish its work inside the call and keep
    // no reference.
    template <class Write>
    void withOwnService(const DockDataV5& docks, const std::string& name, Write write) {
        const std::filesystem::path folder = app_.store.folder / ("source-" + name);
        std::filesystem::create_directories(folder / "work");
        DockPersistenceManager::Options options;
        options.supportDirectory = folder / "support";
        platform::UserDefaults defaults(folder / "defaults.json");
        DockPersistenceManager store(options, defaults, app_.store.clock);
        // Saved first, because the service finds its docks through this store.
        store.save(docks);
        CustomIconManager icons(folder / "support" / "icons", app_.store.clock);
        WharfsideBackupBundleService::Collaborators c;
        c.persistence = [&store]() -> DockPersistenceManager& { return store; };
        c.icons = [&icons]() -> CustomIconManager& { return icons; };
        // Gives an empty image for any path, so the bundle doesn't depend on icons installed on
        // the machine.
        c.fileIcon = [](const std::string&) { return QImage(); };
        c.supportDirectory = folder / "support";
        c.temporaryDirectory = folder / "work";
        c.clock = &app_.store.clock;
        WharfsideBackupBundleService own(c);
        write(own);
    }

    WharfsideBackupBundleService::Collaborators collaborators() {
        WharfsideBackupBundleService::Collaborators c;
        // Asked at the time of use: until the harness has a delegate the service is told there is
        // no application, and a delegate made later is picked up without rebuilding the service.
        c.application = [this]() -> BackupApplication* { return app_.delegate ? this : nullptr; };
        c.persistence = [this]() -> DockPersistenceManager& { return app_.persistence; };
        c.icons = [this]() -> CustomIconManager& { return icons_; };
        c.supportDirectory = app_.store.support();
        std::filesystem::create_directories(app_.store.folder / "work");
        c.temporaryDirectory = app_.store.folder / "work";
        c.clock = &app_.store.clock;
        return c;
    }

    AppHarness& app_;
    CustomIconManager icons_;
    WharfsideBackupBundleService service_;
};

}  // namespace wharfside::testing
