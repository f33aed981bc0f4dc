#include "components/theme/app_theme.h"

#include "components/theme/appearance_sheets.h"
#include "components/theme/focus_ring.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QVariantAnimation>

// The images the style sheets name. A program that links the library's
// objects statically (the Windows tests) keeps their registration only when
// something names it; loaded as a library, it is already done. At the
// global scope, where the registration's own function is declared.
static void registerStyleImages()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(pelmar_images);
        return true;
    }();
    (void)registered;
}

namespace app_main {

namespace {

QString rgba(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha, 0, 'f', 2);
}

bool isFusion(const QStyle* style)
{
    return style && style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

// Once a style sheet is set, the application's style is the sheet's own,
// which draws through the style it was set over, its child. Taken for
// another style, Fusion would be installed again at every change of
// appearance, and every widget restyled twice over.
bool usesFusion()
{
    const QStyle* style = QApplication::style();
    return isFusion(style) || isFusion(style->findChild<QStyle*>(QString(), Qt::FindDirectChildrenOnly));
}

// The application's sheet, the same text in both appearances: set once, it
// is never set again, which would restyle every widget once for each styled
// widget above it.
QString applicationStyleSheet(bool light)
{
    static const QString both = appearanceRules(pelmarTheme(false).styleSheet(), pelmarTheme(true).styleSheet());
    return both.isEmpty() ? pelmarTheme(light).styleSheet() : both;
}

// The old look over the new one, fading out. It draws both looks itself, so
// the widgets under it are not drawn again for each step of the fade: the
// old look as it was before the change, the new one as it stands once every
// screen has followed the change.
class ThemeCurtain : public QLabel
{
public:
    ThemeCurtain(QWidget* view, const QPixmap& oldLook) : QLabel(view), oldLook_(oldLook)
    {
        setObjectName("themeChangeCurtain");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(view->rect());
        show();
        raise();
    }

    void takeNewLook(QWidget* view)
    {
        hide();
        newLook_ = view->grab();
        show();
        raise();
    }

    void setOldLookOpacity(qreal opacity)
    {
        oldLookOpacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        if (!newLook_.isNull())
            painter.drawPixmap(0, 0, newLook_);
        painter.setOpacity(newLook_.isNull() ? 1.0 : oldLookOpacity_);
        painter.drawPixmap(0, 0, oldLook_);
    }

private:
    QPixmap oldLook_;
    QPixmap newLook_;
    qreal oldLookOpacity_ = 1.0;
};

} // namespace

PelmarTheme pelmarTheme(bool light)
{
    PelmarTheme theme;
    theme.light = light;
    theme.primary = QColor(light ? "#0F766E" : "#14B8A6");
    theme.onPrimary = QColor(light ? "#FFFFFF" : "#00201C");
    theme.secondary = QColor(light ? "#A15C00" : "#E5A443");
    theme.surface = QColor(light ? "#FFFFFF" : "#111820");
    theme.onSurface = QColor(light ? "#101820" : "#EAF2F0");
    theme.muted = QColor(light ? "#485865" : "#9AA8A4");
    theme.outline = QColor(light ? "#425466" : "#34414D");
    theme.appBar = QColor(light ? "#FFFFFF" : "#05080D");
    theme.background = QColor(light ? "#F4F7F8" : "#070B10");
    theme.fieldFill = QColor(light ? "#EFF4F6" : "#17212B");
    theme.error = QColor("#D8452F");
    theme.focusRing = theme.onSurface;
    return theme;
}

QPalette PelmarTheme::palette() const
{
    QPalette p;
    const QColor disabledText = light ? muted.lighter(150) : muted.darker(140);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, onSurface);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, fieldFill);
    p.setColor(QPalette::Text, onSurface);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, onSurface);
    p.setColor(QPalette::BrightText, error);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::Link, primary);
    p.setColor(QPalette::LinkVisited, primary);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, onSurface);
    p.setColor(QPalette::PlaceholderText, muted);
    p.setColor(QPalette::Light, light ? QColor("#FFFFFF") : outline.lighter(130));
    p.setColor(QPalette::Midlight, light ? fieldFill : outline);
    p.setColor(QPalette::Mid, outline);
    p.setColor(QPalette::Dark, light ? outline.darker(120) : QColor("#000000"));
    p.setColor(QPalette::Shadow, QColor("#000000"));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, muted);
    return p;
}

