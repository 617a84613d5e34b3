#pragma once

#include <QObject>
#include <QString>

class QAbstractProxyModel;
class QApplication;
class QLabel;

namespace wharfside {

// Text from outside (names, titles, paths, host names, what a file, a bundle, a link, the assistant,
// the window system or a peer says) is drawn as written, never as markup: a name "<b>Work</b>" reads
// with its brackets and cannot pass for another dock or hide part of itself. Qt's labels, and the
// labels of its tooltips and message boxes, guess markup from the text (Qt::AutoText); under this rule
// every label of the application is plain text unless the code that made it asked for markup itself
// (Qt::RichText, with the outside parts put in through `markupEscaped`). The names of the files a file
// dialog lists are shown as the docks show names, so that a name that turns the text around cannot pass
// for another file; what the dialog chooses is the file itself. Installed once on the application,
// before any window shows, and kept for its life. Main thread.
class PlainTextRule final : public QObject {
  public:
    // Idempotent.
    static void install(QApplication& application);
    static bool isInstalled();

    // Whether the label draws its text as markup, as Qt would decide it now.
    static bool drawsMarkup(const QLabel& label);

    // Outside text for markup the program writes: as `visibleName` shows it, with "<", ">", "&" and
    // quotation marks as entities, so it reads as written inside the markup.
    static QString markupEscaped(const QString& outside);

    // Over a file system model: the names and tooltips as `visibleName` shows them, every other role
    // (the paths above all) as the model has them.
    static QAbstractProxyModel* visibleFileNames(QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
};

}  // namespace wharfside
