#pragma once

#include "controls/ElidedLabel.h"

// The title of a ZKFlatButton: centred, not editable, ended with "…" where it does not fit, and
// transparent to clicks, so a click on the title acts on the button.
class ZKFlatButtonField : public ElidedLabel {
    Q_OBJECT

  public:
    explicit ZKFlatButtonField(QWidget* parent = nullptr);
};
