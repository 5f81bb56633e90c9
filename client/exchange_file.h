// A camera's exchange file, written and read without following a planted link and without
// blocking on a planted pipe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/requests.h"

namespace camrelay::detail {

// Replaces the file's content with the request (creating it private to the user when missing).
// False with `error` set for a missing folder, a link, anything but a plain file, a file
// without write permission, or a failed write.
bool WriteExchangeFile(const std::string& path, const Request& request, std::string* error);

// Up to `limit` bytes of the file (enough to tell a result from a request). False with `error`
// set when it cannot be read or is not a plain file.
bool ReadExchangeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace camrelay::detail
