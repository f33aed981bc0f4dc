#include "components/theme/appearance_sheets.h"

#include "services/shell/appearance_service.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

#include <utility>
#include <vector>

namespace app_main {

namespace {

const QString& lightKey()
{
    static const QString key = QStringLiteral("[%1=\"true\"]").arg(QLatin1String(kLightWindowProperty));
    return key;
}

QString withoutComments(const QString& sheet)
{
    if (!sheet.contains(QLatin1String("/*")))
        return sheet;
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return QString(sheet).remove(comment);
}

// The sheet with its colours and images blanked: two sheets that read the
// same so set the same properties under the same selectors.
QString shapeOf(const QString& sheet)
{
    static const QRegularExpression colours(
        QStringLiteral("#[0-9A-Fa-f]{3,8}\\b|rgba?\\([^)]*\\)|url\\([^)]*\\)|\\b(?:white|black|transparent)\\b"));
    return QString(sheet).replace(colours, QStringLiteral("~"));
}

// Walks a selector or a rule's text outside quotes, brackets and brackets
// of functions.
class Scanner
{
public:
    bool atTopLevel(QChar c)
    {
        if (quote_ != QChar()) {
            if (c == quote_)
                quote_ = QChar();
            return false;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote_ = c;
            return false;
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('(')) {
            ++depth_;
            return false;
        }
        if (c == QLatin1Char(']') || c == QLatin1Char(')')) {
            --depth_;
            return false;
        }
        return depth_ == 0;
    }

private:
    QChar quote_;
    int depth_ = 0;
};

std::vector<QString> splitSelectors(const QString& selectors)
{
    std::vector<QString> parts;
    Scanner scanner;
    qsizetype start = 0;
    for (qsizetype i = 0; i < selectors.size(); ++i) {
        if (scanner.atTopLevel(selectors[i]) && selectors[i] == QLatin1Char(',')) {
            parts.push_back(selectors.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    parts.push_back(selectors.mid(start).trimmed());
    return parts;
}

// The selector matched only inside a light window: below one (the window
// is an ancestor of the first element named), or on the window itself (it
// is that first element).
QString keyedSelector(const QString& selector)
{
    Scanner scanner;
    qsizetype end = selector.size();
    qsizetype insertAt = -1;
    for (qsizetype i = 0; i < selector.size(); ++i) {
        const QChar c = selector[i];
        if (!scanner.atTopLevel(c))
            continue;
        if (c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('+') || c == QLatin1Char('~')) {
            end = i;
            break;
        }
        if (c == QLatin1Char(':') && insertAt < 0)
            insertAt = i;
    }
    if (insertAt < 0)
        insertAt = end;
    QString onWindow = selector;
    onWindow.insert(insertAt, lightKey());
    return lightKey() + QLatin1Char(' ') + selector + QStringLiteral(", ") + onWindow;
}

// A sheet of declarations alone is the rule "*", as Qt reads it.
QString asRules(const QString& sheet)
{
    if (sheet.contains(QLatin1Char('{')))
        return sheet;
    return QStringLiteral("* {") + sheet + QLatin1Char('}');
}

// Every rule of `sheet` with its selectors keyed to light windows.
QString keyedRules(const QString& sheet)
{
    const QString text = asRules(withoutComments(sheet));
    QString keyed;
    keyed.reserve(text.size() * 3);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), at);
        if (open < 0)
            break;
        Scanner scanner;
        qsizetype close = -1;
        for (qsizetype i = open + 1; i < text.size(); ++i) {
            if (scanner.atTopLevel(text[i]) && text[i] == QLatin1Char('}')) {
                close = i;
                break;
            }
        }
        if (close < 0)
            break;
        const QString selectors = text.mid(at, open - at).trimmed();
        if (!selectors.isEmpty()) {
            QStringList parts;
            for (const QString& selector : splitSelectors(selectors))
                if (!selector.isEmpty())
                    parts << keyedSelector(selector);
            keyed += parts.join(QStringLiteral(", "));
            keyed += QLatin1Char(' ');
            keyed += QStringView(text).mid(open, close - open + 1);
            keyed += QLatin1Char('\n');
        }
        at = close + 1;
    }
    return keyed;
}

void restyleTree(QWidget* widget, QEvent& styleChange)
{
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->polish(widget);
        QCoreApplication::sendEvent(widget, &styleChange);
    }
    const QObjectList children = widget->children();
    std::vector<QPointer<QWidget>> widgets;
    widgets.reserve(std::size_t(children.size()));
    for (QObject* child : children)
        if (child->isWidgetType())
            widgets.emplace_back(static_cast<QWidget*>(child));
    for (const QPointer<QWidget>& child : widgets)
        if (child)
            restyleTree(child, styleChange);
}

bool isRootWindow(const QWidget* widget)
{
    return widget->isWindow() && !widget->parentWidget() && widget->windowType() != Qt::Desktop;
}

// Keeps the mark on the windows: on the ones there are when it changes, on
// each new one as it is first styled (before anything inside it is).
class WindowMarks : public QObject
{
public:
    WindowMarks() : QObject(qApp) { qApp->installEventFilter(this); }

