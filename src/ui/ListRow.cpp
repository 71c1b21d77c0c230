/*
 * Describes list rows as lines of parts (texts, symbols, buttons, toggles, spinners, progress
 * bars, stretches) and lays them out in a rect. place measures the fixed parts, gives texts what
 * is left (a share of it when a filling part shares the line), splits the rest among fills, wraps
 * each text once into lines, glyph runs and source offsets, and centres the parts vertically on
 * each line. textPosition, wordAt and rangeRects then map points and character ranges for
 * selection, using the lines and starts that wrap stored and reshaping one shown line at a time.
 */
#include "ui/ListRow.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>

ListPart ListPart::label(const QString& text, TextStyle style, QFont::Weight weight) {
    ListPart p;
    p.kind = Kind::text;
    p.text = text;
    p.style = style;
    p.weight = weight;
    return p;
}

ListPart ListPart::caption(const QString& text) {
    // Captions are labels in the caption style, drawn in the secondary colour.
    ListPart p = label(text, TextStyle::Caption);
    p.secondary = true;
    return p;
}

ListPart ListPart::icon(const QString& symbol, TextStyle style) {
    ListPart p;
    p.kind = Kind::symbol;
    p.symbol = symbol;
    p.style = style;
    p.secondary = true;
    return p;
}

ListPart ListPart::iconButton(const QString& symbol, const QColor& color, const QString& action,
                              const QString& accessibleName, const QString& toolTip) {
    ListPart p;
    p.kind = Kind::button;
    p.symbol = symbol;
    p.color = color;
    p.action = action;
    p.accessibleName = accessibleName;
    p.toolTip = toolTip;
    return p;
}

ListPart ListPart::textButton(const QString& title, const QString& action, bool enabled) {
    ListPart p;
    p.kind = Kind::button;
    p.text = title;
    p.action = action;
    // The title doubles as the accessible name, so text buttons need no separate one.
    p.accessibleName = title;
    p.enabled = enabled;
    return p;
}

ListPart ListPart::stretch() {
    ListPart p;
    p.kind = Kind::stretch;
    // A stretch is only a filler: it takes an equal share of whatever width the line has left.
    p.fill = true;
    return p;
}

QString ListRow::plainText() const {
    QStringList out;
    for (const ListLine& line : lines)
        for (const ListPart& part : line.parts)
            if (part.kind == ListPart::Kind::text && !part.text.isEmpty()) out << part.text;
    // Only non-empty text parts are joined: "Title", "" and "3 min" give "Title, 3 min"; symbols
    // and buttons add nothing.
    return out.join(QStringLiteral(", "));
}

QList<const ListPart*> ListRow::actions() const {
    QList<const ListPart*> out;
    for (const ListLine& line : lines)
        for (const ListPart& part : line.parts)
            if (!part.action.isEmpty()) out << &part;
    // The pointers point into this row's parts, so they stay valid only while the row is
    // unchanged.
    return out;
}

const PlacedPart* RowPlacement::partAt(const QPoint& point) const {
    // Returns the first placed part whose rect holds the point, in placement order.
    for (const PlacedPart& p : parts)
        if (p.rect.contains(point)) return &p;
    return nullptr;
}

const PlacedPart* RowPlacement::partFor(const QString& action) const {
    for (const PlacedPart& p : parts)
        if (p.part.action == action) return &p;
    return nullptr;
}

