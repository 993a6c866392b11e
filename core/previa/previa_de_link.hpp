#pragma once
// The preview of a web page the account service fetches for a link, the
// addresses that may be sent to it, and the process-wide cache of previews.
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

struct PreviaDeLink {
  std::string url;
  std::string host;
  std::string titulo, descricao, site;
  std::optional<std::vector<unsigned char>> imagem, icone;

  bool rica() const { return !titulo.empty() || !descricao.empty() || imagem.has_value(); }

  // Never fails: a field of another type is read as its text; images only
  // from "data:image/…" addresses.
  static PreviaDeLink doJson(const nlohmann::json& mapa, std::string_view url);
};

// The decoded content of a "data:image/…" address (base64 or percent
// encoded); none for anything else or a malformed one.
std::optional<std::vector<unsigned char>> bytesDeUriDeDados(std::string_view valor);

// Whether a link may be handed to the account service for a preview: http
// or https to a public host only. Loopback, private, link-local and
// unique-local addresses, numeric hosts in odd forms, "localhost" and
// ".local" names, and links with user information never leave the machine.
bool enderecoPodeIrAoServicoDePrevia(std::string_view endereco);

class PreviasDeLink {
public:
  using Resultado = std::optional<PreviaDeLink>;
  using Busca = std::function<base::Tarefa<Resultado>(std::string url)>;
  using Aviso = std::function<void(const Resultado&)>;
  static constexpr std::size_t kMaximo = 200;

  static PreviasDeLink& instance();
  explicit PreviasDeLink(Busca busca = {});

  // `aoTerminar` runs once with the preview or none, maybe before this
  // returns (a cached preview, a refused address). Requests for one address while it
  // is fetched share the fetch. An address that may not be sent gives none
  // and is never fetched.
  void buscar(const std::string& url, Aviso aoTerminar);
  // A finished preview already in the cache.
  const PreviaDeLink* pronta(const std::string& url) const;
  void definirBusca(Busca busca);
  std::size_t tamanho() const { return entradas_.size(); }
  bool contem(const std::string& url) const { return entradas_.count(url) != 0; }

private:
  struct Entrada {
    std::optional<PreviaDeLink> previa;
    bool pendente = true;
    // Shared with the running fetch, which tells them even when the entry
    // was evicted meanwhile; its identity tells the fetch it is still the entry's.
    std::shared_ptr<std::vector<Aviso>> esperando;
    std::list<std::string>::iterator ordem;
  };
  base::Tarefa<void> _buscarAgora(std::string url, std::shared_ptr<std::vector<Aviso>> esperando);

  Busca busca_;
  std::map<std::string, Entrada> entradas_;
  std::list<std::string> ordem_;
};

} // namespace zerezi
