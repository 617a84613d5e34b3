/*
 * Cleans text by whole code points and cuts it at grapheme boundaries, so neither a surrogate pair
 * nor a combined character is split.
 */
#include "ParleyText.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace wharfside {

QString withoutControlAndFormatCharacters(const QString& text) {
    QString kept;
    for (const char32_t codePoint : text.toUcs4()) {
        const auto category = QChar::category(codePoint);
        // This also takes out U+200D, the zero-width joiner, so an emoji joined from several comes
        // out as its separate parts.
        if (category == QChar::Other_Control || category == QChar::Other_Format) continue;
        kept += QString::fromUcs4(&codePoint, 1);
    }
    return kept;
}

int userCharacterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QString firstUserCharacters(const QString& text, int count) {
    if (count <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    // With "abc" and 2 the second boundary is at 2, giving "ab"; with 5 the finder runs out and
    // the whole text is returned.
    while (finder.toNextBoundary() != -1)
        if (++seen == count) return text.left(finder.position());
    return text;
}

QString droppingLastUserCharacter(const QString& text) {
    if (text.isEmpty()) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const auto start = finder.toPreviousBoundary();
    return text.left(start < 0 ? 0 : start);
}

}  // namespace wharfside
