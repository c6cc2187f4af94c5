#pragma once

// The timeline strip of a one-hour project with 2,000 caption cues, 300 zooms and 100 texts, laid
// over a package's recording, and the time of one full paint of it.

class QString;

namespace nembor::bench {

// Milliseconds of one full paint of the strip, 1200 points wide, without its cached layers: the
// median of 60 paints. `package` gives the recording and pointer log the project is made over.
double hourStripPaint(const QString& package);

} // namespace nembor::bench
