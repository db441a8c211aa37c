#include "senders/sender_address.h"

#include <charconv>

#include "telegram/text_format.h"

namespace lumitel::senders {

namespace {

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

bool IsSenderUrl(std::string_view text) { return text.find("://") != std::string_view::npos; }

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
    const std::string_view scheme = text.substr(0, schemeEnd);
    if (EqualsNoCase(scheme, "itach")) {
        address.kind = SenderKind::Itach;
        address.port = ItachPort;
    } else if (EqualsNoCase(scheme, "broadlink")) {
        address.kind = SenderKind::Broadlink;
        address.port = BroadlinkPort;
    } else {
        result.error = "unknown scheme '" + std::string(scheme) + "' in " + quoted +
                       "; expected itach:// or broadlink://";
        return result;
    }
    std::string_view rest = text.substr(schemeEnd + 3);
    if (rest.starts_with("[")) {
        result.error =
            quoted + ": IPv6 addresses are not supported; give an IPv4 address or a name";
        return result;
    }
    std::string_view query;
    if (std::size_t at = rest.find('?'); at != std::string_view::npos) {
        query = rest.substr(at + 1);
        rest = rest.substr(0, at);
    }
    std::string_view path;
    if (std::size_t at = rest.find('/'); at != std::string_view::npos) {
        path = rest.substr(at + 1);
        rest = rest.substr(0, at);
    }
    std::string_view host = rest;
    if (std::size_t at = rest.rfind(':'); at != std::string_view::npos) {
        host = rest.substr(0, at);
        unsigned long port = 0;
        if (!ReadNumber(rest.substr(at + 1), 10, 65535, port) || port == 0) {
            result.error = "port '" + std::string(rest.substr(at + 1)) + "' in " + quoted +
                           "; expected 1 to 65535";
            return result;
        }
        address.port = static_cast<std::uint16_t>(port);
    }
    if (host.empty()) {
        result.error = quoted + " names no host";
        return result;
    }
    for (char c : host) {
        if (!IsHostCharacter(c)) {
            result.error = "host '" + std::string(host) + "' in " + quoted +
                           "; expected a name or an IPv4 address";
            return result;
        }
    }
    address.host = std::string(host);

    if (address.kind == SenderKind::Itach) {
        if (!query.empty()) {
            result.error = "an iTach URL takes no '?" + std::string(query) + "'";
            return result;
        }
        if (!path.empty()) {
            const std::size_t colon = path.find(':');
            unsigned long module = 0;
            unsigned long connector = 0;
            if (colon == std::string_view::npos ||
                !ReadNumber(path.substr(0, colon), 10, 255, module) ||
                !ReadNumber(path.substr(colon + 1), 10, 255, connector)) {
                result.error = "'/" + std::string(path) + "' in " + quoted +
                               "; expected /MODULE:CONNECTOR, e.g. /1:3";
                return result;
            }
            address.module = static_cast<int>(module);
            address.connector = static_cast<int>(connector);
        }
    } else {
        if (!path.empty()) {
            result.error = "a Broadlink URL takes no path ('/" + std::string(path) + "')";
            return result;
        }
        if (!query.empty()) {
            unsigned long type = 0;
            std::string_view value = query.substr(query.find('=') + 1);
            const bool hex = value.starts_with("0x") || value.starts_with("0X");
            if (!query.starts_with("type=") ||
                !ReadNumber(hex ? value.substr(2) : value, hex ? 16 : 10, 0xFFFF, type)) {
                result.error = "'?" + std::string(query) + "' in " + quoted +
                               "; expected ?type=0xNNNN, the device type";
                return result;
            }
            address.deviceType = static_cast<std::uint16_t>(type);
        }
    }
    result.address = std::move(address);
    return result;
}

std::optional<std::string> SenderUrlOfName(const SenderList& senders, std::string_view name) {
    for (const auto& [key, url] : senders) {
        if (EqualsNoCase(key, name)) return url;
    }
    return std::nullopt;
}

}  // namespace lumitel::senders
