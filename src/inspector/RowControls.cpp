#include "inspector/RowControls.h"

#include "editor/EditorModel.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "window-kit/SymbolIcon.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace nembor {

SymbolButton::SymbolButton(const QString& symbol, const QString& tooltip, QWidget* parent)
    : QToolButton(parent), symbol_(symbol) {
    setAutoRaise(true);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    paintSymbol();
}

void SymbolButton::setSymbol(const QString& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    paintSymbol();
}

void SymbolButton::setSymbolColor(std::optional<QColor> color) {
    if (color == color_) return;
    color_ = color;
    paintSymbol();
}

void SymbolButton::setSymbolRole(ThemeRole role) {
    role_ = role;
    paintSymbol();
}

void SymbolButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintSymbol();
}

void SymbolButton::paintSymbol() {
    if (role_ && !color_) {
        QIcon icon;
        icon.addPixmap(symbolPixmap(symbol_, 16, themeColor(*role_, palette())));
        setIcon(icon);
        return;
    }
    if (!color_) {
        setIcon(symbolIcon(symbol_, palette()));
        return;
    }
    QIcon icon;
    icon.addPixmap(symbolPixmap(symbol_, 16, *color_));
    setIcon(icon);
}

TintedLabel::TintedLabel(const QString& text, ThemeRole role, double scale, QWidget* parent)
    : QLabel(text, parent), role_(role) {
    if (scale != 1.0) setFont(scaledFont(font(), scale));
    tint();
}

void TintedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !tinting_) tint();
}

void TintedLabel::tint() {
    tinting_ = true;
    QPalette pal = palette();
    const QColor color = themeColor(role_, pal);
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
    tinting_ = false;
}

NoteButton::NoteButton(const QString& text, ThemeRole role, QWidget* parent)
    : TintedLabel(text, role, 0.85, parent) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(text);
}

void NoteButton::mouseReleaseEvent(QMouseEvent* event) {
    TintedLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void NoteButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT clicked();
        return;
    }
    TintedLabel::keyPressEvent(event);
}

QCheckBox* styleToggle(EditorModel& model, const QString& title,
                       std::function<bool(const ProjectStyle&)> read,
                       std::function<void(ProjectStyle&, bool)> write, StyleFields fields, QWidget* parent) {
    auto* box = new QCheckBox(title, parent);
    // As wide as its box and title, so that its whole width answers a click.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    box->setChecked(read(model.style()));
    QObject::connect(box, &QCheckBox::clicked, box, [&model, write](bool on) {
        model.changeStyle([&](ProjectStyle& style) { write(style, on); });
    });
    QObject::connect(&model, &EditorModel::styleFieldsChanged, box,
                     [&model, box, read, fields](StyleFields changed) {
                         if (!(changed & fields)) return;
                         const QSignalBlocker quiet(box);
                         box->setChecked(read(model.style()));
                     });
    return box;
}

std::optional<RGBA> srgbColor(const QColor& picked, bool keepsAlpha) {
    if (!picked.isValid()) return std::nullopt;
    // Extended colours may lie outside sRGB; every other kind converts into it.
    const QColor rgb = picked.spec() == QColor::ExtendedRgb ? picked : picked.toRgb();
    float red = 0, green = 0, blue = 0, alpha = 1;
    rgb.getRgbF(&red, &green, &blue, &alpha);
    for (float component : {red, green, blue, alpha})
        if (!(component >= 0.0f && component <= 1.0f)) return std::nullopt;
    // The 16-bit components, so that 8-bit choices come out exact (204 of 255 is 0.8).
    const QRgba64 exact = rgb.toRgb().rgba64();
    const auto unit = [](quint16 v) { return double(v) / 65535.0; };
    return RGBA{unit(exact.red()), unit(exact.green()), unit(exact.blue()),
                keepsAlpha ? unit(exact.alpha()) : 1.0};
}

QColor shownColor(const RGBA& stored, bool showsAlpha) {
    QColor color = stored.toQColor();
    if (!showsAlpha) color.setAlphaF(1.0f);
    return color;
}

ColorWell::ColorWell(const QString& title, bool showsAlpha, QWidget* parent)
    : QToolButton(parent), title_(title), showsAlpha_(showsAlpha) {
    setAccessibleName(title);
    setToolTip(title);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &ColorWell::openDialog);
}

void ColorWell::setColor(const RGBA& color) {
    const QColor shown = shownColor(color, showsAlpha_);
    if (shown == shown_) return;
    shown_ = shown;
    setAccessibleDescription(shown_.name(showsAlpha_ ? QColor::HexArgb : QColor::HexRgb).toUpper());
    update();
}

QSize ColorWell::sizeHint() const {
    return {38, 22};
}

void ColorWell::openDialog() {
    if (dialog_) return;
    dialog_ = new QColorDialog(shown_, this);
    dialog_->setWindowTitle(title_);
    dialog_->setOption(QColorDialog::DontUseNativeDialog);
    dialog_->setOption(QColorDialog::ShowAlphaChannel, showsAlpha_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->setWindowModality(Qt::WindowModal);
    connect(dialog_, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
        if (const auto color = srgbColor(chosen, showsAlpha_)) Q_EMIT picked(*color);
    });
    dialog_->open();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 5, 5);
    // A checkerboard under a colour that is not opaque, so its opacity shows.
    if (shown_.alpha() < 255) {
        painter.save();
        painter.setClipPath(shape);
        const QColor light(0xFF, 0xFF, 0xFF), dark(0xC8, 0xC8, 0xC8);
        for (int y = 0; y < height(); y += 5)
            for (int x = 0; x < width(); x += 5)
                painter.fillRect(x, y, 5, 5, ((x + y) / 5) % 2 ? dark : light);
        painter.restore();
    }
    painter.fillPath(shape, shown_);
    const QPalette& pal = palette();
    QColor edge = themeColor(ThemeRole::separator, pal);
    if (hasFocus()) edge = pal.color(QPalette::Highlight);
    painter.setPen(QPen(edge, hasFocus() ? 2.0 : 1.0));
    painter.drawPath(shape);
    if (!isEnabled()) {
        QColor veil = pal.color(QPalette::Window);
        veil.setAlphaF(0.5f);
        painter.fillPath(shape, veil);
    }
}

ColorWell* ColorWell::forStyle(EditorModel& model, const QString& title, bool showsAlpha,
                               std::function<RGBA(const ProjectStyle&)> read,
                               std::function<void(ProjectStyle&, const RGBA&)> write, StyleFields fields,
                               QWidget* parent) {
    auto* well = new ColorWell(title, showsAlpha, parent);
    well->setColor(read(model.style()));
    connect(well, &ColorWell::picked, well, [&model, write](const RGBA& color) {
        model.changeStyle([&](ProjectStyle& style) { write(style, color); });
    });
    connect(&model, &EditorModel::styleFieldsChanged, well,
            [&model, well, read, fields](StyleFields changed) {
                if (changed & fields) well->setColor(read(model.style()));
            });
    return well;
}

} // namespace nembor
