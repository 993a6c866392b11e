// What the update host sends: the manifest, its signature and the release
// history. The manifest is checked against a key of these targets' own (its
// private half kept nowhere): only the one document signed with it passes,
// then it is read as the updater reads it. A hostile signature or key text
// is decoded too.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/desktop/updater.hpp"
#include "app/desktop/updater_privado.hpp"

namespace {

using namespace zerezi;

constexpr std::string_view kChave = "A6EHv/POEL4dcN0Y50vAmWfk1jCbpQ1fHdyGZBJVMbg=";
constexpr std::string_view kAssinatura =
    "NRSatMM3xi3ZEF6k2gBhmMFHulWZaGWVaW7nEkpUCN9yDQ3xL4nIrDZHXXdYcLYDtO4ylND5l/8iHnRYhTCbDQ==";
// The seed "assinado" (fuzz/sementes.py) holds exactly these bytes.
constexpr std::string_view kAssinado =
    "{\"version_code\":4100,\"version_name\":\"4.1.0\",\"url\":\"https://ia.zerezi.ai/dl/a/linux/"
    "ChatZereziIA-4.1.0-x86_64.tar.gz\",\"sha256\":\"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08\","
    "\"tamanho\":48213004,\"notas\":\"Correções\",\"detalhes\":[{\"titulo\":\"Novidades\",\"itens\":[\"Busca mais "
    "rápida\",\" \"]}],\"instalador\":{\"url\":\"https://ia.zerezi.ai/dl/a/linux/chatzereziia_4.1.0_amd64.deb\","
    "\"sha256\":\"00\",\"tamanho\":40100200},\"obrigatoria\":false}\n";

void ler(std::string_view texto) {
  const auto doc = nlohmann::json::parse(texto, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return;
  try {
    const UpdateInfo u = UpdateInfo::fromJson(doc);
    // A digest is compared as lower-case hex, whatever the manifest wrote.
    for (const auto modo : {ModoInstalacaoLinux::pacoteDeb, ModoInstalacaoLinux::portatil})
      if (const auto p = u.pacoteLinux(modo))
        for (const char c : p->sha256)
          if (c >= 'A' && c <= 'Z') std::abort();
    for (const auto& s : u.detalhes)
      if (s.titulo.empty() || s.itens.empty()) std::abort();
  } catch (const std::invalid_argument&) {
  }
  try {
    (void)PaginaHistoricoAtualizacoes::fromJson(doc);
  } catch (const std::invalid_argument&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  static const bool conferida = atualizacao::assinadoPor(kAssinado, kAssinatura, kChave);
  if (!conferida) std::abort();
  const std::string texto(reinterpret_cast<const char*>(dados), n);
  if (atualizacao::assinadoPor(texto, kAssinatura, kChave) != (texto == kAssinado)) std::abort();
  // The first line as the signature's text, then as the key's.
  const std::string linha = texto.substr(0, texto.find('\n'));
  (void)atualizacao::assinadoPor(kAssinado, linha, kChave);
  (void)atualizacao::assinadoPor(kAssinado, kAssinatura, linha);
  ler(texto);
  return 0;
}
