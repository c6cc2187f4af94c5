#include "platform/capture/DesktopComposer.h"

#include "platform/capture/OwnOverlays.h"
#include "platform/core/MonotonicClock.h"

#include <xcb/composite.h>

#include <QPainter>

#include <cstring>
#include <unordered_set>
#include <unistd.h>

namespace nembor {

namespace {

// How deep inside a top-level window its client may sit (a window manager's frame, then maybe a
// container of its own), and how many windows are looked at in all.
constexpr int clientDepth = 3;
constexpr std::size_t clientSearchLimit = 64;

std::vector<xcb_window_t> children(xcb_connection_t* c, xcb_window_t window) {
    xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(tree.get()));
}

} // namespace

// A window was made with, or moved to, the frame the event gives (create and configure events
// give it alike).
template <class Event> void DesktopComposer::moved(const Event* event) {
    moves_.emplace_back(event->window, QRect(event->x, event->y, event->width + 2 * event->border_width,
                                             event->height + 2 * event->border_width));
    treeChanged_ = true;
}

DesktopComposer::DesktopComposer(xcb_connection_t* connection, xcb_window_t root, QRect area,
                                 bool compositingManager)
    : c_(connection), root_(root), area_(area), compositing_(compositingManager) {
    pidAtom_ = xcb::atom(c_, "_NET_WM_PID");
    wallpaperAtoms_[0] = xcb::atom(c_, "_XROOTPMAP_ID");
    wallpaperAtoms_[1] = xcb::atom(c_, "ESETROOT_PMAP_ID");
    damageEvent_ = xcb_get_extension_data(c_, &xcb_damage_id)->first_event;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
}

DesktopComposer::~DesktopComposer() {
    for (TopLevel& window : stack_) {
        release(window);
        if (window.damage) xcb_damage_destroy(c_, window.damage);
    }
    redirect(false);
    const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &none);
    xcb::detachSegment(c_, scratch_);
    xcb_flush(c_);
}

bool DesktopComposer::handle(const xcb_generic_event_t* event) {
    const std::uint8_t type = event->response_type & 0x7f;
    switch (type) {
    case XCB_CREATE_NOTIFY:
        moved(reinterpret_cast<const xcb_create_notify_event_t*>(event));
        return true;
    case XCB_CONFIGURE_NOTIFY:
        moved(reinterpret_cast<const xcb_configure_notify_event_t*>(event));
        return true;
    case XCB_MAP_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
        treeChanged_ = true;
        return true;
    case XCB_UNMAP_NOTIFY:
        ownership_.erase(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
        treeChanged_ = true;
        return true;
    case XCB_DESTROY_NOTIFY:
        ownership_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        treeChanged_ = true;
        return true;
    case XCB_REPARENT_NOTIFY: {
        // A client moving into a frame (or out of it) changes whose the frame is.
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        ownership_.erase(reparent->window);
        ownership_.erase(reparent->parent);
        treeChanged_ = true;
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        const xcb_atom_t name = reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom;
        if (name != wallpaperAtoms_[0] && name != wallpaperAtoms_[1]) return false;
        wallpaperChanged_ = true;
        return true;
    }
    default:
        break;
    }
    if (type != damageEvent_ + XCB_DAMAGE_NOTIFY) return false;
    const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
    for (TopLevel& window : stack_)
        if (window.damage == notify->damage) {
            window.stale = true;
            return true;
        }
    return false;
}

bool DesktopComposer::saysOurProcess(xcb_window_t window) {
    const std::vector<std::uint32_t> pid = xcb::cardinals(c_, window, pidAtom_, XCB_ATOM_CARDINAL);
    return !pid.empty() && pid.front() == std::uint32_t(getpid());
}

bool DesktopComposer::isOwn(xcb_window_t window) {
    if (const auto known = ownership_.find(window); known != ownership_.end()) return known->second;
    bool own = false;
    std::vector<xcb_window_t> level{window};
    std::size_t looked = 0;
    for (int depth = 0; depth <= clientDepth && !own && !level.empty() && looked < clientSearchLimit;
         ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t w : level) {
            if (++looked > clientSearchLimit || (own = saysOurProcess(w))) break;
            if (depth < clientDepth) {
                const std::vector<xcb_window_t> inside = children(c_, w);
                next.insert(next.end(), inside.begin(), inside.end());
            }
        }
        level = std::move(next);
    }
    ownership_[window] = own;
    return own;
}

void DesktopComposer::release(TopLevel& window) {
    if (window.pixmap) xcb_free_pixmap(c_, window.pixmap);
    window.pixmap = 0;
    window.stale = true;
}

