#pragma once

#include <QComboBox>

// A combo box a screen reader names by its label (the QLabel whose buddy it
// is, or its accessible name) and whose chosen item is its value. Qt's own
// combo box gives its chosen item as its name on this desktop, so two
// pickers showing "English" were both read as just that.
class LabelledComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LabelledComboBox(QWidget* parent = nullptr);
};
