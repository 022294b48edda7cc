#pragma once

#include <QLabel>

// A label that lets clicks through to what lies under it while `clickTransparent` is on (the
// default).
class ZKClickTransparentLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ZKClickTransparentLabel(QWidget* parent = nullptr);

    bool clickTransparent() const { return testAttribute(Qt::WA_TransparentForMouseEvents); }
    void setClickTransparent(bool transparent) {
        setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    }
};
