/*
 * Answers a request path with a file embedded in the program. serve_asset decodes the path, looks
 * up a few candidate names in turn, decompresses the first one found and takes the content type
 * from its name. A path that matches nothing gets /index.html, so an error means that this file is
 * absent too or that the file found is damaged.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace shell {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool continuation(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}

// Length of the sequence a lead byte starts and the allowed range of its second byte;
// length 0 for a byte that cannot start one.
struct Lead {
  int length;
  unsigned char low;
  unsigned char high;
};

// The narrowed second-byte ranges shut out what a plain length check would accept: overlong forms
// after E0 and F0, surrogates after ED, and code points above U+10FFFF after F4. C0, C1 and F5
// upwards start nothing.
Lead lead_of(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF)
    return {2, 0x80, 0xBF};
  if (b == 0xE0)
    return {3, 0xA0, 0xBF};
  // Must stay ahead of the E1 to EF test, which includes ED and would let surrogates through.
  if (b == 0xED)
    return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF)
    return {3, 0x80, 0xBF};
  if (b == 0xF0)
    return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3)
    return {4, 0x80, 0xBF};
  if (b == 0xF4)
    return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Each maximal ill-formed subsequence becomes one U+FFFD, as the Unicode standard recommends.
std::string utf8_lossy(std::string_view bytes) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(bytes[i++]);
      continue;
    }
    Lead lead = lead_of(b);
    if (lead.length == 0) {
      out.append(replacement);
      ++i;
      continue;
    }
    // Counts the bytes accepted so far, the lead included. For E2 82 41 it stops at 2: those two
    // bytes become one U+FFFD, and 41 is then read afresh as the letter A.
    int valid = 1;
    while (valid < lead.length && i + valid < bytes.size()) {
      auto c = static_cast<unsigned char>(bytes[i + valid]);
      bool ok = valid == 1 ? (c >= lead.low && c <= lead.high) : continuation(c);
      if (!ok)
        break;
      ++valid;
    }
    if (valid == lead.length) {
      out.append(bytes.substr(i, static_cast<std::size_t>(valid)));
    } else {
      out.append(replacement);
    }
    // The byte that broke the sequence is not skipped, and since valid is at least 1 the loop
    // still moves on.
    i += static_cast<std::size_t>(valid);
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const EmbeddedFile* Assets::find(std::string_view path) const {
  // The binary search relies on files being sorted by path in byte order; an entry out of place
  // could be missed.
  auto it =
      std::lower_bound(files.begin(), files.end(), path,
                       [](const EmbeddedFile& file, std::string_view p) { return file.path < p; });
  if (it == files.end() || it->path != path)
    return nullptr;
  return &*it;
}

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A percent sign without two hex digits after it stays as it is, as in "%4" or "%zz".
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  // The UTF-8 check waits until the whole text is decoded, because one character can span several
  // escapes: "%C3%A9" is a single letter.
  return utf8_lossy(bytes);
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> types{{
      {"html", "text/html"},      {"htm", "text/html"},         {"js", "text/javascript"},
      {"mjs", "text/javascript"}, {"css", "text/css"},          {"svg", "image/svg+xml"},
      {"mp3", "audio/mpeg"},      {"json", "application/json"}, {"map", "application/json"},
      {"png", "image/png"},       {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},       {"webp", "image/webp"},       {"ico", "image/vnd.microsoft.icon"},
      {"woff", "font/woff"},      {"woff2", "font/woff2"},      {"ttf", "font/ttf"},
      {"txt", "text/plain"},      {"wasm", "application/wasm"}, {"wav", "audio/wav"},
      {"ogg", "audio/ogg"},
  }};
  // Without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole path. Cutting
  // to the last segment keeps a dot in a folder's name from passing for an extension.
  std::string_view name = path.substr(path.rfind('/') + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string extension = lower(name.substr(dot + 1));
    for (const auto& [ext, type] : types) {
      if (ext == extension)
        return type;
    }
  }
  return "application/octet-stream";
}

result<std::vector<std::uint8_t>> decompress(const EmbeddedFile& file) {
  std::vector<std::uint8_t> plain(file.size);
  // Goes in as the buffer's capacity and comes back as the number of bytes written. A stream
  // longer than the recorded size fails by its status, a shorter one by this count.
  std::size_t written = plain.size();
  auto status =
      BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &written, plain.data());
  if (status != BROTLI_DECODER_RESULT_SUCCESS || written != file.size) {
    return fail("the embedded file " + std::string(file.path) + " is damaged");
  }
  return plain;
}

result<AssetResponse> serve_asset(const Assets& assets, std::string_view request_path) {
  // Only one trailing slash goes: "/" becomes empty and then index.html, while "/docs/" is looked
  // up as /docs, /docs.html and /docs/index.html.
  if (!request_path.empty() && request_path.back() == '/')
    request_path.remove_suffix(1);
  std::string path = percent_decode_lossy(request_path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  // The order decides: the exact name wins over the guesses, and /index.html comes last because it
  // would otherwise hide the rest.
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                    "/index.html"};
  for (const auto& candidate : candidates) {
    if (const EmbeddedFile* file = assets.find(candidate)) {
      auto body = decompress(*file);
      // A damaged file ends the request instead of falling through to the next candidate.
      if (!body)
        return fail(std::move(body.error()));
      // The type follows the file found, not the request, so /docs answered by /docs.html is
      // text/html.
      return AssetResponse{std::move(*body), std::string(content_type_for(file->path))};
    }
  }
  return fail("no embedded file answers " + std::string(request_path));
}

}  // namespace shell
