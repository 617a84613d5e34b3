#pragma once

class QWidget;

namespace wharfside {

// The management window's two fixed panes. The welcome pane stands in the sidebar in place of the
// list while there is no dock: the logo, the greeting and the three getting-started steps. The
// no-selection pane fills the detail column while no listed dock is selected.
QWidget* makeWelcomePane(QWidget* parent = nullptr);
QWidget* makeNoSelectionPane(QWidget* parent = nullptr);

}  // namespace wharfside
