/*
 * Equips the stacks' settings pages with choosers, icons, labels and cards, and registers the
 * pages with the configuration sheet. A chooser takes a request's title and prompt, runs a dialog
 * and hands back the paths, or nullopt when it was cancelled. The choosers are gathered in one
 * shared set, which the registered factories look up when a page is made, not at registration. The
 * card widget and the free paint function draw the same plate, so a change to the function shows
 * in both.
 */
#include "widgets/stacks/StackSettings.h"

#include <QAbstractItemView>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

#include "controls/ControlPalette.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/views/ItemChooserDialog.h"
#include "dock/views/PathChooser.h"
#include "model/CustomIconManager.h"
#include "platform/FileIcons.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/stacks/DockFolderConfigView.h"
#include "widgets/stacks/FolderStackConfigView.h"

namespace wharfside {

namespace {

namespace fs = std::filesystem;

// Registered at namespace scope, so the choice is in place before any function here runs. Its
// title and prompt are defaults that chooseAsAsked replaces for each request.
const PathChoice& kStackItemsChoice =
    PathChoices::add({"stackItems", "Add", "Add", PathChoice::Mode::itemsToAdd});
const PathChoice& kStackFoldersChoice =
    PathChoices::add({"stackFolders", "Choose Folders", "Choose", PathChoice::Mode::openFolders});

// The registered choice as the request words it; nothing when it was cancelled.
std::optional<std::vector<fs::path>> chooseAsAsked(PathChoice choice, const StackChooserRequest& request,
                                                   QWidget* parent) {
    // The choice came in by value, so rewording it leaves the registered entry as it was for the
    // next request.
    choice.title = request.title.toStdString();
    choice.prompt = request.prompt.toStdString();
    auto chosen = choosePaths(parent, choice);
    // An empty list is how a cancelled chooser answers here; it becomes nullopt so that callers
    // test for one thing.
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

// Adding items goes through the registered path choice; another kind, such as oneApplication,
// opens the dock's item chooser over the installed applications.
std::optional<std::vector<fs::path>> chooseWithItemChooser(const StackChooserRequest& request,
                                                           QWidget* parent, ItemChooserOptions::Kind kind) {
    if (kind == ItemChooserOptions::Kind::itemsToAdd)
        return chooseAsAsked(kStackItemsChoice, request, parent);
    ItemChooserOptions options;
    options.kind = kind;
    options.prompt = request.prompt;
    ItemChooserDialog chooser(request.title, installedApplications(), parent, options);
    chooser.setObjectName("stackChooser.items");
    // exec() runs an event loop of its own, so repaints and timers go on while this call waits.
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<fs::path> paths;
    for (const auto& path : chooser.chosenPaths()) paths.emplace_back(path);
    return paths;
}

std::optional<std::vector<fs::path>> chooseWithFolderDialog(const StackChooserRequest& request,
                                                            QWidget* parent) {
    return chooseAsAsked(kStackFoldersChoice, request, parent);
}

}  // namespace

// Leaves applications and iconPicker null, as neither has a default here.
StackSettingsServices StackSettingsServices::standard() {
    StackSettingsServices services;
    // What the library holds in memory (the dock's own view has read it); never a read here.
    services.loadCustomIcon = [](const Uuid& id) { return CustomIconManager::shared().iconIfLoaded(id); };
    // The lambda fixes the chooser's kind, since a PathsChooser takes just a request and a parent.
    services.chooseItems = [](const StackChooserRequest& request, QWidget* parent) {
        return chooseWithItemChooser(request, parent, ItemChooserOptions::Kind::itemsToAdd);
    };
    services.chooseFolders = chooseWithFolderDialog;
    services.chooseApplication = [](const StackChooserRequest& request, QWidget* parent) {
        return chooseWithItemChooser(request, parent, ItemChooserOptions::Kind::oneApplication);
    };
    return services;
}

// Built on the first call and handed out by mutable reference, so a service set here is seen by
// later callers.
StackSettingsServices& StackSettingsServices::shared() {
    static StackSettingsServices services = standard();
    return services;
}

// Falls back to the generic folder picture both when the theme has no such icon and when the icon
// yields no pixmap. The ratio of 1.0 keeps `pixels` a count of real pixels on dense screens too.
QImage stackFolderIcon(int pixels) {
    const QIcon folder = QIcon::fromTheme("folder");
    QImage image = folder.isNull() ? QImage() : folder.pixmap(QSize(pixels, pixels), 1.0).toImage();
    return image.isNull() ? platform::genericFileIcon(true, pixels) : image;
}

Color stackSystemBlue() {
    return Color::systemColor("blue").value_or(Color{0, 122 / 255.0, 1, 1});
}

QColor stackSystemOrange() {
    const Color orange = Color::systemColor("orange").value_or(Color{1, 0.584, 0, 1});
    return QColor::fromRgbF(float(orange.red), float(orange.green), float(orange.blue), float(orange.alpha));
}

// With side 20, a 128 x 64 image is scaled into 40 x 40 pixels, giving 40 x 20, and is drawn as 20
// x 10 points.
QPixmap stackSettingsPixmap(const QImage& image, int side) {
    if (image.isNull()) return {};
    QPixmap pixmap =
        QPixmap::fromImage(image.scaled(side * 2, side * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Without the ratio the pixmap would be laid out at twice the intended size.
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

// The colour comes from the parent's palette, so the parent must not be null.
QLabel* stackSettingsTitle(const QString& text, TextStyle style, QWidget* parent) {
    const QFont::Weight weight = style == TextStyle::headline ? QFont::Normal : QFont::Medium;
    return styledLabel(text, style, weight, ControlPalette{parent->palette()}.primary(), parent);
}

QLabel* stackSettingsCaption(const QString& text, QWidget* parent) {
    return styledLabel(text, TextStyle::caption, QFont::Normal, ControlPalette{parent->palette()}.secondary(),
                       parent);
}

QWidget* stackSettingsColumn(std::initializer_list<QWidget*> widgets, int spacing, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Adding a widget to the layout also makes it a child of the column, which then deletes it.
    for (QWidget* widget : widgets) layout->addWidget(widget);
    return column;
}

// Still abstract: QAbstractButton leaves paintEvent to the subclass, which can read isHovered()
// there.
StackHoverButton::StackHoverButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
}

void StackHoverButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    // Schedules a repaint; the flag is already set when it runs.
    update();
    QAbstractButton::enterEvent(event);
}

void StackHoverButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

StackSettingsCard::StackSettingsCard(QWidget* content, double radius, double fillOpacity, int padding,
                                     QWidget* parent)
    : QWidget(parent), radius_(radius), fillOpacity_(fillOpacity) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->addWidget(content);
}

// A fillOpacity of 0.06 is passed on as 0.06 / 0.6 = 0.1, and a tenth of the 60 % colour is 6 %
// again. Above 0.6 the factor would exceed 1.
void paintStackCard(QPainter& painter, const QRectF& box, double radius, double fillOpacity,
                    const QPalette& palette) {
    // Saved and restored so that the caller's brush, pen and render hints survive the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The secondary colour is the text colour at 60 %; the fill's share is of the full colour.
    painter.setBrush(ControlPalette::with(ControlPalette{palette}.secondary(), fillOpacity / 0.6));
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.05F), 1));
    // A 1-point pen straddles its path, so the path is moved in by half a point. In a box 100 wide
    // it runs from 0.5 to 99.5 and the line covers 0 to 100; on the edge itself, its outer half
    // would fall outside the box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void StackSettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintStackCard(painter, QRectF(rect()), radius_, fillOpacity_, palette());
}

void registerStackConfigFamilies() {
    WidgetConfigFamilies::shared().add(configFamily<FolderStackConfiguration>(
        "folderstack", {"com.wharfside.widget.folderstack"}, "Saving Folder Stack configuration: ",
        LiveChangeKind::forwarding, [](const WidgetConfigPage<FolderStackConfiguration>& page) {
            return new FolderStackConfigView(page.configuration, page.onChange,
                                             StackSettingsServices::shared());
        }));
    WidgetConfigFamilies::shared().add(configFamily<DockFolderConfiguration>(
        "dockfolder", {"com.wharfside.widget.dockfolder"}, "Saving App stack configuration: ",
        LiveChangeKind::forwarding, [](const WidgetConfigPage<DockFolderConfiguration>& page) {
            return new DockFolderConfigView(page.configuration, page.onChange,
                                            StackSettingsServices::shared());
        }));
}

}  // namespace wharfside