namespace {

constexpr int kToggleWidth = 32;
constexpr int kToggleHeight = 18;
constexpr int kSpinner = 20;
constexpr int kProgressHeight = 6;
// A text beside a filling part takes at most this share of the line.
constexpr double kTextShare = 0.45;

QFont fontOf(const ListPart& part) {
    // Rows ask for the same few fonts over and over.
    static QHash<int, QFont> fonts;
    static QFont application;
    // A change of the application font clears every cached font, because each one was derived from
    // the old font.
    if (application != QGuiApplication::font()) {
        fonts.clear();
        application = QGuiApplication::font();
    }
    // One entry per style, weight and monospacing: a style valued 1 at weight 400, monospaced, is
    // 2000 + 800 + 1 = 2801.
    const int key = int(part.style) * 2000 + int(part.weight) * 2 + (part.monospaced ? 1 : 0);
    auto it = fonts.constFind(key);
    if (it != fonts.constEnd()) return *it;
    QFont f = part.monospaced ? Typography::monospaced(part.style) : Typography::font(part.style);
    f.setWeight(part.weight);
    fonts.insert(key, f);
    return f;
}

// The text's lines at `width`: wrapped at word boundaries, a longer run
// anywhere; with maxLines, the last line shown takes the rest, elided. The
// lines are shaped here once, one line spacing apart.
void wrap(const QString& source, const QFont& font, int width, int maxLines, PlacedPart& placed) {
    QStringList& out = placed.lines;
    QList<QGlyphRun>& runs = placed.runs;
    if (source.isEmpty()) return;
    QString text = source;
    // Newlines become line separators, so that QTextLayout breaks the line there; the stored line
    // text has them removed again.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetrics metrics(font);
    // A width of at least 1 keeps the layout from being asked to wrap into no room.
    width = std::max(width, 1);
    const auto baseline = [&](qsizetype index) {
        return double(index * metrics.lineSpacing() + metrics.ascent());
    };
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    QList<QTextLine> shown;
    QString elided;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        // With maxLines 2, the first line is stored as it is; at the second, if the text still
        // goes on past it, the rest is elided into that line and wrapping stops.
        if (maxLines > 0 && out.size() == maxLines - 1 && end < text.size()) {
            // The rest of this line's paragraph, marked as cut when more follows.
            QString rest = text.mid(line.textStart());
            const qsizetype br = rest.indexOf(QChar::LineSeparator);
            // Keeps only the paragraph this line belongs to, with an ellipsis marking that more
            // text follows it.
            if (br >= 0) rest = rest.left(br) + QChar(0x2026);
            elided = metrics.elidedText(rest, Qt::ElideRight, width);
            out << elided;
            // Each stored line records its offset in the text at the same index, which
            // textPosition and rangeRects rely on.
            placed.starts << line.textStart();
            placed.elided = true;
            break;
        }
        line.setPosition(QPointF(0, baseline(out.size()) - line.ascent()));
        shown << line;
        out << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        placed.starts << line.textStart();
    }
    layout.endLayout();
    // Glyph runs are taken after endLayout, once every line has its final position.
    for (const QTextLine& line : shown) runs << line.glyphRuns();
    if (!elided.isEmpty()) {
        // The elided text is not part of the layout, so it is shaped on its own, held to one line
        // by setNumColumns.
        QTextLayout last(elided, font);
        last.setCacheEnabled(true);
        last.beginLayout();
        QTextLine line = last.createLine();
        line.setNumColumns(int(elided.size()));
        line.setPosition(QPointF(0, baseline(out.size() - 1) - line.ascent()));
        last.endLayout();
        runs << line.glyphRuns();
    }
}

// Texts and stretches get their widths in place, so they return zero here, as does a progress
// bar's width.
QSize fixedSize(const ListPart& part) {
    switch (part.kind) {
        case ListPart::Kind::symbol: {
            const int s = QFontMetrics(fontOf(part)).ascent();
            return {s, s};
        }
        case ListPart::Kind::button: {
            if (part.text.isEmpty()) {
                const int s = Typography::pixels(14) + 10;
                return {s, s};
            }
            const QFontMetrics m(fontOf(part));
            const int icon = part.symbol.isEmpty() ? 0 : m.ascent() + 4;
            const int padding = part.flat ? 8 : 24;
            // A text 60 wide with a symbol of ascent 12, not flat, is 60 + 16 + 24 = 100 wide.
            return {m.horizontalAdvance(part.text) + icon + padding,
                    m.height() + (part.flat ? 4 : 10)};
        }
        case ListPart::Kind::toggle:
            return {kToggleWidth, kToggleHeight};
        case ListPart::Kind::spinner:
            return {kSpinner, kSpinner};
        case ListPart::Kind::progress:
            return {0, kProgressHeight};
        case ListPart::Kind::stretch:
        case ListPart::Kind::text:
            break;
    }
    return {0, 0};
}

}  // namespace

