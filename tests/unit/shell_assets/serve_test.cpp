/*
 * Checks how a request path is turned into an embedded file, its decompressed body and its content
 * type. Table compresses plain texts with Brotli into the kind of entries the server reads, and
 * site fills it with files whose content is their own path. The tests then call serve_asset with
 * request paths, a table lacking the fallback page, or entries spoiled by hand.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/assets.hpp"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// A table like the generated one, built from plain texts. It points into itself, so it stays
// where it was made.
class Table {
 public:
  explicit Table(Files files) {
    // Puts the entries in path order before anything is stored.
    std::sort(files.begin(), files.end());
    for (auto& [path, plain] : files) {
      // Room for the worst case. The size goes in as the buffer's capacity and comes back as the
      // compressed length, to which the buffer is then cut.
      std::vector<std::uint8_t> stored(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
      std::size_t size = stored.size();
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                            plain.size(), reinterpret_cast<const std::uint8_t*>(plain.data()),
                            &size, stored.data());
      stored.resize(size);
      paths_.push_back(path);
      stored_.push_back(std::move(stored));
      sizes_.push_back(plain.size());
    }
    // The entries point at the strings and buffers, so they are made only after the vectors have
    // stopped growing; a reallocation would leave earlier entries dangling.
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      files_.push_back({paths_[i], stored_[i], sizes_[i]});
    }
  }

  // A copy's entries would still point into the original table.
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // The entries refer to this table's storage, so the table must outlive what is returned.
  shell::Assets assets() const { return {files_, {}}; }
  // Writable so that a test can spoil an entry after it was built correctly.
  std::vector<shell::EmbeddedFile>& files() { return files_; }

 private:
  std::vector<std::string> paths_;
  std::vector<std::vector<std::uint8_t>> stored_;
  std::vector<std::size_t> sizes_;
  std::vector<shell::EmbeddedFile> files_;
};

// Each file's content is its own path, so an answer shows which file was found.
Files site() {
  Files files;
  for (const char* path :
       {"/index.html", "/main-KT4PNPOX.js", "/styles-EKTFNCVI.css", "/assets/settings.svg",
        "/assets/sounds/new-notification.mp3", "/about.html", "/docs/index.html", "/assets/a b.svg",
        "/\xC3\xBC.css", "/\xEF\xBF\xBD.css"}) {
    files.emplace_back(path, path);
  }
  return files;
}

std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(ServeAsset, AnswersByTheRequestRules) {
  Table table(site());
  struct Case {
    const char* request;
    const char* found;
    const char* type;
  };
  // Each row gives the request, the file that must answer and its type. "/main-KT4PNPOX.js//"
  // loses one slash, which leaves a path ending in "/" that names no file, so the index page
  // answers. "/assets" is only the start of other paths and has no page of its own, so it ends
  // there as well.
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/main-KT4PNPOX.js", "/main-KT4PNPOX.js", "text/javascript"},
      {"main-KT4PNPOX.js", "/main-KT4PNPOX.js", "text/javascript"},
      {"/main-KT4PNPOX.js/", "/main-KT4PNPOX.js", "text/javascript"},  // one "/" dropped
      {"/styles-EKTFNCVI.css", "/styles-EKTFNCVI.css", "text/css"},
      {"/assets/settings.svg", "/assets/settings.svg", "image/svg+xml"},
      {"/assets/sounds/new-notification.mp3", "/assets/sounds/new-notification.mp3", "audio/mpeg"},
      {"/about", "/about.html", "text/html"},      // with ".html"
      {"/docs", "/docs/index.html", "text/html"},  // with "/index.html"
      {"/docs/", "/docs/index.html", "text/html"},
      {"/%6Dain-KT4PNPOX.js", "/main-KT4PNPOX.js", "text/javascript"},
      {"/assets/a%20b.svg", "/assets/a b.svg", "image/svg+xml"},
      {"/%C3%BC.css", "/\xC3\xBC.css", "text/css"},
      {"/%FF.css", "/\xEF\xBF\xBD.css", "text/css"},        // not UTF-8: U+FFFD
      {"/missing", "/index.html", "text/html"},             // the last fallback
      {"/main-KT4PNPOX.js//", "/index.html", "text/html"},  // only one "/" is dropped
      {"//main-KT4PNPOX.js", "/index.html", "text/html"},   // only one leading "/" goes
      {"/assets", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto answer = shell::serve_asset(table.assets(), c.request);
    ASSERT_TRUE(answer) << c.request << ": " << answer.error();
    EXPECT_EQ(text(answer->body), c.found) << c.request;
    EXPECT_EQ(answer->content_type, c.type) << c.request;
  }
}

TEST(ServeAsset, FailsWhenNothingAnswers) {
  // There is no /index.html here, so the last fallback is missing too and the request has to fail.
  Table table(Files{{"/app.js", "x"}});
  auto answer = shell::serve_asset(table.assets(), "/other");
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().find("/other"), std::string::npos);
}

TEST(ServeAsset, ReportsADamagedStreamOrWrongSize) {
  Table table(Files{{"/index.html", "<!doctype html><title>Corvane</title>"}});
  // The true size plus one, then, after the next change, minus one: a stated size that is wrong
  // either way is refused. Adding one again restores it, so the last failure is due to the cut
  // stream alone.
  table.files()[0].size += 1;
  EXPECT_FALSE(shell::serve_asset(table.assets(), "/"));
  table.files()[0].size -= 2;
  EXPECT_FALSE(shell::serve_asset(table.assets(), "/"));
  table.files()[0].size += 1;
  table.files()[0].brotli = table.files()[0].brotli.first(3);
  auto answer = shell::serve_asset(table.assets(), "/");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "the embedded file /index.html is damaged");
}

TEST(ServeAsset, DecompressesAFreshCopyEachTime) {
  // A long run of "a" with another letter at every seventh place, such as "h" at 7 and "o" at 14:
  // the body is large, and a misplaced piece would show.
  std::string big(200000, 'a');
  for (std::size_t i = 0; i < big.size(); i += 7)
    big[i] = static_cast<char>('a' + i % 26);
  Table table(Files{{"/index.html", big}});
  auto first = shell::serve_asset(table.assets(), "/");
  auto second = shell::serve_asset(table.assets(), "/");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(text(first->body), big);
  // Both answers are alive here, so different addresses prove separate buffers.
  EXPECT_NE(first->body.data(), second->body.data());
}

TEST(ContentType, FollowsTheExtension) {
  // Upper case counts the same as lower, only the last extension is looked at, and a dot in a
  // folder's name is none. Anything unknown is plain bytes.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/main.js", "text/javascript"},
      {"/MAIN.JS", "text/javascript"},
      {"/styles.css", "text/css"},
      {"/a/b.svg", "image/svg+xml"},
      {"/sound.mp3", "audio/mpeg"},
      {"/data.json", "application/json"},
      {"/favicon.ico", "image/vnd.microsoft.icon"},
      {"/LICENSE", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
      {"/archive.tar.unknown", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases)
    EXPECT_EQ(shell::content_type_for(path), type) << path;
}

}  // namespace
