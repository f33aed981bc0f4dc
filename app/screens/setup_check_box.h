#pragma once

#include <QCheckBox>

// A check box that draws its own box: a rounded square outlined in the muted
// colour, filled with the primary colour and a check mark when ticked. The
// setup screens style everything through a sheet, and a sheet that styles a
// check box's indicator can only draw its mark from an image file.
// Colours come from the palette the screen sets (Highlight, HighlightedText,
// WindowText, PlaceholderText).
class SetupCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit SetupCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};
