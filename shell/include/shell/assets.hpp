#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell {

// One file of the embedded front-end, stored as a Brotli stream.
struct EmbeddedFile {
  std::string_view path;  // inside the front-end folder, with one leading "/"
  std::span<const std::uint8_t> brotli;
  std::size_t size = 0;  // of the plain bytes
};

// The table of embedded files, sorted by path, with the content-security hashes of its scripts.
struct Assets {
  std::span<const EmbeddedFile> files;
  std::span<const std::string_view> script_hashes;  // "'sha256-<base64>'", in path order

  const EmbeddedFile* find(std::string_view path) const;
};

struct AssetResponse {
  std::vector<std::uint8_t> body;
  std::string content_type;
};

// Answers a request path the way the embedded-file scheme does: one trailing "/" dropped,
// percent-escapes decoded, then the path itself, with ".html", with "/index.html", and at last
// "index.html". Fails when nothing matches or a stored stream is damaged.
result<AssetResponse> serve_asset(const Assets& assets, std::string_view request_path);

// The content type of a file by its extension; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);

// Percent-escapes decoded; byte sequences that are not UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view text);

// Plain bytes of one embedded file; a fresh buffer on every call.
result<std::vector<std::uint8_t>> decompress(const EmbeddedFile& file);

}  // namespace shell
