#pragma once

// Putting a file or folder in place without ever showing it half-written and without replacing
// what stands there. Any thread may call these.

#include <QString>

#include <expected>
#include <system_error>

namespace nembor {

// Renames `from` to `to` in one step; fails (EEXIST) rather than replace anything at `to`.
std::error_code renameWithoutReplacing(const QString& from, const QString& to);

// The hidden sibling a copy is made in before it takes its final name: ".<name>.partial" in the
// destination's folder.
QString partialCopyPath(const QString& destination);

struct PlacementError {
    std::error_code error;
    bool copying = false; // the copy through the partial sibling failed, not the rename
};

// Puts `source` at `destination`, never replacing anything there. A rename when it can; when the
// two lie on different mounts (the rename fails with EXDEV, which a bind mount of one file system
// does too), a copy into the partial sibling (a stale one is removed first) that takes the final
// name once it is whole. Gives whether it copied: the source then still stands, for the caller to
// remove. On failure nothing is left at the destination nor at the partial sibling, and the source
// is as it was.
std::expected<bool, PlacementError> placeItem(const QString& source, const QString& destination);

// Why nothing can be put in `folder`, when that is the folder's own state: it is missing
// (ENOENT), or it or its file system does not let this process write in it (EROFS, EACCES).
// Nothing (an empty code) when the folder takes new entries.
std::error_code folderRefusesEntries(const QString& folder);

} // namespace nembor
