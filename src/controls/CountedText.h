#pragma once

#include <QString>

namespace wharfside {

// A count with its noun as English writes it: "1 item", "0 items", "5 items".
QString countedText(long long count, const QString& singular, const QString& plural);

}  // namespace wharfside
