// The embedded-file scheme's answer to a request path: percent-escapes, "..", trailing
// slashes and over-long paths. Every request is answered with one of the table's files, and a
// file's own path, however it is escaped, answers that file.

#include <brotli/encode.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "data/utf8.hpp"
#include "shell/assets.hpp"

using namespace corvane;

namespace {

// Sorted by path, as the build writes the table; each file's bytes name it.
constexpr std::array<std::string_view, 8> kPaths{
    "/assets/more-vertical.svg",
    "/assets/settings.svg",
    "/assets/sounds/new-notification.mp3",
    "/help.html",
    "/help/index.html",
    "/index.html",
    "/main-KT4PNPOX.js",
    "/styles-EKTFNCVI.css",
};

struct Table {
  std::vector<std::vector<std::uint8_t>> stored;
  std::vector<shell::EmbeddedFile> files;
  shell::Assets assets;

  Table() {
    stored.reserve(kPaths.size());
    for (auto path : kPaths) {
      const std::string plain = "file " + std::string(path);
      std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()));
      std::size_t size = out.size();
      if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                                 plain.size(), reinterpret_cast<const std::uint8_t*>(plain.data()),
                                 &size, out.data())) {
        fuzz::broken("cannot make the table");
      }
      out.resize(size);
      stored.push_back(std::move(out));
      files.push_back({path, stored.back(), plain.size()});
    }
    assets.files = files;
  }
};

const Table& table() {
  static const Table instance;
  return instance;
}

// The table's path that the answer's bytes name.
std::string_view answered(const shell::AssetResponse& response) {
  const std::string body(response.body.begin(), response.body.end());
  for (auto path : kPaths) {
    if (body == "file " + std::string(path)) {
      fuzz::require(response.content_type == shell::content_type_for(path),
                    "content type of another file", path);
      return path;
    }
  }
  fuzz::broken("answered with bytes of no file", body);
}

constexpr char kHex[] = "0123456789ABCDEF0123456789abcdef";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);

  const std::string decoded = shell::percent_decode_lossy(input);
  fuzz::require(data::is_valid_utf8(decoded), "decoded path is not UTF-8", input);
  if (input.find('%') == std::string_view::npos && data::is_valid_utf8(input))
    fuzz::require(decoded == input, "a path without escapes changed", input);

  auto response = shell::serve_asset(table().assets, input);
  fuzz::require(response.has_value(), "a request without an answer", input);
  answered(*response);

  // The first byte picks a file and the rest which of its bytes to escape, in which case,
  // and whether a slash follows: the answer is always that file.
  if (size == 0)
    return 0;
  const auto path = kPaths[bytes[0] % kPaths.size()];
  std::string request;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const std::uint8_t choice = i + 1 < size ? bytes[i + 1] : 0;
    const auto c = static_cast<unsigned char>(path[i]);
    if (choice & 1) {
      const int upper = (choice & 2) ? 16 : 0;
      request += '%';
      request += kHex[upper + (c >> 4)];
      request += kHex[upper + (c & 0xF)];
    } else {
      request += path[i];
    }
  }
  if (bytes[0] & 0x80)
    request += '/';
  auto escaped = shell::serve_asset(table().assets, request);
  fuzz::require(escaped.has_value() && answered(*escaped) == path,
                "an escaped path missed its file", request);
  return 0;
}
