// The link token: a secret shared by the companion and the extension
// through the preference domain, so that only links the menu built are
// acted on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ravelnook::companion {

// Random bytes in a new token: 256 bits, well above the 128 a guess must
// beat.
inline constexpr std::size_t kTokenBytes = 32;

// A new token: kTokenBytes from getrandom, in unpadded base64url (43
// characters of A–Z a–z 0–9 - _), so it needs no escaping in a link. None
// when the kernel gives no random bytes.
std::optional<std::string> makeToken();

// Whether `offered` equals `expected`, in time that depends only on the
// length of `expected`. An empty `expected` matches nothing: without a
// token no link is trusted.
bool tokensMatch(std::string_view expected, std::string_view offered);

}  // namespace ravelnook::companion
