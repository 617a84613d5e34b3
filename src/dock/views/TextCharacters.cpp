/*
 * Counts and cuts UTF-8 text by grapheme clusters, walking Qt's boundary finder over a UTF-16
 * copy.
 */
#include "dock/views/TextCharacters.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace wharfside::TextCharacters {

std::size_t count(const std::string& text) {
    const QString whole = QString::fromStdString(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    std::size_t characters = 0;
    while (graphemes.toNextBoundary() > 0) ++characters;
    return characters;
}

std::string prefix(const std::string& text, std::size_t count) {
    const QString whole = QString::fromStdString(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    qsizetype end = 0;
    for (std::size_t taken = 0; taken < count; ++taken) {
        const qsizetype next = graphemes.toNextBoundary();
        // The finder returns -1 past the end, so `end` stays at the last boundary and the whole
        // text comes back. A count of 0 gives an empty string.
        if (next < 0) break;
        end = next;
    }
    return whole.left(end).toStdString();
}

}  // namespace wharfside::TextCharacters
