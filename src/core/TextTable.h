#pragma once

#include <QString>
#include <QStringView>

#include "launch/TextEntries.h"

// The texts of a TextEntries table as the application's strings.
class TextTable : public TextEntries {
public:
    using TextEntries::TextEntries;

    // The text of `key` in `language`, else its English text, else empty.
    QString text(QStringView key, QStringView language) const;
};
