#pragma once

#include "screens/designer/designer_picture_cache.h"
#include "screens/designer/logic/preview_document.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

// The designer's page: the layout filled with sample values and drawn by
// the page renderer at the paper's screen width over a 24-unit grid, with
// one interactive frame per layout element on top. A press selects the
// element under the pointer (later elements first); dragging moves it, and
// the selected element's three handles resize it. It keeps no layout of its
// own: the designer hands it the layout after every change. Deltas it
// reports are in design units.
//
// Object name: receiptCanvas.
class ReceiptCanvas : public QWidget
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    enum class Handle
    {
        none,
        width,  // right centre
        height, // bottom centre
        corner, // bottom right
    };

    struct Actions
    {
        std::function<void(const std::string& id)> select;
        std::function<void(const std::string& id, QPointF delta)> move;
        std::function<void(const std::string& id, QPointF delta, Handle handle)> resize;
    };

    explicit ReceiptCanvas(Actions actions, QWidget* parent = nullptr);

    void setContent(const Json& layout, const QString& paperSize, const std::optional<std::string>& selectedId);

    // 300 pixels for 58 mm paper, 300 x 80 / 58 for "80mm".
    static double canvasWidthFor(const QString& paperSize);
    // Screen pixels per design unit.
    double scale() const { return scale_; }
    // The page in widget pixels: its top left is the page's origin.
    QRectF pageRect() const;
    // An element's box in widget pixels, at least 4 by 4.
    QRectF elementBox(const Json& element) const;
    QRectF handleRect(const QRectF& box, Handle handle) const;
    const print_template_designer_screen::PreviewDocument& preview() const { return preview_; }
    const DesignerPictureCache& pictures() const { return pictures_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Hit
    {
        std::string id;
        Handle handle = Handle::none;
    };
    std::optional<Hit> hitAt(const QPointF& point) const;

    Actions actions_;
    Json layout_;
    std::optional<std::string> selectedId_;
    print_template_designer_screen::PreviewDocument preview_;
    double canvasWidth_ = 300;
    double scale_ = 1;
    DesignerPictureCache pictures_;
    std::optional<Hit> drag_;
    QPointF lastPointer_;
};
