#include "ui/remetente_ia_aviso/remetente_ia_aviso.hpp"

#include <glib.h>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "app/desktop/imagem_publica_aviso.hpp"
#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/logos_da_ia_local.hpp"
#include "llm/entorno/marca_provedor.hpp"

namespace zerezi {
namespace {

// The primary and on-surface roles of the light scheme grown from the
// product's seed colour 0xFF4763A9.
constexpr std::uint32_t kPrimaria = 0xFF475D92;
constexpr std::uint32_t kSobreSuperficie = 0xFF1A1B20;

std::uint32_t corDoRemetente(MarcaProvedor marca) {
  const CorDaMarca c = corDaMarca(marca);
  switch (c.origem) {
  case CorDoTema::primaria: return kPrimaria;
  case CorDoTema::sobreSuperficie: return kSobreSuperficie;
  case CorDoTema::fixa: break;
  }
  return 0xFF000000u | c.claro;
}

std::vector<std::string> organizacoes(MarcaProvedor marca, bool zai) {
  if (zai) return {"zai-org", "z.ai", "zhipuai", "glm"};
  switch (marca) {
  case MarcaProvedor::qwen: return {"qwen"};
  case MarcaProvedor::gemini: return {"google", "gemma"};
  case MarcaProvedor::openai: return {"openai"};
  case MarcaProvedor::anthropic: return {"anthropic"};
  case MarcaProvedor::deepseek: return {"deepseek", "deepseek-ai"};
  case MarcaProvedor::meta: return {"meta", "meta-llama"};
  case MarcaProvedor::mistral: return {"mistralai"};
  default: return {};
  }
}

std::optional<std::string> logoDe(MarcaProvedor marca, bool zai) {
  const auto& logos = IaLocal::instance().logos;
  for (const auto& org : organizacoes(marca, zai)) {
    auto it = logos.find(org);
    if (it != logos.end() && caminhoDeLogoSeguro(it->second)) return it->second;
  }
  return std::nullopt;
}

std::string hostDe(const std::string& endereco) {
  GUri* uri = g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string h = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  return base::minusculas(h);
}

} // namespace

namespace remetente_ia_aviso {

bool ehZai(const std::string& modelo, const ProviderProfile* p) {
  std::string juntos;
  if (p) juntos = p->runtimeId + " " + p->presetId.value_or("") + " " + p->id() + " " + p->name + " ";
  juntos = base::minusculas(juntos + modelo);
  for (const char* marca : {"glm", "z.ai", "qwen-zai", "zai-org", "zhipu"})
    if (juntos.find(marca) != std::string::npos) return true;
  if (!p) return false;
  const std::string host = hostDe(p->baseUrl);
  return host == "z.ai" || (host.size() > 5 && host.ends_with(".z.ai"));
}

} // namespace remetente_ia_aviso

RemetenteDoAviso remetenteIaDoAviso(const std::string& modelo, const ProviderProfile* provedor) {
  const MarcaProvedor marca = marcaProvedorDaResposta(modelo, provedor);
  const bool zai = marca != MarcaProvedor::zerezi && remetente_ia_aviso::ehZai(modelo, provedor);
  const std::optional<std::string> logo = logoDe(marca, zai);

  RemetenteDoAviso r;
  r.nome = modelo;
  r.chave = "ia:" + (zai ? std::string("zai") : std::string(nomeDaMarca(marca))) + ":" + logo.value_or("");
  if (logo) {
    // The logos live on the product's public site, under the local AI's folder.
    std::string endereco = LogosDaIaLocal::instance().base + *logo;
    if (endereco.starts_with("https://"))
      r.carregarFoto = [endereco]() -> base::Tarefa<std::optional<std::string>> {
        auto baixar = ImagensPublicasDosAvisos::baixar(endereco);
        co_return co_await std::move(baixar);
      };
  }
  if (zai) {
    r.retrato = "assets/provedores/zai.png";
    r.cor = 0xFFF5F5F5;
    return r;
  }
  if (marca == MarcaProvedor::zerezi) r.retrato = "assets/dazudirs/bit-retrato.webp";
  // No brand-icon font ships here: the mark's own glyph stands in.
  const std::string_view glifo = glifoDaMarca(marca);
  if (!glifo.empty()) r.icone = IconeDoAviso{g_utf8_get_char(std::string(glifo).c_str()), "", ""};
  r.cor = corDoRemetente(marca);
  return r;
}

} // namespace zerezi
