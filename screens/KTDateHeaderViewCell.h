#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRect;

// The header row of a day in the task list's Done list, painted by the list's delegate: the
// day's full date without time (or another title, such as "Other") on its own back colour.
class KTDateHeaderViewCell {
  public:
    KTDateHeaderViewCell();

    // The date's day in the user's calendar and locale, full style, no time.
    void setDate(double date);
    void setSectionTitle(const QString& title);
    QString sectionTitle() const { return sectionTitle_; }
    // Takes the named colours again (after an appearance change).
    void updateColors();
    QColor backgroundColor() const { return backgroundColor_; }
    QColor textColor() const { return textColor_; }

    void paint(QPainter& painter, const QRect& rect) const;

    // The text setDate shows.
    static QString dateTitle(double date);

  private:
    QString sectionTitle_;
    QColor backgroundColor_;
    QColor textColor_;
    QFont font_;
};
