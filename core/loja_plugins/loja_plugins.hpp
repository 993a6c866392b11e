#pragma once
// The plug-in store: an index of plug-in manifests published as one JSON
// file over HTTPS, and single manifests fetched from an address the person
// types. Entries are trusted on the strength of the HTTPS download alone.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "core/plugin_manifesto/manifesto_plugin.hpp"

typedef struct _GTlsDatabase GTlsDatabase;

namespace zerezi {

namespace loja_plugins {

// One entry of the index: its manifest, read switched off. Apart from the
// curated MCP store's item of the same name.
struct ItemDaLoja {
  ManifestoPluginZerezi manifesto;
};

} // namespace loja_plugins

// The store's own failures; the text is the person's (Portuguese) message.
class ErroDaLoja : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class LojaPlugins {
public:
  static constexpr std::size_t kTamanhoMaximo = 524288;

  static LojaPlugins& instance();

  // The index at `fonte` (none: the maker's, beside the account service).
  base::Tarefa<std::vector<loja_plugins::ItemDaLoja>> catalogo(std::optional<std::string> fonte = std::nullopt);
  // A bare list of entries or an object whose "plugins" is one, in index
  // order. Unreadable manifests (format errors), entries without author and
  // repeated ids are left out; a list field of the wrong kind fails it all.
  static std::vector<loja_plugins::ItemDaLoja> lerCatalogo(std::string_view texto);
  // The manifest at an HTTPS address, switched off; it must name its author.
  base::Tarefa<ManifestoPluginZerezi> manifestoDeUrl(std::string endereco);

  // "/plugins/catalogo.json" on the scheme, host and port of `baseUrl`.
  static std::string enderecoDoCatalogo(const std::string& baseUrl);
  std::string fontePadrao() const;

  // Tests point the default index at loopback and trust their own CA
  // (nullopt / nullptr: the service's address and the system's CAs).
  void definirParaTestes(std::optional<std::string> fontePadrao, GTlsDatabase* confianca);

private:
  LojaPlugins() = default;
  // The body of an HTTPS GET answered 200, at most kTamanhoMaximo bytes,
  // as lenient UTF-8.
  base::Tarefa<std::string> _baixar(std::string endereco);

  std::optional<std::string> fonteDeTeste_;
  GTlsDatabase* confianca_ = nullptr;
};

} // namespace zerezi
