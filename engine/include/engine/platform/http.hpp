#pragma once
// HTTP GET as an interface. Every client completes in the messages phase (F5) of a later frame, success or failure,
// never inside Get, so callers see the same order on every platform. A completion whose engine ends first is dropped.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine::platform {

struct HttpResult {
  bool ok = false;
  int status = 0;  // 0 when no request reached a server
  std::string body;
  std::string error;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Throws std::runtime_error when no engine runs, since there would be no frame to complete in.
  virtual void Get(std::string url, std::function<void(HttpResult)> done) = 0;
};

// Serves file:// URLs from the local disk; anything else fails with "no network client" (there is none).
// "file:///abs/path" and "file://localhost/abs/path" name absolute paths; "file://rel/path" is resolved against
// the root given at construction. %XX escapes are decoded; "?query" and "#fragment" are ignored. A ".." path
// component is refused (status 403), so a URL can never leave the root it was meant for.
// Found: ok, status 200, the bytes as body. Missing or not a regular file: status 404. Unreadable: status 500.
class FileHttpClient : public HttpClient {
 public:
  explicit FileHttpClient(std::filesystem::path root = ".");
  void Get(std::string url, std::function<void(HttpResult)> done) override;
  // The result Get would deliver, read now (tools that need no frame loop).
  HttpResult Fetch(const std::string& url) const;

 private:
  std::filesystem::path root_;
};

// The double for tests: answers from a table by exact URL, latencyFrames frames after the request (at least one).
// An unknown URL fails with status 404 and "no scripted response for <url>".
class ScriptedHttpClient : public HttpClient {
 public:
  void Get(std::string url, std::function<void(HttpResult)> done) override;
  void Respond(std::string url, std::string body, int status = 200);  // ok when status is 2xx
  void Fail(std::string url, std::string error, int status = 0);
  void SetLatencyFrames(int frames) { latency_ = frames < 1 ? 1 : frames; }
  const std::vector<std::string>& Requests() const { return requests_; }

 private:
  std::map<std::string, HttpResult, std::less<>> answers_;
  std::vector<std::string> requests_;
  int latency_ = 1;
};

// The running engine's client: EngineConfig::http, or a FileHttpClient rooted at the working directory.
HttpClient& Http();

}  // namespace engine::platform
