/*
 * Makes link tokens from kernel randomness and compares an offered one with the expected one
 * without stopping at the first difference.
 */
#include "companion/core/token.h"

#include <string.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace ravelnook::companion {

std::optional<std::string> makeToken() {
  unsigned char bytes[kTokenBytes];
  std::size_t filled = 0;
  // getrandom may be interrupted or return fewer bytes than asked, so the loop goes on from
  // `filled`.
  while (filled < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string token;
  std::uint32_t bits = 0;
  int count = 0;
  // Six bits make one character: 32 bytes are 256 bits, giving 42 characters and 4 bits left over.
  // Bits already used fall off the top of `bits` harmlessly.
  for (unsigned char byte : bytes) {
    bits = bits << 8 | byte;
    count += 8;
    while (count >= 6) {
      count -= 6;
      token.push_back(kAlphabet[(bits >> count) & 0x3f]);
    }
  }
  // The last 4 bits are shifted up by 2, which makes character 43.
  if (count > 0) token.push_back(kAlphabet[(bits << (6 - count)) & 0x3f]);
  // Unlike a plain memset, this clearing is not optimised away.
  explicit_bzero(bytes, sizeof bytes);
  return token;
}

bool tokensMatch(std::string_view expected, std::string_view offered) {
  if (expected.empty()) return false;
  // Every byte of `expected` is compared whatever the offered length, so
  // the time taken tells nothing about how much of a guess was right.
  unsigned char difference = expected.size() == offered.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const unsigned char other = i < offered.size() ? static_cast<unsigned char>(offered[i]) : 0;
    difference |= static_cast<unsigned char>(expected[i]) ^ other;
  }
  volatile unsigned char result = difference;
  return result == 0;
}

}  // namespace ravelnook::companion
