#pragma once
// Why an exchange brought no complete response.

#include <string_view>

namespace tolvani {

enum class TransferError {
    None,            // a complete response arrived
    BadUrl,          // the URL parser refuses the link: nothing was sent
    BadAddress,      // the link is not an address that can be fetched (blank, or a scheme
                     // other than http and https on the way)
    NameNotFound,    // the host name could not be looked up
    ConnectFailed,   // the connection was refused or could not be made
    ConnectionLost,  // the connection broke or closed before the response was whole
    Tls,             // the TLS handshake failed or the certificate was not trusted
    TimedOut,        // the time limit passed
    Stopped,         // the fetch was asked to stop
    TooLarge,        // the body passed kMaxBodyBytes: it is cut there
    Other,           // anything else
};

// A short machine-readable name: "none", "bad-url", "malformed", "dns", "connect", "reset",
// "tls", "timeout", "stopped", "too-large", "failed".
std::string_view transfer_error_code(TransferError error);

}  // namespace tolvani
