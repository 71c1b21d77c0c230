#pragma once

// How the account-side services are made: each is built from its
// collaborators here, at its first use, never from other singletons of its
// own choosing.
namespace Wiring {
// Installs the makers of the shared state, the account, error-report, file-transcription,
// update and text-expansion services, the transcription client's and the
// tone prompts' collaborators. Call once, before any of them is used.
void wireServices();
// The account synchronisation, made now on the main thread (its local
// collections live there).
void wireSync();
bool hasAccessToken();
void pushSettings();
}  // namespace Wiring
