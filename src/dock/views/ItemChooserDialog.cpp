#include "dock/views/ItemChooserDialog.h"

#include <QAbstractProxyModel>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

#include "dock/views/PlainTextRule.h"
#include "platform/DiskQuestions.h"
#include "platform/FileIcons.h"
#include "platform/QuitDeadline.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;

}  // namespace

ItemChooserDialog::ItemChooserDialog(const QString& title, std::vector<ApplicationEntry> applications,
                                     QWidget* parent, Options options)
    : QDialog(parent), applications_(std::move(applications)) {
    const bool oneApplication = options.kind == Kind::oneApplication;
    setWindowTitle(title);
    setObjectName("itemChooser");
    setModal(true);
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

    fileModel_ = new QFileSystemModel(this);
    fileModel_->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
    fileModel_->setRootPath(QDir::homePath());
    // Its names as every list shows outside names.
    QAbstractProxyModel* shownFiles = PlainTextRule::visibleFileNames(this);
    shownFiles->setSourceModel(fileModel_);
    files_ = new QTreeView;
    files_->setObjectName("itemChooser.files");
    files_->setModel(shownFiles);
    files_->setRootIndex(shownFiles->mapFromSource(fileModel_->index(QDir::homePath())));
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int column = 1; column < fileModel_->columnCount(); ++column) files_->hideColumn(column);
    files_->header()->hide();
    auto* fileColumn = new QVBoxLayout;
    fileColumn->addWidget(new QLabel("Files and Folders"));
    fileColumn->addWidget(files_);

    auto* columns = new QHBoxLayout;
    columns->addLayout(applicationColumn, 1);
    columns->addLayout(fileColumn, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    auto* add = buttons->addButton(options.prompt, QDialogButtonBox::AcceptRole);
    add->setObjectName("itemChooser.add");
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
        fileColumn->itemAt(0)->widget()->hide();
        columns->setStretch(1, 0);
        resize(480, 540);
    }
    layout->addWidget(buttons);

    connect(filter_, &QLineEdit::textChanged, this, [this] { showApplications(); });
    connect(applicationList_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    showApplications();
    filter_->setFocus();
}

void ItemChooserDialog::showApplications() {
    applicationList_->clear();
    for (const auto& application : filterApplications(applications_, filter_->text().toStdString())) {
        const QString path = QString::fromStdString(application.file.string());
        auto* row = new QListWidgetItem(QString::fromStdString(visibleName(application.name)));
        row->setData(kPathRole, path);
        row->setToolTip(visibleName(path));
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
    return static_cast<const QAbstractProxyModel*>(files_->model())->mapFromSource(fileModel_->index(path));
}

ItemChooserDialog::~ItemChooserDialog() {
    // The file browser's model ends by waiting for its own thread, which may sit in a folder on a
    // disk that stopped answering. When the program is quitting, the model is kept to the end of the
    // process instead, its thread counted as disk work still under way: the quit is not held by the
    // disk, nor is the end of the process.
    if (!platform::QuitDeadline::begun()) return;
    struct Kept {
        QFileSystemModel* model;
        std::unique_ptr<platform::DiskWorkUnderWay> work;
    };
    static std::vector<Kept> keptToTheEnd;
    fileModel_->setParent(nullptr);
    keptToTheEnd.push_back({fileModel_, std::make_unique<platform::DiskWorkUnderWay>()});
}

std::vector<std::string> ItemChooserDialog::chosenPaths() const {
    std::vector<std::string> paths;
    for (int row = 0; row < applicationList_->count(); ++row)
        if (applicationList_->item(row)->isSelected())
            paths.push_back(applicationList_->item(row)->data(kPathRole).toString().toStdString());
    const auto* shownFiles = static_cast<const QAbstractProxyModel*>(files_->model());
    for (const QModelIndex& index : files_->selectionModel()->selectedRows())
        paths.push_back(fileModel_->filePath(shownFiles->mapToSource(index)).toStdString());
    return paths;
}

}  // namespace wharfside
