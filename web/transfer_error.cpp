/*
 * Maps each TransferError to a short fixed code string; the returned views point at string
 * literals, so they stay valid for the whole program.
 */
#include "web/transfer_error.h"

namespace tolvani {

std::string_view transfer_error_code(TransferError error) {
    switch (error) {
        case TransferError::None:
            return "none";
        case TransferError::BadUrl:
            return "bad-url";
        case TransferError::BadAddress:
            return "malformed";
        case TransferError::NameNotFound:
            return "dns";
        case TransferError::ConnectFailed:
            return "connect";
        case TransferError::ConnectionLost:
            return "reset";
        case TransferError::Tls:
            return "tls";
        case TransferError::TimedOut:
            return "timeout";
        case TransferError::Stopped:
            return "stopped";
        case TransferError::TooLarge:
            return "too-large";
        // Other leaves the switch, so it and any value outside the listed ones come out as
        // "failed".
        case TransferError::Other:
            break;
    }
    return "failed";
}

}  // namespace tolvani
