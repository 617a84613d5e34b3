#include "controls/PastedKey.h"

namespace wharfside {

std::optional<QString> pastedKeyProblem(const QString& key) {
    for (const QChar c : key)
        // C0 and C1 controls and DEL, and the invisible format characters a paste can bring along.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral(
                "The key holds a control character (such as a line break or a tab). Copy the key again and "
                "paste only the key.");
    return std::nullopt;
}

}  // namespace wharfside
