/*
 * Runs the sheet that exports one dock into a package, uploads it and opens the returned address
 * in the browser. The widgets are built once in the constructor; after that the uploading flag,
 * the status text and the optional error are the state, and refresh() maps them onto the visible
 * page and the buttons. An attempt goes from uploadToMoorpost() through finishExport() to
 * finishUpload() by callbacks. The package folder is handed along the whole way, because whichever
 * step ends the attempt has to delete it. Failures meet in fail(), which ends the attempt and
 * brings up the failure page.
 */
#include "ui/management/WharfsideShareOptionsView.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "backup/WharfsideBackupBundleService.h"
#include "backup/WharfsideMoorpostAPIClient.h"
#include "controls/ButtonStyleCompat.h"
#include "controls/ElidedLabel.h"
#include "dock/views/WindowModalRule.h"
#include "platform/Log.h"
#include "ui/management/ManagementViews.h"
#include "ui/settings/BoxLayout.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

namespace fs = std::filesystem;
using SettingsStyle::TextStyle;

namespace {

const platform::Log moorpostLog{"Moorpost"};

// Wrapping is on, so a label built here grows in height when its width shrinks.
QLabel* textLabel(const QString& text, int pixels, QFont::Weight weight, QColor color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

// A rounded card with a fill and an outline of the given width.
class Card final : public QWidget {
  public:
    Card(QColor fill, QColor outline, double lineWidth, QWidget* parent)
        : QWidget(parent), fill_(fill), outline_(outline), lineWidth_(lineWidth) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so half its width would fall outside the widget and be
        // clipped. For a width of 1.4 the shape moves in by 0.7 on each side.
        const double inset = lineWidth_ / 2;
        const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        painter.setPen(QPen(outline_, lineWidth_));
        painter.setBrush(fill_);
        painter.drawRoundedRect(shape, 16, 16);
    }

  private:
    QColor fill_;
    QColor outline_;
    double lineWidth_;
};

// The sentence of a failure, as the sheet shows it.
std::string describe(const std::exception_ptr& error) {
    // Rethrowing is the way to reach the exception behind the pointer. Something not derived from
    // std::exception falls through to the general sentence below. The pointer must not be null,
    // since rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
    }
    return "The upload failed.";
}

}  // namespace

// The sheet owns neither the backup service behind the reference nor the client behind the pointer
// in the services, so both have to outlive it.
WharfsideShareOptionsView::WharfsideShareOptionsView(DockInfo dock, ShareSheetServices services,
                                                     QWidget* parent)
    : QDialog(parent), dock_(std::move(dock)), s_(std::move(services)) {
    setObjectName("management.shareSheet");
    setWindowTitle("Share Dock");
    WindowModalRule::hold(*this);
    setFixedSize(kWidth, kHeight);
    auto* layout = boxOn<QVBoxLayout>(this, 0, {0, 0, 0, 0});
    layout->addWidget(makeHeader());
    layout->addWidget(separator());
    layouts_ = new QStackedWidget(this);
    ready_ = makeReadyLayout();
    failure_ = makeFailureLayout();
    layouts_->addWidget(ready_);
    layouts_->addWidget(failure_);
    layout->addWidget(layouts_, 1);
    // Has to come last: refresh() uses the buttons, labels and pages without null checks, and they
    // are created by the three make functions above.
    refresh();
}

// Destroying the sheet does not cancel a running export or upload. The QPointer in the pending
// callback turns null, and the callback then only deletes the folder.
WharfsideShareOptionsView::~WharfsideShareOptionsView() = default;

