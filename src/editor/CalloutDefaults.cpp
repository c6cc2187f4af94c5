#include "editor/CalloutDefaults.h"

#include <QCoreApplication>

namespace nembor {

Callout calloutOfKind(Callout::Kind kind, std::int64_t nextNumber) {
    Callout c;
    c.kind = kind;
    c.a = {0.38, 0.38};
    c.b = {0.62, 0.6};
    c.color = Callout::palette()[0];
    switch (kind) {
    case Callout::Kind::box:
    case Callout::Kind::circle:
    case Callout::Kind::spotlight:
        break;
    case Callout::Kind::arrow:
        c.a = {0.36, 0.64};
        c.b = {0.5, 0.5};
        break;
    case Callout::Kind::number:
        c.a = {0.5, 0.5};
        c.text = QString::number(nextNumber);
        break;
    case Callout::Kind::note:
        c.a = {0.5, 0.5};
        c.text = QCoreApplication::translate("EditorModel", "Click here", "Text of a new note callout");
        c.color = Callout::palette()[1];
        break;
    }
    return c;
}

} // namespace nembor
