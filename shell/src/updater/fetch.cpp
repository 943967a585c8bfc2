#include "fetch.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace shell::updater {

namespace {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct Transfer {
  CURL* easy;
  const PieceCallback* on_piece;
  std::string body;
  long refused_status = 0;  // a status that is not 2xx: the body is not the one asked for
};

bool success_status(long status) {
  return status >= 200 && status <= 299;
}

std::size_t on_write(char* data, std::size_t, std::size_t length, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (!success_status(status)) {
    transfer.refused_status = status;
    return CURL_WRITEFUNC_ERROR;
  }
  std::string_view piece(data, length);
  transfer.body.append(piece);
  if (*transfer.on_piece) {
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    (*transfer.on_piece)(piece,
                         announced >= 0 ? std::optional<std::uint64_t>(announced) : std::nullopt);
  }
  return length;
}

}  // namespace

bool is_https(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  return url.size() > scheme.size() &&
         std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

result<std::string> fetch_https(const std::string& url, const PieceCallback& on_piece) {
  if (!is_https(url))
    return fail("refusing " + url + ": not an https address");
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy)
    return fail("cannot start a transfer for " + url);

  Transfer transfer{easy.get(), &on_piece, {}, 0};
  char error[CURL_ERROR_SIZE] = "";
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // a worker thread: no alarm signals for DNS
  // Without these, a server that stops answering would hold the check until the program ends.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);

  CURLcode code = curl_easy_perform(e);
  long status = transfer.refused_status;
  if (status == 0)
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  if (!success_status(status) && (code == CURLE_OK || transfer.refused_status != 0))
    return fail(url + " answered with the status " + std::to_string(status));
  if (code != CURLE_OK) {
    std::string reason = error[0] != '\0' ? error : curl_easy_strerror(code);
    return fail("cannot fetch " + url + ": " + reason);
  }
  return std::move(transfer.body);
}

}  // namespace shell::updater
