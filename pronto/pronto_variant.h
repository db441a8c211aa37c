#pragma once

namespace lumitel {

// Which burst table a code is written with; the dialog stores it as an int.
enum class ProntoVariant : int { Standard = 0, Ng = 1 };

}  // namespace lumitel
