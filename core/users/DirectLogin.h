#pragma once

/// The direct-login setting: the row "DirectLogin" of tb_Setting, "-1" on and "0" off.
/// On means the next start opens the main window without the sign-in window.

/// False when the row is missing; an empty Content counts as "0". A Content that is neither a
/// number nor True/False throws ConvertError (its callers let it reach the general report).
bool ReadDirectLogin();
/// True when the row changed; a missing row changes nothing.
bool WriteDirectLogin(bool on);
