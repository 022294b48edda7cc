#pragma once

#include <QString>

// A text shown to the user, looked up by its English text in the main bundle's string table.
QString localized(const char* englishText);

// The same for a text that names keys: the table's key signs (⌘ ⇧ ⌥ ⌃) read as this desktop's key
// names ("Add task (⌘N)" shows "Add task (Ctrl+N)"), and its "%@", if any, becomes `name`.
QString localizedWithKeys(const char* englishText, const QString& name = {});