RowPlacement ListRows::place(const ListRow& row, const QRect& rect, const QFont&) {
    RowPlacement out;
    QRect content;
    // A header spans the whole rect with a wider inset; other rows sit in a card inset by
    // listMargin.
    if (row.header) {
        out.card = rect;
        content = rect.adjusted(listMargin + 4, row.verticalPadding, -(listMargin + 4), -4);
    } else {
        out.card = rect.adjusted(listMargin, 0, -listMargin, 0);
        content =
            out.card.adjusted(cardPadding, row.verticalPadding, -cardPadding, -row.verticalPadding);
    }
    const int width = std::max(content.width(), 1);
    int y = content.top();
    bool firstLine = true;
    for (const ListLine& line : row.lines) {
        if (line.parts.isEmpty()) continue;
        if (!firstLine) y += row.lineSpacing;
        firstLine = false;
        const int n = int(line.parts.size());
        QVector<int> widths(n, 0);
        const auto gap = [&](int i) {
            return i == 0                             ? 0
                   : line.parts[i].spacingBefore >= 0 ? line.parts[i].spacingBefore
                                                      : line.spacing;
        };
        int fixed = 0;
        // The first part has no gap before it, and a negative spacingBefore falls back to the
        // line's own spacing.
        for (int i = 1; i < n; ++i) fixed += gap(i);
        int fills = 0;
        int texts = 0;
        for (int i = 0; i < n; ++i) {
            const ListPart& p = line.parts[i];
            if (p.fill) {
                ++fills;
            } else if (p.kind == ListPart::Kind::text) {
                ++texts;
            } else {
                widths[i] = fixedSize(p).width();
                fixed += widths[i];
            }
        }
        // Texts beside a filling part keep a share of the line; alone they
        // share what the fixed parts leave.
        const int left = std::max(width - fixed, 0);
        // With a width of 300, fixed parts of 60 and a fill, texts get 240 * 0.45 = 108; the first
        // of two takes at most 54, and any room it leaves goes to the next.
        int textRoom = fills > 0 ? int(left * kTextShare) : left;
        for (int i = 0, remaining = texts; i < n; ++i) {
            const ListPart& p = line.parts[i];
            if (p.fill || p.kind != ListPart::Kind::text) continue;
            const int natural =
                QFontMetrics(fontOf(p)).horizontalAdvance(QString(p.text).replace('\n', ' ')) + 3;
            widths[i] = std::min(natural, textRoom / std::max(remaining, 1));
            textRoom -= widths[i];
            --remaining;
        }
        int used = fixed;
        for (int i = 0; i < n; ++i)
            if (!line.parts[i].fill && line.parts[i].kind == ListPart::Kind::text)
                used += widths[i];
        // Fills split what is left equally, with the remainder dropped: 125 pixels among 2 fills
        // gives each 62.
        const int fillWidth = fills > 0 ? std::max(width - used, 0) / fills : 0;
        for (int i = 0; i < n; ++i)
            if (line.parts[i].fill) widths[i] = fillWidth;

        // Heights, then the line's height; parts sit centred on it.
        QList<PlacedPart> placed;
        int lineHeight = 0;
        for (int i = 0; i < n; ++i) {
            const ListPart& p = line.parts[i];
            PlacedPart pp;
            pp.part = p;
            int h = fixedSize(p).height();
            if (p.kind == ListPart::Kind::text) {
                pp.font = fontOf(p);
                wrap(p.text, pp.font, widths[i], p.maxLines, pp);
                h = int(pp.lines.size()) * QFontMetrics(pp.font).lineSpacing();
            }
            pp.rect = QRect(0, 0, widths[i], h);
            lineHeight = std::max(lineHeight, h);
            placed << pp;
        }
        int x = content.left();
        for (int i = 0; i < n; ++i) {
            PlacedPart& pp = placed[i];
            x += gap(i);
            // Each part is centred on the line's tallest part; an odd difference rounds down,
            // toward the top.
            pp.rect.moveTo(x, y + (lineHeight - pp.rect.height()) / 2);
            x += pp.rect.width();
            out.parts << pp;
        }
        y += lineHeight;
    }
    const int bottom = row.header ? 4 : row.verticalPadding;
    // The height is measured from the rect's top and includes the bottom padding.
    out.height = y + bottom - rect.top();
    return out;
}

// ------------------------------------------------------ selecting a text

