/*
 * Builds a page with two buttons that lead through one path, enterPinAndProceed(): PIN dialog,
 * busy state, then the token home page pushed on top. The busy state spans the whole time that
 * page is open and ends in the callback run on its pop. setBusy() is the one place that changes
 * it, keeping the flag, the message, the buttons and the covering layer in agreement. The layer
 * lies outside the page's layout, so its size is set by hand on each resize and each change of
 * state.
 */
#include "screens/token/token_mode_selection_screen.h"

#include "components/layout_frames.h"
#include "components/pin_verification_dialog.h"
#include "components/progress_ring.h"
#include "components/snack_bar.h"
#include "screens/token/home_page.h"
#include "screens/token/home_page_guide.h"
#include "screens/token/token_page_kit.h"
#include "screens/token/token_page_routes.h"
#include "screens/token/token_printer.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace token_page_kit;

namespace {

constexpr int kTokenLogoSize = 180;

// The product mark, clipped to a circle.
class RoundLogo : public QWidget
{
public:
    explicit RoundLogo(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kTokenLogoSize, kTokenLogoSize);
        setAccessibleName(QStringLiteral("Pelmar logo"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient's radius is half the widget, 90 of 180 pixels, so the darker colour is
        // reached at the rim.
        QRadialGradient fill(rect().center(), kTokenLogoSize / 2.0);
        fill.setColorAt(0, QColor("#2DD4BF"));
        fill.setColorAt(1, QColor("#0F766E"));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Drawn one pixel inside the widget on each side, 178 across, which leaves room for the
        // smoothed edge that would otherwise be cut flat.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(kTokenLogoSize / 2);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("P"));
    }
};

} // namespace

// A null printer is replaced by the shared one, so printer_ can be handed to the home page without
// a choice being made there.
TokenModeSelectionScreen::TokenModeSelectionScreen(std::shared_ptr<TokenPrinter> printer, QWidget* parent)
    : QWidget(parent), printer_(printer ? std::move(printer) : TokenPrinter::shared())
{
    // The name has to be tokenPage, because most rules of the shared style sheet select by it.
    // followAppearance() keeps a name that is already set and applies the sheet.
    setObjectName("tokenPage");
    setProperty("screen", "tokenModeSelection");
    followAppearance(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBar(QStringLiteral("Token Mode"), QStringLiteral("Back"), [this] { closePage(this); }, this));

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(16);
    bodyColumn->addWidget(new RoundLogo(body), 0, Qt::AlignHCenter);
    auto* band = new QLabel(QStringLiteral("www.pelmar.example"), body);
    band->setAlignment(Qt::AlignCenter);
    band->setProperty("muted", true);
    bodyColumn->addWidget(band);
    tokenModeButton_ = new QPushButton(icon(DashboardIcon::Receipt, Qt::white), QStringLiteral("Token Mode (No Printer)"), body);
    tokenModeButton_->setObjectName("tokenModeButton");
    tokenModeButton_->setMinimumHeight(48);
    connect(tokenModeButton_, &QPushButton::clicked, this, [this] { enterPinAndProceed(true); });
    tokenOffButton_ = new QPushButton(icon(DashboardIcon::Verified, Qt::white), QStringLiteral("Token OFF (No Printer)"), body);
    tokenOffButton_->setObjectName("tokenOffButton");
    tokenOffButton_->setMinimumHeight(48);
    connect(tokenOffButton_, &QPushButton::clicked, this, [this] { enterPinAndProceed(false); });
    bodyColumn->addWidget(tokenModeButton_);
    bodyColumn->addWidget(tokenOffButton_);
    auto* scroll = new ResponsiveScrollFrame(body, 520, QMargins(20, 20, 20, 20), true, this);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);

    // A plain child laid over the page, not a row of the column, so showing it does not move the
    // content. It is created after the scroll area and starts hidden.
    busyLayer_ = new QWidget(this);
    busyLayer_->setObjectName("busyLayer");
    // A plain QWidget paints a style sheet background only with this attribute; without it the
    // dimming would not show. The box inside needs it for the same reason.
    busyLayer_->setAttribute(Qt::WA_StyledBackground);
    busyLayer_->setStyleSheet(QStringLiteral("QWidget#busyLayer { background-color: rgba(0, 0, 0, 140); }"));
    auto* layerColumn = new QVBoxLayout(busyLayer_);
    auto* box = new QWidget(busyLayer_);
    box->setObjectName("busyBox");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("QWidget#busyBox { background-color: #1F2937; border-radius: 14px; }"
                                      " QLabel { color: white; }"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(24, 20, 24, 20);
    boxColumn->addWidget(new ProgressRing(box, 34), 0, Qt::AlignHCenter);
    busyText_ = new QLabel(busyMessage_, box);
    busyText_->setObjectName("busyMessage");
    boxColumn->addWidget(busyText_, 0, Qt::AlignHCenter);
    layerColumn->addWidget(box, 0, Qt::AlignCenter);
    busyLayer_->hide();
}

// No layout manages the layer, so it is fitted to the new size here; otherwise a window enlarged
// while busy would leave part of the page uncovered.
void TokenModeSelectionScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    busyLayer_->setGeometry(rect());
}

// Show events come again whenever the page is shown anew, for instance on return from another
// page. The flag limits this object to one call, and the stored key passed to showOnce() covers
// later visits.
void TokenModeSelectionScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (guideStarted_)
        return;
    guideStarted_ = true;
    // Buttons and texts are matched by position: the first text belongs to tokenModeButton_, the
    // second to tokenOffButton_. A step added to one list needs its partner in the other.
    home_page_guide::showOnce(this, home_page_guide::kStartupGuideShownKey, {tokenModeButton_, tokenOffButton_},
                              {{QStringLiteral("Token Mode"), QStringLiteral("Use this for token billing on this PC build.")},
                               {QStringLiteral("Token OFF (No Printer)"),
                                QStringLiteral("Use this for manual billing without printer.")}},
                              250);
}

void TokenModeSelectionScreen::setBusy(bool busy, const QString& message)
{
    busy_ = busy;
    busyMessage_ = message;
    busyText_->setText(message);
    tokenModeButton_->setEnabled(!busy);
    tokenOffButton_->setEnabled(!busy);
    // Fitted before it is shown and raised afterwards, so it covers the page at its present size
    // and lies above its sibling widgets.
    busyLayer_->setGeometry(rect());
    busyLayer_->setVisible(busy);
    if (busy)
        busyLayer_->raise();
}

// showNotice changes only the busy message and the snack bar; the PIN, the page opened and the
// printer passed are the same for both values.
void TokenModeSelectionScreen::enterPinAndProceed(bool showNotice)
{
    if (busy_)
        return;
    // The screen can be destroyed while the PIN dialog is open, so it is tracked by a QPointer and
    // tested after the dialog returns, before any member is touched. A refused or cancelled PIN
    // leaves the state as it was.
    QPointer<TokenModeSelectionScreen> self(this);
    if (!PinVerificationDialog::show(this) || !self)
        return;
    setBusy(true, showNotice ? QStringLiteral("Preparing printer mode...") : QStringLiteral("Opening token mode..."));
    if (showNotice)
        showSnackBar(this, QStringLiteral("PC token mode opens without Bluetooth printing. Windows printer support is separate."));
    // The page is waited for by its pop: a nested loop would hold this
    // screen's call open for the whole token session.
    pushPage(this, new HomePage(printer_), [self] {
        if (self)
            self->setBusy(false, QStringLiteral("Please wait..."));
    });
}
