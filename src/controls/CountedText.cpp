/*
 * Joins a number and its noun; -1 takes the singular as 1 does.
 */
#include "controls/CountedText.h"

namespace wharfside {

QString countedText(long long count, const QString& singular, const QString& plural) {
    return QString::number(count) + ' ' + (count == 1 || count == -1 ? singular : plural);
}

}  // namespace wharfside
