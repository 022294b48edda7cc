#pragma once

#include <QString>

// A text shown to the user, looked up by its English text in the main bundle's string table.
QString localized(const char* englishText);
