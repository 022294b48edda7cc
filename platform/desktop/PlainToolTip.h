#pragma once

#include <QString>

// A tool tip that shows `text` exactly as written: Qt takes tool tips that look like markup as rich
// text, and titles from synced data must never draw markup, images or links.
QString plainToolTip(const QString& text);
