#include "render/FrameStages.h"

#include <algorithm>
#include <cmath>

namespace nembor::FrameStages {

std::optional<CardFrame> cardAt(const RenderPlan& plan, double time) {
    const EditMap& edits = plan.edits;
    if (time < edits.intro && plan.intro) return CardFrame{CardFrame::Card::intro, time};
    if (time >= edits.duration - edits.outro && plan.outro) {
        double start = edits.duration - edits.outro;
        for (const TransitionWindow& window : plan.transitions)
            if (window.kind.kind == TransitionWindow::Kind::Case::outro) start = window.start;
        return CardFrame{CardFrame::Card::outro, time - start};
    }
    return std::nullopt;
}

bool coversFrame(const QRectF& screen, double width, double height) {
    return screen.width() >= width - 0.5 && screen.height() >= height - 0.5;
}

double shutter(double motionBlur, double rate, int frameRate) {
    const double m = motionBlur > 0 ? std::min(motionBlur, 1.0) : 0.0;
    const double q = rate > 1 ? std::min(rate, 4.0) : 1.0;
    return m * q / std::max(frameRate, 1);
}

QRectF logoRect(const ProjectLogo& logo, QSizeF picture, double width, double height) {
    const double m = std::min(width, height);
    const double size = logo.size > 0.03 ? std::min(logo.size, 0.3) : 0.03;
    const double side = m * size;
    const double s = picture.height() > 0 ? side / picture.height() : 0;
    const double margin = m * 0.04;
    const double w = s * picture.width();
    double x = margin;
    switch (logo.horizontal) {
    case TextHorizontal::leading:
        x = margin;
        break;
    case TextHorizontal::center:
        x = (width - w) * 0.5;
        break;
    case TextHorizontal::trailing:
        x = width - margin - w;
        break;
    }
    double y = margin;
    switch (logo.vertical) {
    case TextVertical::top:
        y = height - margin - side;
        break;
    case TextVertical::middle:
        y = (height - side) * 0.5;
        break;
    case TextVertical::bottom:
        y = margin;
        break;
    }
    return {x, y, w, side};
}

int badgeHeight(double width, double height) {
    return static_cast<int>(std::lround(std::min(width, height) * 0.05));
}

QRectF badgeRect(QSizeF badge, double width, double height, const std::optional<QRectF>& drawnCamera) {
    const double margin = std::min(width, height) * 0.04;
    QRectF rect(width - margin - badge.width(), height - margin - badge.height(), badge.width(),
                badge.height());
    if (drawnCamera) {
        const double grow = margin * 0.5;
        if (drawnCamera->adjusted(-grow, -grow, grow, grow).intersects(rect)) rect.moveLeft(margin);
    }
    return rect;
}

} // namespace nembor::FrameStages
