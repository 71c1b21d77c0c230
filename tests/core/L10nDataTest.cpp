/*
 * Runs the shared text-table checks over the app's L10n table and over each entry of the launch
 * front's table.
 */
#include <gtest/gtest.h>

#include "core/L10nTexts.h"
#include "core/TextTableCheck.h"
#include "launch/FrontTexts.h"
#include "launch/TextEntries.h"

TEST(L10nData, EveryKeyHasAWholeLanguageSetAndTheSamePlaceholdersAsEnglish) {
    texttablecheck::checkTable("L10nTexts.json", l10nTexts());
}

// The launch front's own texts (usage and its one-line answers) too.
TEST(L10nData, TheLaunchFrontsTextsAreCompleteToo) {
    const TextEntries& table = frontTexts();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(table.entries().empty());
    for (const TextEntries::Entry& entry : table.entries())
        texttablecheck::checkEntry("FrontTexts.json", entry);
}
