#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace wharfside {

// The blocks the pages of the widgets that mirror other applications share: the icon spacing and the
// list of entries hidden from the widget. Main thread.

// The page's symbols: the dock's drawing where it has one, else the icon theme's counterpart.
QIcon liveSymbolIcon(const char* symbol);
// The symbol in a square box; its name is the label's "symbol" property.
QLabel* liveSymbolLabel(const char* symbol, int size, QWidget* parent);
// A rounded box of the secondary colour at 5 %: a symbol and a sentence, at the leading edge. Returns
// the sentence; the box is its parent.
QLabel* liveNoteBox(const char* symbol, const QString& text, QWidget* parent, QLabel** symbolLabel,
                    Qt::Alignment alignment);
// A column whose lines are 12 apart, for a titled section.
QWidget* liveSectionContent(QWidget* parent, QVBoxLayout** layout);

// "Space between icons" with the spacing in whole pixels, over a slider from 0 to 16 in steps of 2.
class LiveSpacingControls {
  public:
    static constexpr int kStep = 2;
    static constexpr int kMaximum = 16;

    // The section's content; each move of the slider reports its spacing.
    QWidget* build(QWidget* parent, const QString& sliderName, std::function<void(double)> onSpacing);
    // Shows the stored spacing; placing the slider writes nothing.
    void show(double spacing);
    // An even spacing from 0 to 16: what the slider can give.
    static double stepped(double spacing);

    QLabel* value() const { return value_; }
    QSlider* slider() const { return slider_; }

  private:
    QLabel* value_ = nullptr;
    QSlider* slider_ = nullptr;
};

// One entry of a hidden list as a page shows it.
struct LiveHiddenEntryRow {
    std::string stableID;
    std::string name;
    // Shown until the picture arrives, and the line under the name.
    std::string symbol = "app.dashed";
    QString label;
    // Asks for the entry's own picture, which `arrived` gets on the main thread unless `context` went
    // first; none keeps the symbol, as does a null image.
    std::function<void(QObject* context, std::function<void(QImage)> arrived)> picture;

    // The texts and symbol; the picture does not count.
    friend bool operator==(const LiveHiddenEntryRow& a, const LiveHiddenEntryRow& b) {
        return a.stableID == b.stableID && a.name == b.name && a.symbol == b.symbol && a.label == b.label;
    }
};

// The hidden entries in stored order, each with its "Show" button, and "Show All Items" under them;
// a box with the empty text while there are none.
class LiveHiddenEntries {
  public:
    struct Actions {
        std::function<void(const std::string& stableID)> show;
        std::function<void()> showAll;
    };

    // The section's content.
    QWidget* build(QWidget* parent, QString emptyText, QString showAllName, Actions actions);
    // Lays the rows out again when they changed; each picture comes when it is read.
    void show(const std::vector<LiveHiddenEntryRow>& rows);

    // The "Show" button of each entry, in order; its object name is the stable id.
    const std::vector<QAbstractButton*>& showButtons() const { return showButtons_; }
    QAbstractButton* showAllButton() const { return showAllButton_; }
    // The box shown while nothing is hidden; none while entries are.
    QLabel* emptyText() const { return emptyLabel_; }
    // The picture of each entry's row, in order: the loaded one or the symbol.
    const std::vector<QLabel*>& icons() const { return icons_; }

  private:
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QString emptyText_;
    QString showAllName_;
    Actions actions_;
    std::vector<LiveHiddenEntryRow> shown_;
    bool built_ = false;
    std::vector<QAbstractButton*> showButtons_;
    std::vector<QLabel*> icons_;
    QAbstractButton* showAllButton_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
};

}  // namespace wharfside
