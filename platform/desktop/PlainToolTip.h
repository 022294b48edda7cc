#pragma once

#include <QString>

class QWidget;

// A tool tip that shows `text` exactly as written: Qt takes tool tips that look like markup as rich
// text, and titles from synced data must never draw markup, images or links.
QString plainToolTip(const QString& text);

// Sets the widget's tool tip to plainToolTip(text) only when that differs: refreshes repeat their
// tool tips, and each setting is an event to the widget.
void updatePlainToolTip(QWidget* widget, const QString& text);
