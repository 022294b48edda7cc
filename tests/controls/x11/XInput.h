#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Real input through the X server at a person's pace: xdotool sends it to whatever window has the
// keyboard or lies under the pointer, and the event loop runs between the steps as it would while
// a hand moves.
namespace XInput {

inline void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

inline QPoint centreOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

inline void click(QPoint global) {
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

// A key by its X name ("Return", "Escape", "3").
inline void key(const char* name) {
    xdotool({QStringLiteral("key"), QString::fromLatin1(name)});
}

// One key per character, `pauseMs` apart, the event loop running in between.
inline void typeSlowly(const QString& text, int pauseMs) {
    for (const QChar c : text) {
        xdotool({QStringLiteral("type"), QString(c)});
        QTest::qWait(pauseMs);
    }
}

} // namespace XInput
