#pragma once

// Puts the views of the inspector's sections into the frame's table of sections by name. The
// frame calls it once, before it builds its first page.
//
// Threads: main thread only.

namespace nembor {

void registerInspectorSections();

} // namespace nembor
