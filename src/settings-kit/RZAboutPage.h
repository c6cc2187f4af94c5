#pragma once

// A ready-made About page: the application's icon (84 × 84 pt), name, version line and
// description; a group of links; a privacy group with a statement and an optional link; the
// caller's own widget; and small legal lines. Every text, link and action comes from the caller.
// Probe: "aboutIcon", "aboutLegal".
//
// Threads: main thread only; link actions run there.

#include "settings-kit/RZPage.h"

#include <QPixmap>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace nembor {

struct RZAboutLink {
    QUuid id = QUuid::createUuid();
    std::optional<QString> label; // present: a labelled row with the link as its control
    QString title;
    std::optional<QString> symbol; // shown at the trailing end of an unlabelled link row
    std::function<void()> action;
};

struct RZAboutContent {
    QPixmap icon;
    QString name;
    QString versionLine;
    QString description;
    QString linksTitle;
    std::vector<RZAboutLink> links;
    QString privacyTitle;
    QString privacyHeadline;
    QString privacyText;
    std::optional<RZAboutLink> privacyLink;
    QStringList legal; // distinct lines, in order
};

class RZGroup;

class RZAboutPage : public RZPage {
    Q_OBJECT
public:
    // The page takes ownership of the extra widget (null: none).
    RZAboutPage(const RZAboutContent& content, QWidget* extra, QWidget* parent = nullptr);

    RZGroup* linksGroup() const { return links_; }
    RZGroup* privacyGroup() const { return privacy_; }
    QWidget* legal() const { return legal_; }

private:
    RZGroup* links_;
    RZGroup* privacy_;
    QWidget* legal_ = nullptr;
};

} // namespace nembor
