#pragma once

// The update manifest that the vendor's web service publishes for each new build, decoded
// strictly: a missing required key, a wrongly typed value or a URL that does not parse fails the
// whole manifest. Keys not listed are ignored; null counts as absent for the optional ones.
// Plain values: any thread.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

namespace nembor {

struct UpdateManifest {
    QString version;
    qint64 build = 0;
    QUrl download;
    std::optional<QUrl> file;
    std::optional<QUrl> notes;
    std::optional<QString> minimumOS;
    bool critical = false;

    friend bool operator==(const UpdateManifest&, const UpdateManifest&) = default;

    // Decodes one manifest from JSON; the error names the key at fault.
    static std::expected<UpdateManifest, QString> decode(const QByteArray& json);
};

// True for an address that may be opened or fetched: an absolute https URL with a host.
bool isSecureWebAddress(const QUrl& url);

} // namespace nembor
