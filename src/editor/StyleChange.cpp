#include "editor/StyleChange.h"

#include <tuple>

namespace nembor {

namespace {

// One group: how to tell whether it moved and how to carry its fields from one style to another.
struct FieldGroup {
    StyleField field;
    bool (*differs)(const ProjectStyle&, const ProjectStyle&);
    void (*carry)(const ProjectStyle& from, ProjectStyle& to);
};

#define NEMBOR_GROUP(flag, ...)                                                                              \
    FieldGroup {                                                                                             \
        StyleField::flag,                                                                                    \
            [](const ProjectStyle& a, const ProjectStyle& b) {                                               \
                const auto fields = [](const ProjectStyle& s) { return std::tie(__VA_ARGS__); };             \
                return fields(a) != fields(b);                                                               \
            },                                                                                               \
            [](const ProjectStyle& from, ProjectStyle& to) {                                                 \
                const auto fields = [](auto& s) { return std::tie(__VA_ARGS__); };                           \
                fields(to) = fields(from);                                                                   \
            }                                                                                                \
    }

const FieldGroup groups[] = {
    NEMBOR_GROUP(edits, s.edits, s.transition, s.showSpeed),
    NEMBOR_GROUP(zooms, s.zooms, s.autoZoom, s.zoomDepth, s.zoomSpeed),
    NEMBOR_GROUP(blurs, s.blurs),
    NEMBOR_GROUP(texts, s.texts),
    NEMBOR_GROUP(callouts, s.callouts),
    NEMBOR_GROUP(captions, s.captions, s.showCaptions, s.captionSize, s.captionStyle),
    NEMBOR_GROUP(chapters, s.chapters),
    NEMBOR_GROUP(cameraMoments, s.cameraMoments),
    NEMBOR_GROUP(frame, s.frameKeyframes, s.frameFollows),
    NEMBOR_GROUP(output, s.destination, s.output, s.codec, s.frameRate, s.versions, s.versionOverride),
    NEMBOR_GROUP(cards, s.intro, s.outro),
};

#undef NEMBOR_GROUP

} // namespace

StyleFields changedStyleFields(const ProjectStyle& before, const ProjectStyle& after) {
    if (before == after) return {};
    StyleFields fields;
    // The rest of the style is compared with every grouped field made equal.
    ProjectStyle rest = after;
    for (const FieldGroup& group : groups) {
        if (group.differs(before, after)) fields |= group.field;
        group.carry(before, rest);
    }
    if (!(rest == before)) fields |= StyleField::look;
    return fields;
}

} // namespace nembor
