#pragma once

#include <QGroupBox>

#include <string>

class QButtonGroup;
class QLabel;
class QPushButton;

// The framed choice of the kind of business on the new-store form: the nine
// profiles as chips, the chosen one highlighted, and its description below.
// Choosing the chosen chip again keeps it.
class BusinessProfileSelector : public QGroupBox
{
    Q_OBJECT
public:
    explicit BusinessProfileSelector(QWidget* parent = nullptr);

    // One of the nine keys; "general" until the user chooses.
    const std::string& selectedKey() const { return selectedKey_; }
    // A key that is not one of the nine selects "general".
    void select(const std::string& key);

    // The chip of a key, named "businessProfileChip_<key>".
    QPushButton* chip(const std::string& key) const;

    // The chips follow the form's busy flag; the frame and texts stay.
    void setChipsEnabled(bool enabled);

private:
    QButtonGroup* chips_;
    QLabel* description_;
    std::string selectedKey_;
};
