#include "fetch.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <memory>

namespace shell::updater {

namespace {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct Transfer {
  CURL* easy;
  std::uint64_t limit;
  const PieceCallback* on_piece;
  std::string body;
  long refused_status = 0;  // a status that is not 2xx: the body is not the one asked for
  bool too_long = false;
  // Whether the latest response's headers announced a length above the limit. libcurl refuses
  // such a response with the same code as (since 8.4) a body that grows past the limit.
  bool announced_too_long = false;
  // Thrown in a callback: carried past libcurl, which is C and cannot pass it on.
  std::exception_ptr thrown;
};

bool success_status(long status) {
  return status >= 200 && status <= 299;
}

std::size_t take_piece(Transfer& transfer, std::string_view piece) {
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (!success_status(status)) {
    transfer.refused_status = status;
    return CURL_WRITEFUNC_ERROR;
  }
  if (piece.size() > transfer.limit - transfer.body.size()) {
    transfer.too_long = true;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer.body.append(piece);
  if (*transfer.on_piece) {
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    (*transfer.on_piece)(piece,
                         announced >= 0 ? std::optional<std::uint64_t>(announced) : std::nullopt);
  }
  return piece.size();
}

bool starts_without_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

// Whether a Content-Length value is above `limit`, as libcurl reads it: blanks, then digits.
bool above(std::string_view value, std::uint64_t limit) {
  std::uint64_t length = 0;
  for (std::size_t at = value.find_first_not_of(" \t");
       at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
    auto digit = static_cast<std::uint64_t>(value[at] - '0');
    if (length > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      return true;
    length = length * 10 + digit;
    if (length > limit)
      return true;
  }
  return false;
}

// Each header line of each response, redirects' too; a status line starts a response.
std::size_t on_header(char* data, std::size_t, std::size_t length, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, length);
  constexpr std::string_view content_length = "content-length:";
  if (starts_without_case(line, "http/"))
    transfer.announced_too_long = false;
  else if (starts_without_case(line, content_length))
    transfer.announced_too_long = above(line.substr(content_length.size()), transfer.limit);
  return length;
}

std::size_t on_write(char* data, std::size_t, std::size_t length, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  try {
    return take_piece(transfer, std::string_view(data, length));
  } catch (...) {
    transfer.thrown = std::current_exception();
    return CURL_WRITEFUNC_ERROR;
  }
}

// Sets the transfer's options, each checked: a libcurl that does not know one (an older one
// than the build asked for, say) would otherwise go on without it, following redirects to
// http: among others. The name of the first option refused, with libcurl's reason; or empty.
std::string set_options(CURL* e, const std::string& url, std::uint64_t limit, char* error,
                        Transfer& transfer) {
  std::string refused;
  auto set = [&](CURLoption option, const char* name, auto value) {
    if (refused.empty()) {
      if (CURLcode code = curl_easy_setopt(e, option, value); code != CURLE_OK)
        refused = std::string(name) + ": " + curl_easy_strerror(code);
    }
  };
  set(CURLOPT_URL, "CURLOPT_URL", url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", "https");
  set(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L);
  set(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", 10L);
  set(CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER", 1L);
  set(CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST", 2L);
  // An announced length above the limit is refused before any of the body is read.
  set(CURLOPT_MAXFILESIZE_LARGE, "CURLOPT_MAXFILESIZE_LARGE", static_cast<curl_off_t>(limit));
  set(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);  // a worker thread: no alarm signals for DNS
  // Without these, a server that stops answering would hold the check until the program ends.
  set(CURLOPT_CONNECTTIMEOUT, "CURLOPT_CONNECTTIMEOUT", 30L);
  set(CURLOPT_LOW_SPEED_LIMIT, "CURLOPT_LOW_SPEED_LIMIT", 1L);
  set(CURLOPT_LOW_SPEED_TIME, "CURLOPT_LOW_SPEED_TIME", 60L);
  set(CURLOPT_ERRORBUFFER, "CURLOPT_ERRORBUFFER", error);
  set(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", &on_write);
  set(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", &transfer);
  set(CURLOPT_HEADERFUNCTION, "CURLOPT_HEADERFUNCTION", &on_header);
  set(CURLOPT_HEADERDATA, "CURLOPT_HEADERDATA", &transfer);
  return refused;
}

}  // namespace

bool is_https(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  return url.size() > scheme.size() && starts_without_case(url, scheme);
}

result<std::string> fetch_https(const std::string& url, std::uint64_t limit,
                                const PieceCallback& on_piece) {
  if (!is_https(url))
    return fail("refusing " + url + ": not an https address");
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy)
    return fail("cannot start a transfer for " + url);

  Transfer transfer{easy.get(), limit, &on_piece, {}, 0, false, false, {}};
  char error[CURL_ERROR_SIZE] = "";
  CURL* e = easy.get();
  if (auto refused = set_options(e, url, limit, error, transfer); !refused.empty())
    return fail("cannot fetch " + url + ": libcurl refused the option " + refused);

  CURLcode code = curl_easy_perform(e);
  if (transfer.thrown)
    std::rethrow_exception(transfer.thrown);
  long status = transfer.refused_status;
  if (status == 0)
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  if (!success_status(status) && (code == CURLE_OK || transfer.refused_status != 0))
    return fail(url + " answered with the status " + std::to_string(status));
  // libcurl since 8.4 stops a body that grows past the limit itself, before this callback
  // sees the piece: the code alone does not tell the two apart.
  if (code == CURLE_FILESIZE_EXCEEDED || transfer.too_long) {
    const char* what = transfer.announced_too_long ? " announces" : " sends";
    return fail(url + what + " more than the limit of " + std::to_string(limit) + " bytes");
  }
  if (code != CURLE_OK) {
    std::string reason = error[0] != '\0' ? error : curl_easy_strerror(code);
    return fail("cannot fetch " + url + ": " + reason);
  }
  return std::move(transfer.body);
}

}  // namespace shell::updater
