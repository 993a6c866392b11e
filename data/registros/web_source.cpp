#include "data/registros/web_source.hpp"

#include <initializer_list>

#include "data/registros/leitura_json_private.hpp"

namespace zerezi {
namespace {

std::string primeiraPresente(const leitura::Json& o, std::initializer_list<std::string_view> chaves) {
  for (auto chave : chaves) {
    if (auto v = leitura::formaDeTexto(o, chave)) return *v;
  }
  return {};
}

} // namespace

WebSource::WebSource(std::string title, std::string link, std::string snippet, std::string siteName,
                     std::string imageUrl, std::string publishedAt)
    : title_(std::move(title)), link_(std::move(link)), snippet_(std::move(snippet)),
      siteName_(std::move(siteName)), imageUrl_(std::move(imageUrl)), publishedAt_(std::move(publishedAt)) {}

WebSource WebSource::fromJson(const nlohmann::ordered_json& o) {
  return WebSource(primeiraPresente(o, {"title", "link", "url"}), primeiraPresente(o, {"link", "url"}),
                   primeiraPresente(o, {"snippet"}), primeiraPresente(o, {"site_name", "publisher"}),
                   primeiraPresente(o, {"image_url", "image"}),
                   primeiraPresente(o, {"published_at", "published_date"}));
}

nlohmann::ordered_json WebSource::toJson() const {
  nlohmann::ordered_json j = {{"title", title_}, {"link", link_}, {"snippet", snippet_}};
  if (!siteName_.empty()) j["site_name"] = siteName_;
  if (!imageUrl_.empty()) j["image_url"] = imageUrl_;
  if (!publishedAt_.empty()) j["published_at"] = publishedAt_;
  return j;
}

} // namespace zerezi
