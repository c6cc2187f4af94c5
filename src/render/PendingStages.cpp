// Pass-through stand-ins for frame stages whose drawing is not in this library yet: no hidden
// areas and no overlay image. Each goes away when its real drawing arrives.

#include "render/FrameRenderer.h"

namespace nembor {

QImage FrameRenderer::hideAreas(std::span<const BlurRegion>, const QImage& picture, double) { return picture; }

QImage FrameRenderer::overlays(const RenderPlan&, double, double, double) { return {}; }

} // namespace nembor