// The title and the Cancel button share cell 0,0 of the grid. That centres the title on the whole
// header instead of on the space left beside the button.
QWidget* WharfsideShareOptionsView::makeHeader() {
    auto* header = new QWidget(this);
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(20, 28, 20, 18);
    auto* title = new QWidget(header);
    // The equal side margins reserve room for the button without moving the title off centre. Of
    // the sheet's 600 pixels the grid margins leave 560, and these leave 412 for the texts.
    auto* titleRow = boxOn<QHBoxLayout>(title, 6, {74, 0, 74, 0});
    const QFont titleFont = SettingsStyle::font(*this, TextStyle::title2, QFont::DemiBold);
    for (const auto& [text, secondary] :
         {std::pair<QString, bool>{"Share Dock", false}, {QString(QChar(0x00B7)), true}}) {
        auto* part = new QLabel(text, title);
        part->setFont(titleFont);
        if (secondary) {
            QPalette palette = part->palette();
            palette.setColor(QPalette::WindowText, SettingsStyle::secondary(*this));
            part->setPalette(palette);
        }
        titleRow->addWidget(part);
    }
    auto* name = new ElidedLabel(shownName(dock_.name), title);
    name->setFont(titleFont);
    name->setToolTip(name->text());
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, SettingsStyle::secondary(*this));
    name->setPalette(palette);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    name_ = name;
    titleRow->addWidget(name_, 1);
    grid->addWidget(title, 0, 0, Qt::AlignCenter);

    auto* buttons = new QWidget(header);
    auto* buttonRow = boxOn<QHBoxLayout>(buttons, 0, {0, 0, 0, 0});
    buttonRow->addStretch(1);
    cancel_ = new QPushButton("Cancel", buttons);
    cancel_->setFlat(true);
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    buttonRow->addWidget(cancel_);
    grid->addWidget(buttons, 0, 0);
    return header;
}

