/*
 * Takes a sender URL apart into a SenderAddress, and looks up a sender's URL by its name in a
 * list. ParseSenderUrl cuts the text into scheme, host with port, path and query, and hands each
 * piece to a reader that fills in its part of one address. The readers return an error text, empty
 * on success, and the first error ends the parse. The scheme must be read first, because it sets
 * the default port and decides how path and query are understood.
 */
#include "senders/sender_address.h"

#include <charconv>

#include "telegram/text_format.h"

namespace lumitel::senders {

namespace {

// The whole text must be digits of the base: "80a" stops at the 'a' and fails, as do an empty
// text, a sign, a space or an overflow. The value may have been changed even when the result is
// false, so callers use it only on true.
bool ReadNumber(std::string_view text, int base, unsigned long maximum, unsigned long& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && value <= maximum;
}

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

}  // namespace

// Tells a URL from a plain name by the separator alone; whether the scheme is known is left to
// ParseSenderUrl.
bool IsSenderUrl(std::string_view text) { return text.find("://") != std::string_view::npos; }

namespace {

// Each part of a URL read into the address; the text says what is wrong
// with it, empty when nothing is. `quoted` is the whole URL as messages show it.

std::string ReadScheme(std::string_view scheme, const std::string& quoted, SenderAddress& address) {
    if (EqualsNoCase(scheme, "itach")) {
        address.kind = SenderKind::Itach;
        address.port = ItachPort;
    } else if (EqualsNoCase(scheme, "broadlink")) {
        address.kind = SenderKind::Broadlink;
        address.port = BroadlinkPort;
    } else {
        return "unknown scheme '" + std::string(scheme) + "' in " + quoted +
               "; expected itach:// or broadlink://";
    }
    return {};
}

std::string ReadHostAndPort(std::string_view rest, const std::string& quoted,
                            SenderAddress& address) {
    std::string_view host = rest;
    // The last colon splits off the port, so "a:b:80" leaves the host "a:b", which the character
    // check below refuses. Without a colon the scheme's default port stays; "box:" is an error
    // because the port is empty.
    if (std::size_t at = rest.rfind(':'); at != std::string_view::npos) {
        host = rest.substr(0, at);
        unsigned long port = 0;
        if (!ReadNumber(rest.substr(at + 1), 10, 65535, port) || port == 0) {
            return "port '" + std::string(rest.substr(at + 1)) + "' in " + quoted +
                   "; expected 1 to 65535";
        }
        address.port = static_cast<std::uint16_t>(port);
    }
    if (host.empty()) return quoted + " names no host";
    for (char c : host) {
        if (!IsHostCharacter(c)) {
            return "host '" + std::string(host) + "' in " + quoted +
                   "; expected a name or an IPv4 address";
        }
    }
    address.host = std::string(host);
    return {};
}

// iTach: an optional /MODULE:CONNECTOR, no query.
std::string ReadItachPlace(std::string_view path, std::string_view query, const std::string& quoted,
                           SenderAddress& address) {
    if (!query.empty()) return "an iTach URL takes no '?" + std::string(query) + "'";
    if (path.empty()) return {};
    const std::size_t colon = path.find(':');
    unsigned long module = 0;
    unsigned long connector = 0;
    // For "1:3" the module is 1 and the connector 3. The split is at the first colon, so "1:2:3"
    // fails on "2:3". Each number may be 0 to 255; whether the box has such a connector is not
    // checked here.
    if (colon == std::string_view::npos || !ReadNumber(path.substr(0, colon), 10, 255, module) ||
        !ReadNumber(path.substr(colon + 1), 10, 255, connector)) {
        return "'/" + std::string(path) + "' in " + quoted +
               "; expected /MODULE:CONNECTOR, e.g. /1:3";
    }
    address.module = static_cast<int>(module);
    address.connector = static_cast<int>(connector);
    return {};
}

// Broadlink: an optional ?type=, the device type, no path.
std::string ReadBroadlinkType(std::string_view path, std::string_view query,
                              const std::string& quoted, SenderAddress& address) {
    if (!path.empty()) return "a Broadlink URL takes no path ('/" + std::string(path) + "')";
    if (query.empty()) return {};
    unsigned long type = 0;
    // Without a '=' find gives npos, and adding 1 wraps to 0, so the value is the whole query; the
    // "type=" check below then refuses it.
    std::string_view value = query.substr(query.find('=') + 1);
    // The conversion does not accept a 0x prefix itself, so it is cut off here and selects the
    // base: "type=0x10" gives 16, "type=10" gives 10.
    const bool hex = value.starts_with("0x") || value.starts_with("0X");
    if (!query.starts_with("type=") ||
        !ReadNumber(hex ? value.substr(2) : value, hex ? 16 : 10, 0xFFFF, type)) {
        return "'?" + std::string(query) + "' in " + quoted +
               "; expected ?type=0xNNNN, the device type";
    }
    address.deviceType = static_cast<std::uint16_t>(type);
    return {};
}

}  // namespace

SenderAddressParse ParseSenderUrl(std::string_view text) {
    SenderAddressParse result;
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos) {
        result.error = quoted + " is no URL; expected itach://HOST or broadlink://HOST";
        return result;
    }
    SenderAddress address;
    address.url = std::string(text);
    result.error = ReadScheme(text.substr(0, schemeEnd), quoted, address);
    if (!result.error.empty()) return result;
    std::string_view rest = text.substr(schemeEnd + 3);
    // Tested before the port is split off, as the colons inside an IPv6 address would otherwise
    // lead to a misleading message about the port or host.
    if (rest.starts_with("[")) {
        result.error =
            quoted + ": IPv6 addresses are not supported; give an IPv4 address or a name";
        return result;
    }
    std::string_view query;
    // The query is cut off before the path, so a slash after the '?' belongs to the query. A bare
    // '?' or a trailing '/' leaves an empty part, which counts as absent.
    if (std::size_t at = rest.find('?'); at != std::string_view::npos) {
        query = rest.substr(at + 1);
        rest = rest.substr(0, at);
    }
    std::string_view path;
    if (std::size_t at = rest.find('/'); at != std::string_view::npos) {
        path = rest.substr(at + 1);
        rest = rest.substr(0, at);
    }
    result.error = ReadHostAndPort(rest, quoted, address);
    if (!result.error.empty()) return result;
    result.error = address.kind == SenderKind::Itach
                       ? ReadItachPlace(path, query, quoted, address)
                       : ReadBroadlinkType(path, query, quoted, address);
    if (!result.error.empty()) return result;
    // Filled in only when each part was accepted; on an error the result carries the message and
    // no half-read address.
    result.address = std::move(address);
    return result;
}

std::optional<std::string> SenderUrlOfName(const SenderList& senders, std::string_view name) {
    // Names are compared without regard to case, and the first match in list order wins.
    for (const auto& [key, url] : senders) {
        if (EqualsNoCase(key, name)) return url;
    }
    return std::nullopt;
}

}  // namespace lumitel::senders