namespace {

// One shown line laid out on its own, unwrapped, as it was shaped.
struct ShownLine {
    // Reshapes one stored line unwrapped, with the same font, so its x positions match how the
    // line was drawn.
    QTextLayout layout;
    QTextLine line;
    ShownLine(const QString& text, const QFont& font) : layout(text, font) {
        layout.beginLayout();
        line = layout.createLine();
        line.setNumColumns(int(text.size()));
        layout.endLayout();
    }
};

// The characters of line `i` that stand for the text (not the cut's mark).
int ownLength(const PlacedPart& part, int i) {
    // On a cut line the last character is the ellipsis, so "Hello…" has 5 characters of its own.
    const int n = int(part.lines.at(i).size());
    return part.elided && i == part.lines.size() - 1 ? std::max(n - 1, 0) : n;
}

}  // namespace

int ListRows::textPosition(const PlacedPart& part, const QPoint& point, bool onCharacter) {
    const int length = int(part.part.text.size());
    if (part.lines.isEmpty() || part.starts.size() != part.lines.size()) return 0;
    const int last = int(part.lines.size()) - 1;
    const int spacing = QFontMetrics(part.font).lineSpacing();
    const int dy = point.y() - part.rect.top();
    if (dy < 0) return 0;
    const int i = std::min(dy / std::max(spacing, 1), last);
    // Below a cut text's last line, the point stands for the end of the whole text.
    if (dy >= (last + 1) * spacing && part.elided) return length;
    const ShownLine shown(part.lines.at(i), part.font);
    const int column = shown.line.xToCursor(point.x() - part.rect.left(),
                                            onCharacter ? QTextLine::CursorOnCharacter
                                                        : QTextLine::CursorBetweenCharacters);
    // At or past the ellipsis of a cut line, the position is the end of the text, so the mark
    // stands for everything hidden.
    if (i == last && part.elided && column >= ownLength(part, i)) return length;
    // Columns past the line's own characters are clamped to its end, and the result is kept within
    // the text.
    return std::clamp(part.starts.at(i) + std::min(column, ownLength(part, i)), 0, length);
}

std::pair<int, int> ListRows::wordAt(const QString& text, int position) {
    if (text.isEmpty()) return {0, 0};
    const int at = std::clamp(position, 0, int(text.size()) - 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(at);
    // "hi there" at position 4 gives 3 to 8; where no boundary lies further on, the range falls
    // back to one character.
    qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    finder.setPosition(at);
    qsizetype end = finder.toNextBoundary();
    if (start < 0) start = 0;
    if (end < 0 || end <= start) end = std::min<qsizetype>(at + 1, text.size());
    return {int(start), int(end)};
}

QList<QRect> ListRows::rangeRects(const PlacedPart& part, int start, int end) {
    QList<QRect> out;
    // Gives one rect per shown line the range touches, each one line spacing tall, in the part's
    // coordinates.
    if (start >= end || part.starts.size() != part.lines.size()) return out;
    const int spacing = QFontMetrics(part.font).lineSpacing();
    const int length = int(part.part.text.size());
    for (int i = 0; i < part.lines.size(); ++i) {
        const int from = part.starts.at(i);
        const int to = from + ownLength(part, i);
        const bool cutLine = part.elided && i == part.lines.size() - 1;
        // A range running on past a cut line covers its mark too.
        const int reach = cutLine && end >= length ? from + int(part.lines.at(i).size()) : to;
        const int a = std::max(start, from);
        const int b = std::min(end, reach);
        // A range running on past the line shows a little room after it.
        const bool runsOn = end > to && !cutLine && start < to;
        // A line the range does not reach is skipped; an empty overlap is kept only when the range
        // runs on past the line's end.
        if (a > b || (a == b && !runsOn)) continue;
        const ShownLine shown(part.lines.at(i), part.font);
        const int x1 = int(shown.line.cursorToX(a - from));
        const int x2 = int(shown.line.cursorToX(b - from));
        // The added half character width marks that the selection goes on past the end of the
        // line.
        const int tail = runsOn ? QFontMetrics(part.font).averageCharWidth() / 2 : 0;
        out << QRect(part.rect.left() + std::min(x1, x2), part.rect.top() + i * spacing,
                     std::abs(x2 - x1) + tail, spacing);
    }
    return out;
}
