#include "platform/input/TopLevelWindows.h"

#include "platform/input/x11/XConnection.h"

#include <array>
#include <cstring>
#include <optional>

namespace nembor {

namespace {

template <class T> using Reply = x11::Reply<T>;

enum AtomIndex { supportingCheck, clientListStacking, clientList, atomCount };

std::array<xcb_atom_t, atomCount> internAtoms(xcb_connection_t* c) {
    const char* names[atomCount] = {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST_STACKING",
                                    "_NET_CLIENT_LIST"};
    xcb_intern_atom_cookie_t cookies[atomCount];
    for (int i = 0; i < atomCount; ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, atomCount> atoms{};
    for (int i = 0; i < atomCount; ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    }
    return atoms;
}

xcb_get_property_cookie_t askWindows(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    return xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1 << 16);
}

// The window ids of a property of type WINDOW; none when it is missing or of another type.
std::optional<std::vector<std::uint32_t>> takeWindows(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32) return std::nullopt;
    const auto* ids = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
}

// The check window names a window that exists (a property read on a window that is gone fails)
// and that names itself, so that a window of another program that took over the id of a gone
// manager's check window does not count.
bool checkHolds(xcb_connection_t* c, xcb_atom_t check,
                const std::optional<std::vector<std::uint32_t>>& named) {
    if (check == XCB_NONE || !named || named->size() != 1) return false;
    const auto itself = takeWindows(c, askWindows(c, named->front(), check));
    return itself && itself->size() == 1 && itself->front() == named->front();
}

} // namespace

bool windowManagerRuns(xcb_connection_t* c, std::uint32_t root) {
    const xcb_atom_t check = x11::atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_NONE) return false;
    return checkHolds(c, check, takeWindows(c, askWindows(c, root, check)));
}

TopLevelWindows topLevelWindows(xcb_connection_t* c, std::uint32_t root) {
    const auto atoms = internAtoms(c);
    if (atoms[supportingCheck] != XCB_NONE) {
        const auto checkCookie = askWindows(c, root, atoms[supportingCheck]);
        const auto stackingCookie = askWindows(c, root, atoms[clientListStacking]);
        const auto listCookie = askWindows(c, root, atoms[clientList]);
        const auto named = takeWindows(c, checkCookie);
        auto stacking = takeWindows(c, stackingCookie);
        auto list = takeWindows(c, listCookie);
        if (checkHolds(c, atoms[supportingCheck], named)) {
            if (stacking) return {std::move(*stacking), true};
            if (list) return {std::move(*list), true};
        }
    }
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {std::vector<std::uint32_t>(children, children + xcb_query_tree_children_length(tree.get())),
            false};
}

} // namespace nembor
