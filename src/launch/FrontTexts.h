#pragma once

class TextEntries;

// The launch front's own texts (usage and one-line answers), generated from
// FrontTexts.json.
const TextEntries& frontTexts();