// Returns the scroll area around the page, not the page itself, so ready_ is the widget that the
// stack switches to. The preview and explore buttons and the parts of the preview button's face
// are stored in members on the way, for refresh().
QWidget* WharfsideShareOptionsView::makeReadyLayout() {
    auto* ready = new QWidget(this);
    auto* layout = boxOn<QVBoxLayout>(ready, 28, {40, 40, 40, 40});

    // This layout belongs to no widget until addLayout() hangs it into the page, so its labels are
    // given the page as their parent explicitly.
    auto* intro = boxOn<QVBoxLayout>(nullptr, 8, {0, 0, 0, 0});
    auto* headline =
        textLabel("Show off your Wharfside setup", 24, QFont::Bold, SettingsStyle::primary(*this), ready);
    headline->setAlignment(Qt::AlignCenter);
    intro->addWidget(headline);
    auto* introText = SettingsStyle::label(
        "Moorpost is a free community where desktop users discover, share, and remix beautiful dock setups.",
        TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), ready);
    introText->setAlignment(Qt::AlignCenter);
    intro->addWidget(introText);
    layout->addLayout(intro);

    const QColor pink(255, 45, 85);
    auto* credit = new Card(SettingsStyle::controlBackground(*this),
                            SettingsStyle::withOpacity(Qt::red, 0.28), 1.4, ready);
    auto* creditRow = boxOn<QHBoxLayout>(credit, 12, {14, 12, 14, 12});
    auto* heart = new RoundedPlate(17, SettingsStyle::withOpacity(pink, 0.12), Qt::transparent, credit);
    heart->setFixedSize(34, 34);
    boxOn<QHBoxLayout>(heart, 0, {0, 0, 0, 0})
        ->addWidget(new SymbolView("heart.fill", 16, pink, 34, heart, QFont::DemiBold), 0, Qt::AlignCenter);
    creditRow->addWidget(heart);
    creditRow->addWidget(
        textLabel("Made by Brindle Studio, the team behind Wharfside, for people who love making "
                  "their desktop feel more personal.",
                  13, QFont::Normal, SettingsStyle::secondary(*this), credit),
        1);
    layout->addWidget(credit);

    auto* privacy = new Card(SettingsStyle::controlBackground(*this),
                             SettingsStyle::withOpacity(SettingsStyle::secondary(*this), 0.14), 1, ready);
    auto* privacyRows = boxOn<QVBoxLayout>(privacy, 10, {14, 14, 14, 14});
    const std::pair<const char*, std::pair<const char*, const char*>> rows[] = {
        {"checkmark.shield.fill",
         {"Your privacy is protected",
          "Only the look of your dock is uploaded. Folder information, URLs, and personal data are never "
          "shared."}},
        {"checkmark.seal.fill",
         {"Nothing goes public right away",
          "You can preview the uploaded dock privately before sharing it with the community."}},
    };
    for (const auto& [symbol, texts] : rows) {
        auto* row = boxOn<QHBoxLayout>(nullptr, 10, {0, 0, 0, 0});
        row->addWidget(new SymbolView(symbol, 15, SettingsStyle::accent(*this), 20, privacy, QFont::DemiBold),
                       0, Qt::AlignTop);
        auto* lines = boxOn<QVBoxLayout>(nullptr, 2, {0, 0, 0, 0});
        lines->addWidget(textLabel(texts.first, 13, QFont::Bold, SettingsStyle::primary(*this), privacy));
        lines->addWidget(
            textLabel(texts.second, 12, QFont::Normal, SettingsStyle::secondary(*this), privacy));
        row->addLayout(lines, 1);
        privacyRows->addLayout(row);
    }
    layout->addWidget(privacy);

    preview_ = new QPushButton(ready);
    preview_->setObjectName("management.sharePreviewButton");
    // The button's own text stays empty because its face is made of child widgets, so assistive
    // tools need a name set here. It does not change during an upload.
    preview_->setAccessibleName("Preview your dock on Moorpost");
    ProminentButtonStyleCompat::apply(*preview_);
    // The face keeps 22 pixels free at both sides, which are added to the 280 for its content: 324
    // in all.
    preview_->setMinimumSize(280 + 2 * 22, 40);
    auto* face = boxOn<QHBoxLayout>(preview_, 8, {22, 0, 22, 0});
    face->addStretch(1);
    const QColor onAccent = preview_->palette().color(QPalette::ButtonText);
    previewSymbol_ = new SymbolView("icloud.and.arrow.up", 15, onAccent, 20, preview_);
    face->addWidget(previewSymbol_);
    auto* busy = new QProgressBar(preview_);
    // An empty range makes the bar show endless motion instead of a percentage, as no progress
    // figure is passed to the sheet.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(32, 8);
    previewBusy_ = busy;
    face->addWidget(previewBusy_);
    previewText_ = SettingsStyle::label({}, TextStyle::headline, QFont::DemiBold, onAccent, preview_);
    previewText_->setWordWrap(false);
    // Mouse events over the text go to the button beneath it, so the whole face reacts as one.
    previewText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(previewText_);
    face->addStretch(1);
    connect(preview_, &QPushButton::clicked, this, [this] { uploadToMoorpost(); });
    layout->addWidget(preview_, 0, Qt::AlignHCenter);

    explore_ = new QPushButton(SettingsStyle::symbolIcon("safari"), "Explore Moorpost", ready);
    explore_->setFlat(true);
    QPalette link = explore_->palette();
    link.setColor(QPalette::ButtonText, SettingsStyle::accentText(*this));
    explore_->setPalette(link);
    connect(explore_, &QPushButton::clicked, this, [this] {
        // Strict parsing refuses a malformed address instead of repairing it. An address without a
        // scheme or host, such as a bare name, or an empty openURL makes the click do nothing.
        const QUrl home(QString::fromStdString(s_.baseAddress), QUrl::StrictMode);
        if (home.isValid() && !home.scheme().isEmpty() && !home.host().isEmpty() && s_.openURL)
            s_.openURL(home.toString().toStdString());
    });
    layout->addWidget(explore_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Larger fonts than the sheet was drawn for would squeeze the wrapped texts: they scroll instead.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page takes the width of the scroll area. With the horizontal bar off, longer or larger
    // text can only add height, which the vertical bar then covers.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area becomes the parent of the page here and deletes it with itself.
    scroll->setWidget(ready);
    return scroll;
}

