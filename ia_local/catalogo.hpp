#pragma once
// The curated model catalogue: read and checked from the product site, kept
// as the last good copy in the local-AI folder, with a copy built into the
// program for when neither gives a usable one. Also the hub's search and
// repository reads, which share its text fetch.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/hub_de_modelos.hpp"
#include "ia_local/veredito.hpp"

namespace zerezi {

struct FamiliaDoCatalogo {
  std::string id;
  std::string orgNome;
  std::string logo;
  std::optional<std::uint32_t> cor; // ARGB, alpha 0xFF

  static FamiliaDoCatalogo fromJson(const nlohmann::json& j);
  bool operator==(const FamiliaDoCatalogo&) const = default;
};

struct CatalogoLido {
  std::vector<ModeloParaBaixar> modelos;
  std::vector<FamiliaDoCatalogo> familias;
  std::map<std::string, std::string> logos; // author in lower case → logo path
  std::optional<ModeloParaBaixar::Data> atualizado;
};

// Not a catalogue of ours: not an object, or another `formato`.
class ErroDeFormatoDoCatalogo : public std::runtime_error {
public:
  ErroDeFormatoDoCatalogo() : std::runtime_error("formato de catálogo desconhecido") {}
};

namespace catalogo {

inline constexpr std::string_view kFormato = "zerezi.ia-local.catalogo.v1";

// Raises ErroDeFormatoDoCatalogo, or nlohmann's parse error for bad JSON.
// Invalid models, families and logo entries are dropped one by one.
CatalogoLido lerCatalogoCompleto(std::string_view texto);
// "#RRGGBB" (spaces around allowed) as opaque ARGB.
std::optional<std::uint32_t> corDoHex(std::string_view texto);
// A relative path of plain segments: no "/" first, no "\" or ":", no empty,
// "." or ".." segment.
bool nomeDeArquivoSeguro(std::string_view nome);
bool licencaPermissiva(std::string_view licenca);
// The catalogue carried by the program.
std::string_view embutido();

EspecificacaoDoModelo especificacao(const ModeloParaBaixar& m);
// Published at most 45 days before `agora` (or dated in the future).
bool novoEm(const ModeloParaBaixar& m, std::chrono::system_clock::time_point agora);
std::string autorOuDoRepo(const ModeloParaBaixar& m);

} // namespace catalogo

class CatalogoIaLocal {
public:
  // An address to its body text; none on any failure.
  using Buscar = std::function<base::Tarefa<std::optional<std::string>>(std::string endereco)>;

  CatalogoIaLocal();

  Buscar buscar;
  // The last good catalogue; none: not kept.
  std::optional<std::string> cache;
  // Settings; tests point them at a loopback server.
  std::string enderecoDoCatalogo;
  std::string hub; // the hub's web address, without a trailing "/"
  std::optional<CatalogoLido> lido;

  // The site's, else the cache's, else the built-in models; never fails.
  base::Tarefa<std::vector<ModeloParaBaixar>> carregar();

  // Raises ErroDoHub(rede) when the hub gives no answer.
  base::Tarefa<std::vector<ResultadoDaBusca>> buscarNoHuggingFace(std::string texto);
  // Raises ErroDoHub: rede without an answer, decodificacao for one of
  // another shape.
  base::Tarefa<RepositorioHf> abrirRepositorio(std::string id);

  // HTTPS GET through the local AI's trust; status 200 and strict UTF-8 only.
  static base::Tarefa<std::optional<std::string>> _buscarDeVerdade(std::string endereco);
  // "/ia-local/catalogo.json" on the product site's scheme, host and port.
  static std::string enderecoPadraoDoCatalogo();
  static std::string hubPadrao();
};

// The catalogue for the local AI: fetched, cached as "catalogo.json" in
// `pastaDaIaLocal`, else the cache, else the built-in copy. `endereco`
// replaces the product site's address.
base::Tarefa<CatalogoLido> carregarCatalogo(std::string pastaDaIaLocal,
                                            std::optional<std::string> endereco = std::nullopt);

} // namespace zerezi