QRegion DesktopComposer::refresh() {
    treeChanged_ = false;
    const std::vector<xcb_window_t> ids = children(c_, root_);
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    for (xcb_window_t id : ids) {
        attributeCookies.push_back(xcb_get_window_attributes(c_, id));
        geometryCookies.push_back(xcb_get_geometry(c_, id));
    }
    std::unordered_map<xcb_window_t, TopLevel> known;
    std::unordered_map<xcb_window_t, QRect> before; // every window's frame at the last refresh
    std::unordered_set<xcb_window_t> ours;          // ours then or now
    for (TopLevel& window : stack_) {
        before.emplace(window.id, window.frame);
        if (window.own) ours.insert(window.id);
        known.emplace(window.id, std::move(window));
    }
    stack_.clear();
    ownFrames_.clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c_, attributeCookies[i], nullptr));
        xcb::Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c_, geometryCookies[i], nullptr));
        if (!attributes || !geometry || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;
        TopLevel window;
        if (auto found = known.find(ids[i]); found != known.end()) {
            window = std::move(found->second);
            known.erase(found);
        }
        window.id = ids[i];
        const QRect frame(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                          geometry->height + 2 * geometry->border_width);
        const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // A window mapped again or resized has new storage: its pixmap is named afresh.
        if (!viewable || !window.viewable || frame.size() != window.frame.size()) release(window);
        window.frame = frame;
        window.depth = geometry->depth;
        window.viewable = viewable;
        window.own = viewable && isOwn(window.id);
        if (window.own) ours.insert(window.id);
        if (window.own && frame.intersects(area_)) ownFrames_.push_back(frame);
        stack_.push_back(std::move(window));
    }
    for (auto& [id, gone] : known) {
        release(gone);
        if (gone.damage) xcb_damage_destroy(c_, gone.damage);
        ownership_.erase(id);
    }
    // A window of ours that moved, came or went since the last refresh may stand in the picture
    // at any frame it had meanwhile.
    QRegion earlier;
    for (xcb_window_t id : ours)
        if (const auto frame = before.find(id); frame != before.end()) earlier += frame->second;
    for (const auto& [id, frame] : moves_)
        if (ours.contains(id)) earlier += frame;
    moves_.clear();
    return earlier;
}

bool DesktopComposer::leavesOutOwnWindows() {
    const QRegion earlier = treeChanged_ ? refresh() : QRegion();
    covered_ = earlier;
    for (const QRect& frame : ownFrames_)
        covered_ += frame;
    if (compositing_) {
        const double now = monotonicSeconds();
        std::erase_if(left_, [now](const Left& left) { return left.until < now; });
        for (const QRect& frame : earlier)
            left_.push_back(Left{frame, now + OwnOverlays::settleSeconds});
        for (const Left& left : left_)
            covered_ += left.frame;
    }
    covered_ &= area_;
    // Once on, the redirection stays until the composer goes: each change redirects every window
    // anew, which the server does by unmapping and mapping it again (a flicker on screen).
    if (!covered_.isEmpty()) redirect(true);
    return !covered_.isEmpty();
}