// The stretches above and below hold the message and the buttons in the middle of the sheet. The
// error label starts empty and gets its text from refresh() once an error is set.
QWidget* WharfsideShareOptionsView::makeFailureLayout() {
    auto* failure = new QWidget(this);
    auto* layout = boxOn<QVBoxLayout>(failure, 28, {32, 0, 32, 0});
    layout->addStretch(1);
    auto* message = boxOn<QVBoxLayout>(nullptr, 16, {0, 0, 0, 0});
    message->addWidget(
        new SymbolView("exclamationmark.triangle.fill", 64, SettingsStyle::orange(), 72, failure), 0,
        Qt::AlignHCenter);
    auto* title = SettingsStyle::label("Upload Failed", TextStyle::title2, QFont::Bold,
                                       SettingsStyle::primary(*this), failure);
    title->setAlignment(Qt::AlignCenter);
    message->addWidget(title);
    errorText_ =
        SettingsStyle::label({}, TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), failure);
    errorText_->setAlignment(Qt::AlignCenter);
    message->addWidget(errorText_);
    layout->addLayout(message);

    auto* buttons = boxOn<QVBoxLayout>(nullptr, 12, {0, 0, 0, 0});
    tryAgain_ = new QPushButton("Try Again", failure);
    ProminentButtonStyleCompat::apply(*tryAgain_);
    tryAgain_->setMinimumHeight(36);
    connect(tryAgain_, &QPushButton::clicked, this, [this] {
        // The ready layout comes back at once, then the attempt starts.
        errorMessage_.reset();
        refresh();
        uploadToMoorpost();
    });
    failureCancel_ = new QPushButton("Cancel", failure);
    BorderedButtonStyleCompat::apply(*failureCancel_);
    connect(failureCancel_, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(tryAgain_, 0, Qt::AlignHCenter);
    buttons->addWidget(failureCancel_, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return failure;
}

// Asks the stack and not errorMessage_, so the answer is the page on display even between a change
// of the error and the next refresh().
bool WharfsideShareOptionsView::showsFailure() const {
    return layouts_->currentWidget() == failure_;
}

// Turns the state into widgets and changes none of it, so it can be called after any change. The
// error picks the page, and the uploading flag picks the enabled buttons and whether the symbol or
// the busy bar is visible.
void WharfsideShareOptionsView::refresh() {
    layouts_->setCurrentWidget(errorMessage_ ? failure_ : ready_);
    if (errorMessage_) errorText_->setText(QString::fromStdString(*errorMessage_));
    cancel_->setEnabled(!isUploading_);
    preview_->setEnabled(!isUploading_);
    explore_->setEnabled(!isUploading_);
    previewSymbol_->setVisible(!isUploading_);
    previewBusy_->setVisible(isUploading_);
    // The status text is seen only during an upload. At rest the fixed caption takes its place,
    // whatever uploadStatusMessage_ holds.
    previewText_->setText(isUploading_ ? QString::fromStdString(uploadStatusMessage_)
                                       : QString("Preview your dock on Moorpost"));
}

// Also publishes other changes: fail() and finishUpload() set the flag and the error first and
// then call this, so its refresh() shows them all together.
void WharfsideShareOptionsView::setStatus(std::string status) {
    uploadStatusMessage_ = std::move(status);
    refresh();
}

// Both Cancel buttons and the Escape key arrive here. The test is needed besides the disabled
// button, because Escape does not go through that button.
void WharfsideShareOptionsView::reject() {
    // An upload runs to its end: its package is deleted and its answer shown here.
    if (isUploading_) return;
    QDialog::reject();
}

// Ignoring the event keeps the window open. Outside an upload the base class goes on to reject().
void WharfsideShareOptionsView::closeEvent(QCloseEvent* event) {
    if (isUploading_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Ends an attempt. It knows nothing of the package folder, so a caller that has created one
// deletes it before or right around this call. The error and the flag must be set before
// setStatus(), whose refresh() shows the failure page and enables the buttons again.
void WharfsideShareOptionsView::fail(const std::string& description) {
    moorpostLog.info("Upload failed: " + description);
    errorMessage_ = description;
    isUploading_ = false;
    setStatus(kRestingStatus);
}

// Expects no attempt to be running and an earlier error to be cleared, as the Try Again handler
// does, because refresh() shows the failure page as long as an error is set. The flag is set
// before the first setStatus(), so the preview button is disabled before any work starts.
void WharfsideShareOptionsView::uploadToMoorpost() {
    isUploading_ = true;
    setStatus(kRestingStatus);
    // Checked before the export, so that no package is built which could not be sent. No folder
    // exists yet, and nothing has to be deleted.
    if (!s_.client) {
        moorpostLog.info(
            "API client not initialized (missing WHARFSIDE_MOORPOST_AUTH_TOKEN in the environment and the "
            "settings)");
        fail(WharfsideMoorpostUploadError::missingAppToken().what());
        return;
    }
    // The package lies in a private folder of its own, removed with it after every attempt.
    fs::path folder;
    try {
        folder = s_.backups.makeTemporaryDirectory("WharfsideMoorpostUpload");
    } catch (const std::exception& error) {
        fail(error.what());
        return;
    }
    const fs::path package = folder / ("wharfside-share-" + Uuid::generate().toString() + ".wharfsideshare");
    setStatus("Building private preview...");
    moorpostLog.info("Exporting package for dock: " + dock_.id.toString());
    // The callback may run after this function has returned, so it holds copies of both paths, and
    // a QPointer in case the sheet is gone by then. It touches widgets and therefore has to run on
    // the main thread.
    s_.backups.exportMoorpostPackageInBackground(
        package, std::set<Uuid>{dock_.id},
        [self = QPointer(this), folder, package](WharfsideBackupBundleService::ExportOutcome outcome) {
            // A failed export and a vanished sheet share the clean-up: the folder goes in both
            // cases, but the message needs a sheet to show it. If only the sheet is gone, error is
            // null and a finished package is deleted unsent.
            if (const auto* error = std::get_if<std::exception_ptr>(&outcome); error || !self) {
                deleteItem(folder);
                if (error && self) self->fail(describe(*error));
                return;
            }
            self->finishExport(folder, package);
        });
}

// Runs after a successful export. The client is used without a check because uploadToMoorpost()
// has already ended the attempt if there is none. The callback carries only the folder, since
// deleting it removes the package inside as well.
void WharfsideShareOptionsView::finishExport(const fs::path& folder, const fs::path& package) {
    moorpostLog.info("Package exported to: " + package.filename().string());
    setStatus("Uploading to Moorpost...");
    s_.client->uploadPackage(package, [self = QPointer(this), folder](MoorpostUploadOutcome outcome) {
        if (const auto* error = std::get_if<std::exception_ptr>(&outcome); error || !self) {
            deleteItem(folder);
            if (error && self) self->fail(describe(*error));
            return;
        }
        const auto& answer = std::get<WharfsideMoorpostUploadResponse>(outcome);
        // The login address decides whether the attempt goes on, as opening it is the next step.
        // The success flag and the message of the answer are only logged.
        if (!answer.tempLoginUrl) {
            moorpostLog.info(
                std::string("Upload succeeded but response missing temp_login_url. Response: success=") +
                (answer.success ? "true" : "false") + ", message=" + answer.message);
            deleteItem(folder);
            self->fail(WharfsideMoorpostUploadError::invalidResponse().what());
            return;
        }
        // The reference points into outcome, which lives until this callback returns, and
        // finishUpload() is done with it by then.
        self->finishUpload(folder, *answer.tempLoginUrl);
    });
}

// The last step of an attempt, which either fails on an unusable address or closes the sheet. Both
// ways delete the folder.
void WharfsideShareOptionsView::finishUpload(const fs::path& folder, const std::string& loginAddress) {
    const QUrl address(QString::fromStdString(loginAddress), QUrl::StrictMode);
    // Only a web page over https is handed to the browser: any other scheme could start something else.
    if (!address.isValid() || address.scheme().toLower() != "https" || address.host().isEmpty()) {
        moorpostLog.info("Upload succeeded but the login address is not an https address");
        deleteItem(folder);
        fail(WharfsideMoorpostUploadError::invalidResponse().what());
        return;
    }
    // Only the scheme and the host are logged; the path and query of the private login address
    // stay out of the log.
    moorpostLog.info("Upload complete. Opening: " + address.scheme().toStdString() + "://" +
                     address.host().toStdString());
    setStatus("Opening Moorpost...");
    // The fully encoded form keeps its percent escapes, so the browser gets a plain ASCII address.
    if (s_.openURL) s_.openURL(address.toString(QUrl::FullyEncoded).toStdString());
    errorMessage_.reset();
    // Cleared before accept(), so that whoever reacts to the closing of the sheet finds no upload
    // running.
    isUploading_ = false;
    accept();
    deleteItem(folder);
    // Puts the hidden sheet back to its resting face, with its buttons enabled, in case it is
    // shown again.
    setStatus(kRestingStatus);
}

}  // namespace wharfside
