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
// without write permission, one that others may write or that belongs to another user (the
// error says whose), or a failed write.
bool WriteExchangeFile(const std::string& path, const Request& request, std::string* error);

// Up to `limit` bytes of the file (enough to tell a result from a request). False with `error`
// set when it cannot be read, is not a plain file, or others may have written it.
bool ReadExchangeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>* bytes, std::string* error);

// Whether the file is still a plain file that only this user can write (it was not replaced by
// another user's while Camrelay read it). False with `error` set otherwise.
bool CheckExchangeFile(const std::string& path, std::string* error);

}  // namespace camrelay::detail
