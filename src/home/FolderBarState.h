#pragma once

// What the folder bar of the home window shows for the storage locations and the library: the
// folder text and button, the spinner, the hint about earlier projects and the problem line.
//
// Pure functions; any thread may call them.

#include <QString>

#include <optional>

namespace nembor {

struct FolderBarInput {
    bool usesDefaultProjectsFolder = true;
    QString projectsFolderDisplayPath; // "~/Videos/Projects"
    bool loading = false;
    bool showsEarlierProjectsHint = false;
    std::optional<QString> problem;
};

struct FolderBarState {
    QString folderText;
    QString changeButtonTitle; // "Choose Folder…" or "Change…"
    bool showsSpinner = false;
    bool showsHint = false;
    std::optional<QString> problem;

    bool operator==(const FolderBarState&) const = default;
};

FolderBarState folderBarState(const FolderBarInput& input);

} // namespace nembor
