#include "core/TextTable.h"

QString TextTable::text(QStringView key, QStringView language) const {
    const std::u16string_view found =
        find(std::u16string_view(key.utf16(), size_t(key.size())),
             std::u16string_view(language.utf16(), size_t(language.size())));
    // The data is constant for the life of the process: no copy is needed.
    return QString::fromRawData(reinterpret_cast<const QChar*>(found.data()),
                                qsizetype(found.size()));
}
