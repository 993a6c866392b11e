#pragma once
// A web source cited by an answer.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class WebSource {
public:
  WebSource(std::string title, std::string link, std::string snippet = {}, std::string siteName = {},
            std::string imageUrl = {}, std::string publishedAt = {});

  // Never fails: every field falls back to empty.
  static WebSource fromJson(const nlohmann::ordered_json& objeto);
  nlohmann::ordered_json toJson() const;

  const std::string& title() const { return title_; }
  const std::string& link() const { return link_; }
  const std::string& snippet() const { return snippet_; }
  const std::string& siteName() const { return siteName_; }
  const std::string& imageUrl() const { return imageUrl_; }
  const std::string& publishedAt() const { return publishedAt_; }

  friend bool operator==(const WebSource&, const WebSource&) = default;

private:
  std::string title_;
  std::string link_;
  std::string snippet_;
  std::string siteName_;
  std::string imageUrl_;
  std::string publishedAt_;
};

} // namespace zerezi
