#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

// The width a one-line text needs in `widget`'s font: the widest of its lines.
inline int textWidthIn(const QWidget& widget, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

// The part of `widget` its ancestors leave on screen, in its own coordinates.
inline QRect unclippedRect(const QWidget& widget) {
    QRect shown = widget.rect();
    QPoint offset;
    for (const QWidget* at = &widget; at->parentWidget() && !at->isWindow(); at = at->parentWidget()) {
        offset += at->pos();
        shown &= at->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

// The shown labels, check boxes and radio buttons under `root` whose text is wider than the room
// they are given or than their ancestors leave of them: text cut mid-letter at an edge. One line
// each, "Class 'text' needs N of M", so a failure names every cut.
inline std::vector<std::string> textsCutOff(const QWidget& root) {
    std::vector<std::string> cut;
    const auto check = [&cut](const QWidget& widget, const QString& text, int room) {
        // Scrolled wholly out of view is not cut.
        if (text.isEmpty() || !widget.isVisible() || unclippedRect(widget).isEmpty()) return;
        const int needs = textWidthIn(widget, text);
        const int shown = std::min(room, unclippedRect(widget).width() - (widget.width() - room));
        if (needs > shown)
            cut.push_back(std::string(widget.metaObject()->className()) + " '" + text.toStdString() + "' needs " +
                          std::to_string(needs) + " of " + std::to_string(shown));
    };
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText || !label->pixmap().isNull()) continue;
        const int margins = 2 * label->margin() + std::max(0, label->indent());
        check(*label, label->text(), label->contentsRect().width() - margins);
    }
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (!qobject_cast<const QCheckBox*>(button) && !qobject_cast<const QRadioButton*>(button)) continue;
        // The indicator and its spacing take what the size hint adds to the text.
        const int indicator = button->sizeHint().width() - textWidthIn(*button, button->text());
        check(*button, button->text(), button->width() - indicator);
    }
    return cut;
}
