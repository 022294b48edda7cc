#pragma once

#include <QLabel>

// The title of a ZKFlatButton: centred, not editable, and transparent to clicks, so a click on
// the title acts on the button.
class ZKFlatButtonField : public QLabel {
    Q_OBJECT

  public:
    explicit ZKFlatButtonField(QWidget* parent = nullptr);
};
