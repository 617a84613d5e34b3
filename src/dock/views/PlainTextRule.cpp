#include "dock/views/PlainTextRule.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>

#include "platform/VisibleName.h"

namespace wharfside {

namespace {

class VisibleFileNames final : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant value = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return value;
        return visibleName(value.toString());
    }
};

QPointer<PlainTextRule>& installedRule() {
    static QPointer<PlainTextRule> rule;
    return rule;
}

}  // namespace

void PlainTextRule::install(QApplication& application) {
    if (installedRule()) return;
    auto* rule = new PlainTextRule(&application);
    installedRule() = rule;
    application.installEventFilter(rule);
}

bool PlainTextRule::isInstalled() {
    return !installedRule().isNull();
}

bool PlainTextRule::drawsMarkup(const QLabel& label) {
    switch (label.textFormat()) {
        case Qt::PlainText:
            return false;
        case Qt::AutoText:
            return Qt::mightBeRichText(label.text());
        default:
            return true;
    }
}

QString PlainTextRule::markupEscaped(const QString& outside) {
    return visibleName(outside).toHtmlEscaped();
}

QAbstractProxyModel* PlainTextRule::visibleFileNames(QObject* parent) {
    return new VisibleFileNames(parent);
}

bool PlainTextRule::eventFilter(QObject* watched, QEvent* event) {
    // A label is polished before it first shows, a tooltip's label included; a label shown again
    // after its format was set back to the guess is caught as it shows.
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::Show)
        if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    // The toolkit's own file dialog lists the names as the disk has them; it is given our names once,
    // before it first shows (a dialog the desktop draws itself takes no model).
    if (type == QEvent::Polish)
        if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && !dialog->proxyModel())
            dialog->setProxyModel(visibleFileNames(dialog));
    return false;
}

}  // namespace wharfside