QString PelmarTheme::styleSheet() const
{
    // Borders in the outline colour around flat surfaces; fields take the
    // primary colour when focused and the error colour on error.
    QString sheet = QStringLiteral(R"(
QDialog { background-color: @surface; border: 1px solid @outline; }
GuideOverlay { background: transparent; border: none; }
QMenu { background-color: @surface; color: @onSurface; border: 1px solid @outline; padding: 4px 0px; }
QMenu::item { padding: 6px 24px 6px 13px; background: transparent; border-left: 3px solid transparent; }
QMenu::item:selected { background-color: @primarySelected; border-left-color: @primary; }
QMenu::item:disabled { color: @muted; }
QMenu::separator { height: 1px; background: @outline; margin: 4px 0px; }
QComboBox QAbstractItemView { outline: 0px; }
QComboBox { combobox-popup: 0; }
QComboBox QAbstractItemView::item { min-height: 24px; }
QComboBox QAbstractItemView::item:selected { background-color: @primarySelected; color: @onSurface; }
QToolTip { background-color: @surface; color: @onSurface; border: 1px solid @outline; padding: 4px 6px; }

QLineEdit, QPlainTextEdit, QTextEdit {
    background-color: @fieldFill; color: @onSurface; border: 1px solid @outline; border-radius: 6px;
    padding: 6px 8px; selection-background-color: @primary; selection-color: @onPrimary;
}
QPlainTextEdit, QTextEdit { padding: 4px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 1px solid @primary; }
QLineEdit[error="true"], QPlainTextEdit[error="true"], QTextEdit[error="true"] { border: 1px solid @error; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled { color: @muted; border-color: @disabledOutline; }
QAbstractSpinBox QLineEdit, QComboBox QLineEdit {
    background: transparent; border: none; border-radius: 0px; padding: 0px;
}
QLineEdit:read-only { background-color: @surface; }

QPushButton {
    background-color: transparent; color: @primary; border: 1px solid @outline; border-radius: 6px;
    padding: 7px 16px; font-weight: 600; min-height: 18px;
}
QPushButton:hover { background-color: @primaryTint; }
QPushButton:pressed { background-color: @primaryPressed; }
QPushButton:focus { border-color: @primary; }
QPushButton:default, QPushButton[variant="filled"] {
    background-color: @primary; color: @onPrimary; border: 1px solid @primary;
}
QPushButton:default:hover, QPushButton[variant="filled"]:hover { background-color: @primaryHover; border-color: @primaryHover; }
QPushButton[variant="text"] { border: 1px solid transparent; padding: 7px 10px; }
QPushButton[variant="text"]:focus { border-color: @primaryTint; }
QPushButton:disabled { color: @muted; border-color: @disabledOutline; background-color: transparent; }
QPushButton:default:disabled, QPushButton[variant="filled"]:disabled {
    background-color: @disabledFill; border-color: @disabledFill; color: @muted;
}

QFrame[card="true"] { background-color: @surface; border: 1px solid @outline; border-radius: 12px; }
*[appBar="true"] { background-color: @appBar; border: none; border-bottom: 1px solid @divider; }
*[appBar="true"] QLabel { background: transparent; color: @onSurface; }
QLabel[role="muted"] { color: @muted; }
)");
    QColor hover = light ? primary.darker(115) : primary.lighter(115);
    QColor disabledFill = light ? QColor("#DCE3E6") : QColor("#1E2A34");
    QColor disabledOutline = light ? QColor("#B8C3CB") : QColor("#26313B");
    const std::pair<const char*, QString> values[] = {
        {"@primaryTint", rgba(primary, 0.10)},
        {"@primarySelected", rgba(primary, light ? 0.22 : 0.30)},
        {"@primaryPressed", rgba(primary, 0.18)},
        {"@primaryHover", hover.name()},
        {"@primary", primary.name()},
        {"@onPrimary", onPrimary.name()},
        {"@surface", surface.name()},
        {"@onSurface", onSurface.name()},
        {"@muted", muted.name()},
        {"@outline", outline.name()},
        {"@divider", rgba(outline, light ? 0.25 : 0.8)},
        {"@appBar", appBar.name()},
        {"@fieldFill", fieldFill.name()},
        {"@error", error.name()},
        {"@disabledFill", disabledFill.name()},
        {"@disabledOutline", disabledOutline.name()},
    };
    for (const auto& [name, value] : values)
        sheet.replace(QLatin1String(name), value);
    return sheet;
}

void applyPelmarTheme(bool light)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    if (!usesFusion()) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
    const PelmarTheme theme = pelmarTheme(light);
    QApplication::setPalette(theme.palette());
    const QString sheet = applicationStyleSheet(light);
    if (application->styleSheet() != sheet)
        application->setStyleSheet(sheet);
    // The sheets of both appearances pick their rules by the window's mark.
    markWindowsLight(light);
    installFocusRing(theme.focusRing);
}

void fadeToPelmarTheme(QWidget* view, bool light, int fadeMs)
{
    QPointer<ThemeCurtain> curtain;
    if (view && view->isVisible() && !view->size().isEmpty())
        curtain = new ThemeCurtain(view, view->grab());
    applyPelmarTheme(light);
    if (!curtain)
        return;
    // The screens follow the change after the theme (each from its own
    // listener of the appearance): the new look is taken once they have,
    // before the next frame is drawn.
    QPointer<QWidget> shown(view);
    QMetaObject::invokeMethod(
        curtain,
        [curtain, shown, fadeMs] {
            if (!curtain || !shown)
                return;
            curtain->takeNewLook(shown);
            auto* fade = new QVariantAnimation(curtain);
            fade->setDuration(fadeMs);
            fade->setStartValue(1.0);
            fade->setEndValue(0.0);
            QObject::connect(fade, &QVariantAnimation::valueChanged, curtain,
                             [curtain](const QVariant& value) { curtain->setOldLookOpacity(value.toReal()); });
            QObject::connect(fade, &QVariantAnimation::finished, curtain, &QObject::deleteLater);
            fade->start();
        },
        Qt::QueuedConnection);
}

QString dropDownArrowRules(const QString& selector, bool light)
{
    registerStyleImages();
    return QStringLiteral("%1::drop-down { subcontrol-origin: content; subcontrol-position: center right;"
                          " width: 14px; border: none; background: transparent; }"
                          "%1::down-arrow { image: url(:/pelmar/drop_down_arrow_%2.png); width: 10px; height: 6px; }")
        .arg(selector, light ? QStringLiteral("light") : QStringLiteral("dark"));
}

} // namespace app_main
