#include "model/Look.h"

#include "model/StyleFieldTable.h"

#include <QCoreApplication>

namespace nembor {

namespace {

QUuid lookId(int n) {
    return QUuid::fromString(QStringLiteral("100C0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

std::vector<Look> makeBuiltIn() {
    std::vector<Look> looks;
    {
        //: A look
        looks.push_back(Look{lookId(1), QCoreApplication::translate("Look", "Nembor"), ProjectStyle{}});
    }
    {
        ProjectStyle s;
        s.gradient = 7;
        s.padding = 0.05;
        s.shadow = 0.35;
        s.zoomEffect = ZoomEffect::none;
        s.motionBlur = 0.3;
        //: A look
        looks.push_back(Look{lookId(2), QCoreApplication::translate("Look", "Clean"), s});
    }
    {
        ProjectStyle s;
        s.gradient = 2;
        s.padding = 0.08;
        s.shadow = 0.75;
        s.zoomEffect = ZoomEffect::tilt;
        s.effectStrength = 0.85;
        s.cursorHalo = true;
        s.captionStyle = CaptionStyle::highlight;
        s.transition = CutTransition::zoom;
        //: A look
        looks.push_back(Look{lookId(3), QCoreApplication::translate("Look", "Vivid"), s});
    }
    {
        ProjectStyle s;
        s.backgroundKind = BackgroundKind::color;
        s.color = RGBA::fromHex(QStringLiteral("#0F1013"));
        s.padding = 0.06;
        s.shadow = 0.85;
        s.zoomEffect = ZoomEffect::spotlight;
        s.captionStyle = CaptionStyle::bold;
        //: A look
        looks.push_back(Look{lookId(4), QCoreApplication::translate("Look", "Night"), s});
    }
    {
        ProjectStyle s;
        s.gradient = 1;
        s.zoomEffect = ZoomEffect::drift;
        s.captionStyle = CaptionStyle::highlight;
        s.transition = CutTransition::slide;
        //: A look
        looks.push_back(Look{lookId(5), QCoreApplication::translate("Look", "Ocean"), s});
    }
    {
        ProjectStyle s;
        s.gradient = 5;
        s.cursorSize = 2.0;
        s.cursorHalo = true;
        s.zoomDepth = 2.0;
        s.captionStyle = CaptionStyle::wordByWord;
        s.transition = CutTransition::fade;
        //: A look
        looks.push_back(Look{lookId(6), QCoreApplication::translate("Look", "Tutorial"), s});
    }
    return looks;
}

} // namespace

const std::vector<Look>& Look::builtIn() {
    static const std::vector<Look> looks = makeBuiltIn();
    return looks;
}

ProjectStyle Look::apply(const ProjectStyle& p, const ProjectStyle& l) {
    ProjectStyle r = p;

    if (l.backgroundKind != BackgroundKind::wallpaper) {
        r.backgroundKind = l.backgroundKind;
        r.gradient = l.gradient;
        r.color = l.color;
    } else if (p.wallpaper) {
        r.backgroundKind = BackgroundKind::wallpaper;
        r.gradient = l.gradient;
        r.color = l.color;
        r.wallpaperBlur = l.wallpaperBlur;
    }

    forEachStyleField([&](const auto& field) {
        if (field.roles.testFlag(StyleFieldRole::look)) r.*field.member = l.*field.member;
    });

    // A look places a logo the project has; it never brings or takes one.
    if (p.logo && l.logo) {
        r.logo->horizontal = l.logo->horizontal;
        r.logo->vertical = l.logo->vertical;
        r.logo->size = l.logo->size;
        r.logo->opacity = l.logo->opacity;
        r.logo->onCards = l.logo->onCards;
    }
    return r;
}

QJsonValue toJson(const Look& look) {
    return JsonObjectWriter().set("id", look.id).set("name", look.name).set("style", look.style);
}

JsonResult<Look> fromJson(const QJsonValue& json, std::type_identity<Look>) {
    JsonObjectReader r(json);
    Look look;
    look.id = r.required<QUuid>("id");
    look.name = r.required<QString>("name");
    look.style = r.required<ProjectStyle>("style");
    return r.result(std::move(look));
}

} // namespace nembor