    bool light() const { return light_; }

    void mark(bool light)
    {
        if (light == light_)
            return;
        light_ = light;
        std::vector<QPointer<QWidget>> roots;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (isRootWindow(window))
                roots.emplace_back(window);
        for (const QPointer<QWidget>& root : roots)
            if (root)
                root->setProperty(kLightWindowProperty, light_);
        // Each widget once, the outer ones first, as a sheet set again would.
        QEvent styleChange(QEvent::StyleChange);
        for (const QPointer<QWidget>& root : roots)
            if (root)
                restyleTree(root, styleChange);
    }

    // Screens built without the program's root view (a screen of its own
    // in a test) still follow the appearance. Connected only when the first
    // sheet of both appearances is set, so in the program the root view,
    // which takes a picture of the old look before it applies the theme,
    // hears of a change first.
    void followAppearanceService()
    {
        if (following_)
            return;
        following_ = true;
        connect(&AppearanceService::instance(), &AppearanceService::changed, this,
                [this] { mark(AppearanceService::instance().isLightMode()); });
        mark(AppearanceService::instance().isLightMode());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (isRootWindow(widget) && widget->property(kLightWindowProperty).toBool() != light_)
                widget->setProperty(kLightWindowProperty, light_);
        }
        return false;
    }

private:
    bool light_ = false;
    bool following_ = false;
};

WindowMarks* windowMarks()
{
    static QPointer<WindowMarks> marks;
    if (!marks && qApp)
        marks = new WindowMarks;
    return marks;
}

} // namespace

QString appearanceRules(const QString& dark, const QString& light)
{
    static QHash<QString, QString> built;
    QString key = dark;
    key += QChar(0);
    key += light;
    if (const auto found = built.constFind(key); found != built.constEnd())
        return found.value();
    QString rules;
    if (dark == light)
        rules = dark;
    else if (shapeOf(withoutComments(dark)) == shapeOf(withoutComments(light)))
        rules = asRules(dark) + QLatin1Char('\n') + keyedRules(light);
    // A few hundred sheets at most: the same few built again and again as
    // screens are rebuilt.
    if (built.size() > 2048)
        built.clear();
    built.insert(key, rules);
    return rules;
}

void setAppearanceStyleSheet(QWidget* widget, const QString& dark, const QString& light)
{
    if (!widget)
        return;
    if (WindowMarks* marks = windowMarks())
        marks->followAppearanceService();
    QString sheet = appearanceRules(dark, light);
    if (sheet.isEmpty())
        sheet = AppearanceService::instance().isLightMode() ? light : dark;
    // Setting a sheet restyles the widget and all inside it: only a new one.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

bool windowsLight()
{
    WindowMarks* marks = windowMarks();
    return marks && marks->light();
}

void markWindowsLight(bool light)
{
    if (WindowMarks* marks = windowMarks())
        marks->mark(light);
}

} // namespace app_main
