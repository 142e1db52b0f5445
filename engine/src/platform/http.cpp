/*
 * Answers HTTP-style requests from local files or from scripted responses, without a network. Both
 * clients hand their result to Complete, which delivers it through the engine's message queue, so
 * the callback never runs inside Get. Http() picks the configured client or the file client in
 * PlatformDefaults.
 */
#include "engine/platform/http.hpp"

#include <fstream>
#include <sstream>

#include "deliver.hpp"

namespace engine::platform {

namespace {
HttpResult Failure(int status, std::string error) {
  HttpResult r;
  r.status = status;
  r.error = std::move(error);
  return r;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False on a malformed escape.
bool PercentDecode(std::string_view in, std::string& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    int hi = i + 1 < in.size() ? HexDigit(in[i + 1]) : -1;
    int lo = i + 2 < in.size() ? HexDigit(in[i + 2]) : -1;
    // %41 gives 4 * 16 + 1 = 65, the letter A. An escape cut off by the end of the input has a
    // digit of -1 and fails here.
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// The result function runs only at delivery, and not at all when done is empty.
void Complete(int frames, std::function<void(HttpResult)> done, std::function<HttpResult()> result) {
  detail::DeliverAt(detail::CurrentFrame() + frames, [done = std::move(done), result = std::move(result)] {
    if (done) done(result());
  });
}
HttpResult FetchFile(const std::filesystem::path& root, const std::string& url) {
  constexpr std::string_view scheme = "file://";
  if (url.compare(0, scheme.size(), scheme) != 0) return Failure(0, "no network client");
  std::string_view rest = std::string_view(url).substr(scheme.size());
  // The query and fragment are cut before decoding, so an escaped %3F stays part of the file name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  // The slash is kept: localhost/data/a.txt becomes /data/a.txt.
  if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
  std::string decoded;
  if (!PercentDecode(rest, decoded)) return Failure(400, "malformed escape in " + url);
  std::filesystem::path path(decoded);
  // The check runs on the decoded path, so %2e%2e counts as a parent step too.
  for (const auto& part : path)
    if (part == "..") return Failure(403, "refused: parent-directory step in " + url);
  if (decoded.empty()) return Failure(404, "file not found: " + url);
  if (path.is_relative()) path = root / path;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Failure(404, "file not found: " + path.string());
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // The file stream is tested, not ss: copying an empty file sets the fail bit on ss, yet it is a
  // valid empty body.
  if (!in) return Failure(500, "cannot read " + path.string());
  HttpResult r;
  r.ok = true;
  r.status = 200;
  r.body = ss.str();
  return r;
}
}  // namespace

FileHttpClient::FileHttpClient(std::filesystem::path root) : root_(std::move(root)) {}

HttpResult FileHttpClient::Fetch(const std::string& url) const { return FetchFile(root_, url); }

void FileHttpClient::Get(std::string url, std::function<void(HttpResult)> done) {
  // Read at delivery, like a real client whose answer arrives later; the root is copied so the client may go first.
  Complete(1, std::move(done), [root = root_, url = std::move(url)] { return FetchFile(root, url); });
}

// Only 200 to 299 counts as ok. Other statuses keep the body and add an error such as HTTP 503. A
// later answer for the same URL replaces the earlier one.
void ScriptedHttpClient::Respond(std::string url, std::string body, int status) {
  HttpResult r;
  r.ok = status >= 200 && status < 300;
  r.status = status;
  r.body = std::move(body);
  if (!r.ok) r.error = "HTTP " + std::to_string(status);
  answers_[std::move(url)] = std::move(r);
}

void ScriptedHttpClient::Fail(std::string url, std::string error, int status) {
  answers_[std::move(url)] = Failure(status, std::move(error));
}

// The request is recorded even when no answer is scripted. The answer is chosen now, so changing
// the script before delivery does not affect it.
void ScriptedHttpClient::Get(std::string url, std::function<void(HttpResult)> done) {
  requests_.push_back(url);
  auto it = answers_.find(url);
  HttpResult r = it != answers_.end() ? it->second : Failure(404, "no scripted response for " + url);
  Complete(latency_, std::move(done), [r] { return r; });
}

HttpClient& Http() {
  auto& engine = Engine::Current();
  if (auto& h = engine.Config().http) return *h;
  return engine.Service<detail::PlatformDefaults>().http;
}

}  // namespace engine::platform
