#pragma once
// The drawn mascots' catalogue asset and the companion's instruction built
// from it.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

struct Dazudir;
struct AparenciaDaDazudir;

class CatalogoDasDazudirs {
public:
  using Objeto = std::shared_ptr<const nlohmann::json>;

  // The bundle's "dazudirs/catalogo.json", read once per process.
  static CatalogoDasDazudirs& compartilhado();
  static base::Tarefa<Objeto> carregar() { return compartilhado().carga(); }
  // For readers that cannot wait: nullptr until the load has succeeded.
  static const nlohmann::json* carregado() { return compartilhado().objeto(); }

  explicit CatalogoDasDazudirs(std::string caminho);
  ~CatalogoDasDazudirs();
  CatalogoDasDazudirs(const CatalogoDasDazudirs&) = delete;
  CatalogoDasDazudirs& operator=(const CatalogoDasDazudirs&) = delete;

  // Every caller awaits the one load the first call started, and a failed
  // load (missing file, not a JSON object) fails every later call too.
  base::Tarefa<Objeto> carga();
  const nlohmann::json* objeto() const;

private:
  struct Carga;
  static base::Tarefa<void> ler(std::string caminho, std::shared_ptr<Carga> carga);
  std::string caminho_;
  std::shared_ptr<Carga> carga_;
};

inline constexpr const char* kPersonalidadePadrao = "Amigável, cuidadosa e prática.";

// The personality of the catalogue's first mascot whose id is the look's id;
// kPersonalidadePadrao when there is none, or no catalogue.
std::string _personalidade(const AparenciaDaDazudir& aparencia, const nlohmann::json* catalogo);
// The same against the process's catalogue, as far as it has loaded.
std::string _personalidade(const AparenciaDaDazudir& aparencia);

// The companion's system prompt; always Portuguese, never translated.
std::string instrucaoDaDazudir(const Dazudir& dazudir, const AparenciaDaDazudir& aparencia,
                               const nlohmann::json* catalogo);
std::string instrucaoDaDazudir(const Dazudir& dazudir, const AparenciaDaDazudir& aparencia);

} // namespace zerezi
