// The rule for web addresses of the maker's services that the program fetches from or hands to the
// desktop: encrypted, or on this machine.
#pragma once

class QUrl;

namespace cad::ui {

/// True for a valid address with a host and no user information whose scheme is https, or http
/// to this machine ("localhost", "127.0.0.1" or "::1").
bool isSecureServiceUrl(const QUrl& url);

}  // namespace cad::ui
