/*
 * Builds a popup that lists a folder and places it next to the dock icon it was opened from. The
 * popup deletes itself on closing, and the guarded pointer then turns null, so each later use can
 * tell whether it still exists. The model, list and layout belong to the popup and go with it.
 */
#include "dock/views/FolderBrowserPanel.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/Applications.h"
#include "platform/Log.h"

namespace wharfside {

FolderBrowserPanel::FolderBrowserPanel(platform::Applications* applications) : applications_(applications) {}

FolderBrowserPanel::~FolderBrowserPanel() {
    // A widget cannot be deleted once the application is gone.
    if (QCoreApplication::instance()) delete panel_.data();
}

QWidget* FolderBrowserPanel::panel() const {
    return panel_.data();
}

void FolderBrowserPanel::show(const DockItem& folder, const Uuid&, const FolderBrowserAnchor& anchor) {
    delete panel_.data();
    panel_ = new QWidget(nullptr, Qt::Popup);
    panel_->setAttribute(Qt::WA_DeleteOnClose);
    // The popup is the connection's context, so the connection ends with it and none pile up over
    // repeated openings.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, panel_, [this] { delete panel_.data(); });
    panel_->setWindowTitle(QString::fromStdString(folder.name));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* model = new QFileSystemModel(panel_);
    model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    const QModelIndex root = model->setRootPath(QString::fromStdString(folder.path));
    auto* list = new QListView(panel_);
    list->setModel(model);
    // Without this the view would start at the model's top level instead of the folder.
    list->setRootIndex(root);
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setGridSize(QSize(96, 80));
    list->setIconSize(QSize(48, 48));
    layout->addWidget(list);
    // Without an applications service an activation just closes the popup. A launch error is
    // logged and the popup closes all the same.
    QObject::connect(list, &QListView::activated, panel_, [this, model](const QModelIndex& index) {
        const std::string path = model->filePath(index).toStdString();
        try {
            if (applications_) applications_->open({path});
        } catch (const platform::LaunchError& error) {
            platform::Log("com.wharfSide", "FolderBrowser").error(error.what());
        }
        if (panel_) panel_->close();
    });
    const QSize size(420, 320);
    QRect frame(QPoint(), size);
    // Above a horizontal dock's icon, beside a vertical one's, then kept on its screen.
    if (anchor.orientation == DockOrientation::horizontal)
        frame.moveBottomLeft(
            QPoint(anchor.iconFrame.center().x() - size.width() / 2, anchor.iconFrame.top() - 8));
    else
        frame.moveTopLeft(
            QPoint(anchor.iconFrame.right() + 8, anchor.iconFrame.center().y() - size.height() / 2));
    // When no screen contains the icon's centre, the position stays as computed.
    if (QScreen* screen = QGuiApplication::screenAt(anchor.iconFrame.center())) {
        const QRect area = screen->availableGeometry();
        // With no room above, the popup flips below the icon: an icon top at 200 puts the popup's
        // top at -127. This comes before the bottom check, which can still pull the flipped popup
        // up.
        if (frame.top() < area.top()) frame.moveTop(anchor.iconFrame.bottom() + 8);
        if (frame.right() > area.right()) frame.moveRight(area.right());
        // Checked after the right edge, so on an area narrower than the popup the left edge stays
        // visible.
        if (frame.left() < area.left()) frame.moveLeft(area.left());
        if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
    }
    panel_->setGeometry(frame);
    panel_->show();
}

}  // namespace wharfside