void DesktopComposer::redirect(bool on) {
    if (on == redirected_) return;
    // Automatic redirection: the server still draws the screen; each window also keeps its
    // contents in a pixmap of its own, covered parts included.
    if (on)
        xcb_composite_redirect_subwindows(c_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    else
        xcb_composite_unredirect_subwindows(c_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    for (TopLevel& window : stack_)
        release(window);
    redirected_ = on;
}

bool DesktopComposer::read(TopLevel& window, const QRect& part) {
    if (!window.pixmap) {
        const xcb_pixmap_t named = xcb_generate_id(c_);
        // Fails for a window that is not redirected (the compositing manager's overlay window).
        xcb::Reply<xcb_generic_error_t> error(
            xcb_request_check(c_, xcb_composite_name_window_pixmap_checked(c_, window.id, named)));
        if (error) return false;
        window.pixmap = named;
        window.stale = true;
    }
    if (!window.damage) {
        window.damage = xcb_generate_id(c_);
        xcb_damage_create(c_, window.damage, window.id, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        window.stale = true;
    }
    if (!window.stale && window.pieceRect == part) return true;
    // Subtract first: a change made while the piece is read is seen at the next picture.
    xcb_damage_subtract(c_, window.damage, XCB_NONE, XCB_NONE);
    const QImage::Format format =
        window.depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (!readPixmap(window.pixmap, part, window.piece, format)) {
        release(window);
        return false;
    }
    window.pieceRect = part;
    window.stale = false;
    return true;
}

bool DesktopComposer::readPixmap(xcb_pixmap_t pixmap, const QRect& part, QImage& into,
                                 QImage::Format format) {
    const std::size_t bytes = std::size_t(part.width()) * std::size_t(part.height()) * 4;
    if (scratch_.size < bytes) {
        xcb::detachSegment(c_, scratch_);
        auto made = xcb::attachSegment(c_, bytes);
        if (!made) return false;
        scratch_ = *made;
    }
    if (!xcb::readImage(c_, pixmap, part, scratch_)) return false;
    if (into.size() != part.size() || into.format() != format) into = QImage(part.size(), format);
    std::memcpy(into.bits(), scratch_.address, bytes);
    return true;
}

void DesktopComposer::paintBackground(QImage& canvas, const QRegion& covered) {
    if (wallpaperChanged_) {
        wallpaperChanged_ = false;
        wallpaper_ = 0;
        wallpaperPiece_ = QImage();
        for (xcb_atom_t name : wallpaperAtoms_)
            if (const auto ids = xcb::cardinals(c_, root_, name, XCB_ATOM_PIXMAP);
                !ids.empty() && ids.front()) {
                wallpaper_ = ids.front();
                break;
            }
    }
    const QRect needed = covered.boundingRect();
    if (wallpaper_ && (wallpaperPiece_.isNull() || wallpaperRect_ != needed)) {
        // A pixmap that is gone, or smaller than the screen, leaves the server's black.
        if (readPixmap(wallpaper_, needed, wallpaperPiece_, QImage::Format_RGB32))
            wallpaperRect_ = needed;
        else
            wallpaper_ = 0;
    }
    if (wallpaper_) {
        paint(canvas, wallpaperPiece_, wallpaperRect_.topLeft(), covered, false);
        return;
    }
    if (const std::optional<QRgb> seen = desktopBesideOwnWindows(canvas)) desktopColour_ = *seen;
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& part : covered)
        painter.fillRect(part.translated(-area_.topLeft()), QColor::fromRgb(desktopColour_));
}

std::optional<QRgb> DesktopComposer::desktopBesideOwnWindows(const QImage& canvas) const {
    QRegion beside;
    for (const QRect& part : covered_)
        beside += part.adjusted(-1, -1, 1, 1);
    beside &= QRect(area_.topLeft(), canvas.size());
    beside -= covered_;
    for (const TopLevel& window : stack_)
        if (window.viewable) beside -= window.frame;
    std::uint64_t red = 0, green = 0, blue = 0, count = 0;
    for (const QRect& part : beside) {
        const QRect inCanvas = part.translated(-area_.topLeft());
        for (int y = inCanvas.top(); y <= inCanvas.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            for (int x = inCanvas.left(); x <= inCanvas.right(); ++x) {
                red += qRed(row[x]);
                green += qGreen(row[x]);
                blue += qBlue(row[x]);
            }
        }
        count += std::uint64_t(inCanvas.width()) * std::uint64_t(inCanvas.height());
    }
    if (count == 0) return std::nullopt;
    const auto mean = [count](std::uint64_t sum) { return int((sum + count / 2) / count); };
    return qRgb(mean(red), mean(green), mean(blue));
}

void DesktopComposer::paint(QImage& canvas, const QImage& piece, QPoint origin, const QRegion& parts,
                            bool blend) const {
    if (blend) {
        QPainter painter(&canvas);
        painter.setClipRegion(parts.translated(-area_.topLeft()));
        painter.drawImage(origin - area_.topLeft(), piece);
        return;
    }
    for (const QRect& part : parts) {
        const QRect target = part.translated(-area_.topLeft()).intersected(canvas.rect());
        if (target.isEmpty()) continue;
        const QPoint from = target.topLeft() + area_.topLeft() - origin;
        for (int y = 0; y < target.height(); ++y)
            std::memcpy(canvas.scanLine(target.y() + y) + target.x() * 4,
                        piece.constScanLine(from.y() + y) + from.x() * 4, std::size_t(target.width()) * 4);
    }
}

bool DesktopComposer::repair(QImage& canvas) {
    const QRegion covered = covered_ & QRect(area_.topLeft(), canvas.size());
    if (covered.isEmpty()) return true;
    paintBackground(canvas, covered);
    for (TopLevel& window : stack_) {
        // Pixmaps of other depths (rare beside a 24-bit root) are not in our 32-bit layout.
        if (!window.viewable || window.own || (window.depth != 24 && window.depth != 32)) continue;
        const QRegion parts = covered & window.frame;
        if (parts.isEmpty()) continue;
        if (!read(window, parts.boundingRect().translated(-window.frame.topLeft()))) continue;
        paint(canvas, window.piece, window.frame.topLeft() + window.pieceRect.topLeft(), parts,
              compositing_ && window.depth == 32);
    }
    return !xcb_connection_has_error(c_);
}

} // namespace nembor
