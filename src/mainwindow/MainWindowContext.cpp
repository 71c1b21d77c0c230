/*
 * Asks for the signed-in account's record and usage while either is unknown, running the returned
 * blocking requests off the main thread.
 */
#include "mainwindow/MainWindowContext.h"

#include "platform/Threading.h"

void MainWindowContext::askForAccountIfUnknown() const {
    AppState* state = appState;
    if (!state || !state->isAuthenticated() || !askForAccount) return;
    if (state->accountKnown() && state->usageKnown()) return;
    if (std::function<void()> requests = askForAccount()) runAsync(std::move(requests));
}
