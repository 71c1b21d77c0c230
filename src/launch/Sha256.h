#pragma once

#include <string>
#include <string_view>

// The SHA-256 of `data` in lower-case hex (64 digits): the launch front
// names the socket with it, without a crypto library.
std::string sha256Hex(std::string_view data);
