#pragma once

// Where a code goes: an iTach API box or a Broadlink RM device, named by a
// URL or by a name from the settings file's [Senders] section.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumitel::senders {

enum class SenderKind { Itach, Broadlink };

inline constexpr std::uint16_t ItachPort = 4998;
inline constexpr std::uint16_t BroadlinkPort = 80;

struct SenderAddress {
    SenderKind kind = SenderKind::Itach;
    std::string host;
    std::uint16_t port = ItachPort;
    // iTach: the module and connector ("1:3"), 1:1 by default.
    int module = 1;
    int connector = 1;
    // Broadlink: the device type the user names (?type=0x51da), which
    // chooses the framing instead of the type the device answers with.
    std::optional<std::uint16_t> deviceType;
    std::string url;  // as given, for messages
};

struct SenderAddressParse {
    std::optional<SenderAddress> address;
    std::string error;  // one line, naming what is wrong
};

// itach://HOST[:PORT][/MODULE:CONNECTOR] and broadlink://HOST[:PORT][?type=T]
// (T hexadecimal with 0x, or decimal); schemes in any letter case.
SenderAddressParse ParseSenderUrl(std::string_view text);

// Whether a --to/--from text is a URL rather than a name from [Senders].
bool IsSenderUrl(std::string_view text);

// The [Senders] entries in the file's order: name and URL.
using SenderList = std::vector<std::pair<std::string, std::string>>;

// The URL of a name (ASCII letter case aside, as the profile reads keys).
std::optional<std::string> SenderUrlOfName(const SenderList& senders, std::string_view name);

}  // namespace lumitel::senders
