// What a plug-in brings from outside: its manifest (a file the person picks,
// an HTTPS address) and the store's index of manifests. A manifest read is
// written as the catalogue keeps it and reads back the same; the validator
// judges any manifest without failing; the index keeps only entries that
// name an author, once per id, switched off.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/loja_plugins/loja_plugins.hpp"
#include "core/plugin_manifesto/validador_plugin.hpp"

namespace {

using namespace zerezi;

void validar(const ManifestoPluginZerezi& m) {
  static const ComponentesDisponiveis disponiveis = {
      {TipoComponentePlugin::habilidade, {"resumir", "revisar"}},
      {TipoComponentePlugin::mcp, {"github"}},
      {TipoComponentePlugin::hook, {"aviso"}},
  };
  static const std::set<std::string> permissoes = {"rede", "arquivos", "terminal"};
  for (const char* sistema : {"linux", "windows"}) {
    const auto r = ValidadorPluginZerezi::instance().validar(m, disponiveis, permissoes, sistema);
    if (r.valido() != r.texto().empty()) std::abort();
  }
}

void manifesto(const nlohmann::json& j, bool importado) {
  ManifestoPluginZerezi m;
  try {
    m = ManifestoPluginZerezi::fromJson(j, importado);
  } catch (const std::invalid_argument&) {
    return;
  } catch (const ErroDeTipoNoManifesto&) {
    return;
  }
  if (importado && m.habilitado) std::abort();
  const auto escrito = nlohmann::json::parse(m.toJson().dump());
  if (ManifestoPluginZerezi::fromJson(escrito, false) != m) std::abort();
  validar(m);
}

void indice(std::string_view texto) {
  try {
    const auto itens = LojaPlugins::lerCatalogo(texto);
    std::set<std::string> ids;
    for (const auto& i : itens) {
      if (i.manifesto.habilitado || base::aparar(i.manifesto.autor).empty()) std::abort();
      if (!ids.insert(i.manifesto.id).second) std::abort();
    }
  } catch (const ErroDaLoja&) {
  } catch (const ErroDeTipoNoManifesto&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const std::string_view texto(reinterpret_cast<const char*>(dados), n);
  indice(texto);
  const auto j = nlohmann::json::parse(texto, nullptr, false);
  if (j.is_discarded()) return 0;
  manifesto(j, true);
  manifesto(j, false);
  // The catalogue's file: its entries are read as they were kept.
  if (const auto it = j.find("plugins"); j.is_object() && it != j.end() && it->is_array())
    for (const auto& e : *it) manifesto(e, false);
  return 0;
}
