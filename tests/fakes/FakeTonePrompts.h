#pragma once

#include <optional>

#include "pipeline/BuiltinTonePromptStore.h"

// The tone prompt store on a test's settings store and clock: no account,
// no translation, pushes dropped (a test that counts them hands its own).
inline BuiltinTonePromptStore::Collaborators fakeTonePrompts(SettingsStore& settings,
                                                             Clock& clock) {
    BuiltinTonePromptStore::Collaborators c;
    c.settings = &settings;
    c.clock = &clock;
    c.pushSettings = [] {};
    c.hasAccessToken = [] { return false; };
    c.translateArbitraryText = [](const QString&, const QString&, bool,
                                  bool) -> std::optional<QString> { return std::nullopt; };
    return c;
}
