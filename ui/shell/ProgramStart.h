#pragma once

#include <memory>

class TfrmMain;

/// The program's start once the application object and the dialogs exist, in the order the
/// program has always started: the database check, the main window, the sign-in window (unless
/// direct login is on, when it would never show), the template list, then the main window
/// maximised. The check runs on a worker thread while the main window is built; nothing that
/// reads the database runs before it passed. Returns the shown main window, or nullptr when the
/// database failed the check and the program ends (the user has been told).
std::unique_ptr<TfrmMain> StartMainWindow();
