/*
 * Lays out a filtered application list beside a file browser and turns what is selected in both
 * into one list of paths. An edit of the filter throws the rows away and builds them anew from the
 * entries held since construction, so a selection in the list lasts only until the next edit.
 * Icons arrive later through callbacks, which must find their row still in the list before
 * touching it. The dialog hands over nothing itself: the caller reads the chosen paths once it has
 * been accepted.
 */
#include "dock/views/ItemChooserDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "dock/views/PathBrowser.h"
#include "dock/views/WindowModalRule.h"
#include "platform/FileIcons.h"
#include "platform/Paths.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

// Holds a row's unaltered path. The text and the tooltip go through `visibleName`, so the path is
// read back from here and not from them.
constexpr int kPathRole = Qt::UserRole + 1;

}  // namespace

ItemChooserDialog::ItemChooserDialog(const QString& title, std::vector<ApplicationEntry> applications,
                                     QWidget* parent, Options options)
    : QDialog(parent), applications_(std::move(applications)) {
    const bool oneApplication = options.kind == Kind::oneApplication;
    setWindowTitle(title);
    setObjectName("itemChooser");
    WindowModalRule::hold(*this);
    resize(880, 540);

    filter_ = new QLineEdit;
    filter_->setObjectName("itemChooser.filter");
    filter_->setPlaceholderText("Filter applications");
    filter_->setClearButtonEnabled(true);
    applicationList_ = new QListWidget;
    applicationList_->setObjectName("itemChooser.applications");
    applicationList_->setSelectionMode(oneApplication ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
    applicationList_->setIconSize(QSize(32, 32));
    auto* applicationColumn = new QVBoxLayout;
    applicationColumn->addWidget(new QLabel("Applications"));
    applicationColumn->addWidget(filter_);
    applicationColumn->addWidget(applicationList_);

    files_ = new PathBrowser(this, options.questions);
    files_->setObjectName("itemChooser.files");
    files_->setRoot(options.start.empty() ? platform::Paths::home() : options.start);
    auto* fileColumn = new QVBoxLayout;
    fileColumn->addWidget(new QLabel("Files and Folders"));
    fileColumn->addWidget(files_);

    auto* columns = new QHBoxLayout;
    columns->addLayout(applicationColumn, 1);
    columns->addLayout(fileColumn, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    auto* add = buttons->addButton(options.prompt, QDialogButtonBox::AcceptRole);
    add->setObjectName("itemChooser.add");
    // As the default button it also answers Return in the filter field. Accepting does not ask for
    // a selection, so the chosen paths can be empty.
    add->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    if (!options.message.isEmpty()) {
        auto* message = new QLabel(options.message);
        message->setWordWrap(true);
        layout->addWidget(message);
    }
    layout->addLayout(columns);
    if (oneApplication) {
        // Only applications can be chosen: the file browser stays out of the dialog.
        files_->hide();
        // Item 0 is the column's heading, added before the browser. No member points to it, so it
        // is reached through the layout.
        fileColumn->itemAt(0)->widget()->hide();
        columns->setStretch(1, 0);
        resize(480, 540);
    }
    layout->addWidget(buttons);

    connect(filter_, &QLineEdit::textChanged, this, [this] { showApplications(); });
    connect(applicationList_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // The filter's text has not changed yet, so no signal would fill the list the first time.
    showApplications();
    filter_->setFocus();
}

void ItemChooserDialog::showApplications() {
    // Deletes the old rows and the selection with them, while icon requests still under way keep
    // the rows' addresses.
    applicationList_->clear();
    for (const auto& application : filterApplications(applications_, filter_->text().toStdString())) {
        const QString path = QString::fromStdString(application.file.string());
        auto* row = new QListWidgetItem(QString::fromStdString(visibleName(application.name)));
        row->setData(kPathRole, path);
        row->setToolTip(visibleName(path));
        // The callback below looks the row up by address and reads `row` only after the list is
        // found to hold it. Comparing the path as well rules out a newer row allocated at the same
        // address.
        applicationList_->addItem(row);
        // Read on a file reader: a list of every installed application would read every entry here.
        platform::FileIcons::shared().requestIcon(
            path.toStdString(), applicationList_, [list = applicationList_, row, path](const QImage& icon) {
                // The row may have gone with a new filter, its place taken by another.
                for (int index = 0; index < list->count(); ++index)
                    if (list->item(index) == row && row->data(kPathRole).toString() == path)
                        return row->setIcon(QIcon(QPixmap::fromImage(icon)));
            });
    }
}

QModelIndex ItemChooserDialog::fileRow(const QString& path) const {
    return files_->rowOf(std::filesystem::path(path.toStdString()));
}

// Defined here because the header only forward-declares `PathBrowser`, and the conversion to
// `QTreeView*` needs the full class.
QTreeView* ItemChooserDialog::fileBrowser() const {
    return files_;
}

// Applications come in list order, not in the order they were clicked, and those the filter leaves
// out contribute nothing.
std::vector<std::string> ItemChooserDialog::chosenPaths() const {
    std::vector<std::string> paths;
    for (int row = 0; row < applicationList_->count(); ++row)
        if (applicationList_->item(row)->isSelected())
            paths.push_back(applicationList_->item(row)->data(kPathRole).toString().toStdString());
    for (const auto& [path, folder] : files_->selectedPaths()) paths.push_back(path.string());
    return paths;
}

}  // namespace wharfside
