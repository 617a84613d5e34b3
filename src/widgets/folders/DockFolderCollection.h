#pragma once

class QWidget;

namespace wharfside {

class DockFolderBrowser;

// The browser's cells: drawn from its entries and frames, with the selection and a drop's target
// marked; presses, keys, drags and drops go back to the browser.
QWidget* makeDockFolderCollection(DockFolderBrowser& browser);

}  // namespace wharfside
