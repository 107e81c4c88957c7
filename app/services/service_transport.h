// The road to the maker's report service: one blocking JSON POST per call over Qt Network, run on
// the calling worker thread with its own network manager and event loop.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace cad {

/// The outcome of one post. A non-empty `error` goes with `status` 0 and a null `answer`; a
/// response of any status (400 and 500 too) is not a transport failure.
struct ServiceReply {
    int status = 0;         ///< HTTP status; 0 when no response arrived
    nlohmann::json answer;  ///< the body read as JSON; null when empty, cut or not JSON
    std::string error;      ///< the failure text (lower case, no full stop); empty on a response
};

/// The transport to the report service. Holds no mutable state: several threads may post at once.
class ServiceServer {
public:
    virtual ~ServiceServer() = default;
    /// Posts `body` as compact JSON to the base address followed by `path` (which begins with
    /// "/"); blocks until the exchange is over. Never throws for a network or HTTP problem.
    virtual ServiceReply post(const std::string& path, const nlohmann::json& body) const = 0;
};

/// Time limits of one post, milliseconds.
struct ServiceTimeouts {
    int connectMs = 10000;  ///< to reach the server and send the request (TLS handshake included)
    int idleMs = 15000;     ///< without any data moving after that
};

/// The longest answer body that is read, bytes; reading stops at the first chunk past it.
inline constexpr long long kServiceAnswerLimit = 1048576;

/// The five fixed failure sentences.
inline constexpr char kServiceAddressInvalid[] = "the server's address is invalid";
inline constexpr char kServiceTimedOut[] = "the server didn't answer in time";
inline constexpr char kServiceNameNotResolved[] =
    "the server's name couldn't be resolved (the computer may be offline)";
inline constexpr char kServiceCannotConnect[] = "couldn't connect to the server";
inline constexpr char kServiceNotVerified[] = "the server's secure connection couldn't be verified";

/// The setting that points the report service elsewhere (a local test service, for one).
inline constexpr char kReportUrlSetting[] = "reports/baseUrl";
/// The report service's address: the setting "reports/baseUrl" when it is https or http to this
/// machine, else the maker's site; every trailing "/" removed.
std::string reportServiceBaseUrl();

/// Makes the transport; opens nothing. `baseUrl` is the scheme, host and optional port (trailing
/// "/" removed); an address that is not https, or http to this machine, is refused by each post
/// with the address-invalid sentence. TLS certificates are always verified.
std::unique_ptr<ServiceServer> makeServiceServer(std::string baseUrl, std::string userAgent,
                                                 ServiceTimeouts timeouts = {});

}  // namespace cad
