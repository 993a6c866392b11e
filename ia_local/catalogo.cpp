#include "ia_local/catalogo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <glib.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "ia_local/arquivos_da_ia_local.hpp"
#include "ia_local/enderecos_da_ia_local.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "rede/transporte_http.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace fs = std::filesystem;
namespace campo = base::campo;

namespace {

constexpr const char* kAgenteDoCatalogo = "ChatZereziIA";
constexpr int kConexaoDoCatalogoS = 10;
constexpr int kRespostaDoCatalogoS = 20;
constexpr int kCorpoDoCatalogoS = 30;

bool terminaEmGgufNoCatalogo(std::string_view nome) {
  constexpr std::string_view kFim = ".gguf";
  return nome.size() >= kFim.size() &&
         g_ascii_strncasecmp(nome.data() + nome.size() - kFim.size(), kFim.data(), kFim.size()) == 0;
}

bool modeloValidoNoCatalogo(const ModeloParaBaixar& m) {
  if (m.id.empty() || m.repo.find('/') == std::string::npos || m.arquivos.empty()) return false;
  for (const auto& a : m.arquivos)
    if (a.tamanho <= 0 || !terminaEmGgufNoCatalogo(a.nome) || !catalogo::nomeDeArquivoSeguro(a.nome)) return false;
  return true;
}

std::string minusculasDoCatalogo(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = g_ascii_tolower(c);
  return r;
}

// A catalogue worth using: readable and with at least one model.
std::optional<CatalogoLido> catalogoUtil(std::string_view texto) {
  try {
    CatalogoLido lido = catalogo::lerCatalogoCompleto(texto);
    if (!lido.modelos.empty()) return lido;
  } catch (const std::exception& e) {
    g_debug("[ia-local] catálogo: %s", e.what());
  }
  return std::nullopt;
}

} // namespace

FamiliaDoCatalogo FamiliaDoCatalogo::fromJson(const nlohmann::json& j) {
  FamiliaDoCatalogo f;
  f.id = campo::formaDeTexto(j, "id");
  f.orgNome = campo::formaDeTexto(j, "orgNome");
  f.logo = campo::formaDeTexto(j, "logo");
  f.cor = catalogo::corDoHex(campo::formaDeTexto(j, "cor"));
  return f;
}

namespace catalogo {

CatalogoLido lerCatalogoCompleto(std::string_view texto) {
  const auto j = campo::deFora<nlohmann::json>(texto);
  if (j.is_discarded()) throw std::runtime_error("JSON inválido");
  if (!j.is_object() || campo::texto(j, "formato") != kFormato) throw ErroDeFormatoDoCatalogo();
  CatalogoLido lido;
  if (const auto* modelos = campo::membro(j, "modelos"); modelos && modelos->is_array()) {
    for (const auto& item : *modelos) {
      if (!item.is_object()) continue;
      auto m = ModeloParaBaixar::fromJson(item, true);
      if (m && modeloValidoNoCatalogo(*m)) lido.modelos.push_back(std::move(*m));
    }
  }
  if (const auto* familias = campo::membro(j, "familias"); familias && familias->is_array()) {
    for (const auto& item : *familias) {
      if (!item.is_object() || campo::formaDeTexto(item, "id").empty()) continue;
      lido.familias.push_back(FamiliaDoCatalogo::fromJson(item));
    }
  }
  if (const auto* logos = campo::membro(j, "logos"); logos && logos->is_object()) {
    for (auto it = logos->begin(); it != logos->end(); ++it) {
      std::string caminho = campo::comoTexto(it.value());
      if (caminhoDeLogoSeguro(caminho)) lido.logos[minusculasDoCatalogo(it.key())] = std::move(caminho);
    }
  }
  lido.atualizado = lerData(campo::formaDeTexto(j, "atualizado"));
  return lido;
}

std::optional<std::uint32_t> corDoHex(std::string_view texto) {
  while (!texto.empty() && g_ascii_isspace(texto.front())) texto.remove_prefix(1);
  while (!texto.empty() && g_ascii_isspace(texto.back())) texto.remove_suffix(1);
  if (texto.size() != 7 || texto[0] != '#') return std::nullopt;
  std::uint32_t v = 0;
  for (char c : texto.substr(1)) {
    const int d = g_ascii_xdigit_value(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v + 0xFF000000u;
}

bool nomeDeArquivoSeguro(std::string_view nome) {
  if (nome.empty() || nome.front() == '/') return false;
  if (nome.find_first_of("\\:") != std::string_view::npos) return false;
  std::size_t i = 0;
  for (;;) {
    const std::size_t barra = nome.find('/', i);
    const auto segmento = nome.substr(i, barra == std::string_view::npos ? std::string_view::npos : barra - i);
    if (segmento.empty() || segmento == "." || segmento == "..") return false;
    if (barra == std::string_view::npos) return true;
    i = barra + 1;
  }
}

bool licencaPermissiva(std::string_view licenca) {
  const std::string l = minusculasDoCatalogo(licenca);
  return l.find("apache") != std::string::npos || l == "mit" || l.find("bsd") != std::string::npos ||
         l.starts_with("cc-by-4") || l == "cc0-1.0" || l == "unlicense";
}

EspecificacaoDoModelo especificacao(const ModeloParaBaixar& m) {
  EspecificacaoDoModelo e;
  e.tamanho = m.tamanho();
  e.parametrosB = m.parametrosB;
  e.camadas = m.camadas;
  e.kvPorToken = m.kvBytesPorToken;
  e.contextoMaximo = m.contextoMaximo;
  e.nome = m.arquivos.empty() ? std::string() : m.arquivos.front().nome;
  return e;
}

bool novoEm(const ModeloParaBaixar& m, std::chrono::system_clock::time_point agora) {
  if (!m.criadoEm) return false;
  return agora - *m.criadoEm <= std::chrono::seconds(3888000);
}

std::string autorOuDoRepo(const ModeloParaBaixar& m) {
  if (!m.autor.empty()) return m.autor;
  return m.repo.substr(0, m.repo.find('/'));
}

} // namespace catalogo

CatalogoIaLocal::CatalogoIaLocal()
    : buscar(&CatalogoIaLocal::_buscarDeVerdade), enderecoDoCatalogo(enderecoPadraoDoCatalogo()), hub(hubPadrao()) {}

std::string CatalogoIaLocal::enderecoPadraoDoCatalogo() {
  std::string r;
  GUri* uri = g_uri_parse(enderecoBaseDoServico().c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return r;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (esquema && host && *host) {
    gchar* junto = g_uri_join(G_URI_FLAGS_NONE, esquema, nullptr, host, g_uri_get_port(uri),
                              "/ia-local/catalogo.json", nullptr, nullptr);
    r = junto;
    g_free(junto);
  }
  g_uri_unref(uri);
  return r;
}

std::string CatalogoIaLocal::hubPadrao() { return ia_local::enderecoDoHub(); }

base::Tarefa<std::vector<ModeloParaBaixar>> CatalogoIaLocal::carregar() {
  auto busca = buscar(enderecoDoCatalogo);
  std::optional<std::string> corpo = co_await std::move(busca);
  if (corpo) {
    if (auto l = catalogoUtil(*corpo)) {
      lido = std::move(*l);
      if (cache) {
        try {
          auto escrita = base::emTrabalhador([a = *cache, b = std::move(*corpo)] { ia_local::substituirArquivo(a, b); });
          co_await std::move(escrita);
        } catch (const std::exception& e) {
          // The next load writes it again.
          g_debug("[ia-local] %s: %s", cache->c_str(), e.what());
        }
      }
      co_return lido->modelos;
    }
  }
  if (cache) {
    std::optional<std::string> guardado;
    try {
      auto leitura = base::emTrabalhador([a = *cache] { return ia_local::lerArquivoInteiro(a); });
      guardado = co_await std::move(leitura);
    } catch (const std::exception&) {
    }
    if (guardado) {
      if (auto l = catalogoUtil(*guardado)) {
        lido = std::move(*l);
        co_return lido->modelos;
      }
    }
  }
  lido = catalogo::lerCatalogoCompleto(catalogo::embutido());
  co_return lido->modelos;
}

base::Tarefa<std::optional<std::string>> CatalogoIaLocal::_buscarDeVerdade(std::string endereco) {
  // Closed forcefully (its connections aborted) whatever the outcome.
  auto cliente = ia_local::clienteHttpIaLocal();
  SoupSession* sessao = cliente->sessao();
  soup_session_set_user_agent(sessao, kAgenteDoCatalogo);
  soup_session_set_timeout(sessao, static_cast<guint>(kCorpoDoCatalogoS));
  std::string erro;
  try {
    base::Cancelamento fim;
    transporte::PedidoHttp pedido("GET", endereco, fim);
    // Connecting, then the response's head.
    const auto limite = std::chrono::seconds(kConexaoDoCatalogoS + kRespostaDoCatalogoS);
    auto envio = transporte::sendOrThrow(*cliente, pedido, limite);
    transporte::RespostaEmFluxo resposta = co_await std::move(envio);
    const int status = resposta.status();
    std::string corpo;
    {
      transporte::Prazo prazo(std::chrono::seconds(kCorpoDoCatalogoS), fim);
      try {
        auto pedacos = resposta.pedacos(65536);
        while (auto pedaco = co_await pedacos.proximo()) corpo += *pedaco;
      } catch (const std::exception&) {
        if (prazo.esgotado()) throw std::runtime_error("o corpo demorou demais");
        throw;
      }
    }
    if (status != 200) throw std::runtime_error("HTTP " + std::to_string(status));
    if (!g_utf8_validate_len(corpo.data(), static_cast<gssize>(corpo.size()), nullptr))
      throw std::runtime_error("UTF-8 inválido");
    co_return corpo;
  } catch (const std::exception& e) {
    erro = e.what();
  }
  g_debug("[ia-local] %s: %s", endereco.c_str(), erro.c_str());
  co_return std::nullopt;
}

base::Tarefa<CatalogoLido> carregarCatalogo(std::string pastaDaIaLocal, std::optional<std::string> endereco) {
  CatalogoIaLocal c;
  if (endereco) c.enderecoDoCatalogo = std::move(*endereco);
  c.cache = (fs::path(pastaDaIaLocal) / "catalogo.json").string();
  auto carga = c.carregar();
  co_await std::move(carga);
  co_return std::move(*c.lido);
}

namespace catalogo {

// The published catalogue as of this build. Its families, their colours and
// logos are the published ones; the repositories, file names, sizes, layer
// and cache figures, dates and the authors' logo names are stand-ins
// written by hand, not copied from the site: the site's copy replaces them
// as soon as it is fetched. No digests are carried, so nothing here can make
// a download fail its check.
std::string_view embutido() {
  static constexpr std::string_view kTexto = R"json({"formato": "zerezi.ia-local.catalogo.v1",
 "atualizado": "2026-10-19",
 "familias": [
  {"id": "Qwen", "org": "Qwen", "orgNome": "Qwen", "logo": "logos/qwen-4541937d070c.webp", "cor": "#615ced"},
  {"id": "Gemma", "org": "google", "orgNome": "Google", "logo": "logos/google-6c4729ccdedc.webp", "cor": "#4285f4"},
  {"id": "Mistral", "org": "mistralai", "orgNome": "Mistral AI", "logo": "logos/mistralai-1e38c626f868.webp", "cor": "#fa520f"},
  {"id": "Phi", "org": "microsoft", "orgNome": "Microsoft", "logo": "logos/microsoft-efa4575bb72e.webp", "cor": "#0078d4"},
  {"id": "DeepSeek", "org": "deepseek-ai", "orgNome": "DeepSeek", "logo": "logos/deepseek-ai-ee1a818dcdb6.webp", "cor": "#4d6bfe"},
  {"id": "Granite", "org": "ibm-granite", "orgNome": "IBM Granite", "logo": "logos/ibm-granite-f4050a44771a.webp", "cor": "#0f62fe"}
 ],
 "logos": {
  "Qwen": "logos/qwen-4541937d070c.webp",
  "google": "logos/google-6c4729ccdedc.webp",
  "mistralai": "logos/mistralai-1e38c626f868.webp",
  "microsoft": "logos/microsoft-efa4575bb72e.webp",
  "deepseek-ai": "logos/deepseek-ai-ee1a818dcdb6.webp",
  "ibm-granite": "logos/ibm-granite-f4050a44771a.webp",
  "bartowski": "logos/bartowski-0b7c2e91d4f6.webp",
  "unsloth": "logos/unsloth-c5e8a1d3907b.webp",
  "lmstudio-community": "logos/lmstudio-community-7a2f9e4c1b60.webp",
  "ggml-org": "logos/ggml-org-d1b4068e3c7a.webp"
 },
 "modelos": [
  {"id": "qwen3.5-2b", "nome": "Qwen3.5 2B", "repo": "Qwen/Qwen3.5-2B-GGUF", "arquivos": [{"nome": "Qwen3.5-2B-Q4_K_M.gguf", "tamanho": 1395864371}], "familia": "Qwen", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/Qwen/Qwen3.5-2B-GGUF/blob/main/LICENSE", "parametrosB": 2.0, "camadas": 28, "kvBytesPorToken": 57344, "contextoMaximo": 262144, "tags": ["leve"], "descricao": {"pt": "Modelo da família Qwen, bom em conversa, escrita e várias línguas.", "en": "A Qwen family model, good at conversation, writing and many languages.", "ja": "会話・文章作成・多言語に強い Qwen ファミリーのモデル。"}, "autor": "Qwen", "logo": "logos/qwen-4541937d070c.webp"},
  {"id": "qwen3.5-4b", "nome": "Qwen3.5 4B", "repo": "Qwen/Qwen3.5-4B-GGUF", "arquivos": [{"nome": "Qwen3.5-4B-Q4_K_M.gguf", "tamanho": 2791728742}], "familia": "Qwen", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/Qwen/Qwen3.5-4B-GGUF/blob/main/LICENSE", "parametrosB": 4.0, "camadas": 36, "kvBytesPorToken": 147456, "contextoMaximo": 262144, "tags": ["recomendado"], "descricao": {"pt": "Modelo da família Qwen, bom em conversa, escrita e várias línguas.", "en": "A Qwen family model, good at conversation, writing and many languages.", "ja": "会話・文章作成・多言語に強い Qwen ファミリーのモデル。"}, "autor": "Qwen", "logo": "logos/qwen-4541937d070c.webp"},
  {"id": "qwen3.5-9b", "nome": "Qwen3.5 9B", "repo": "Qwen/Qwen3.5-9B-GGUF", "arquivos": [{"nome": "Qwen3.5-9B-Q4_K_M.gguf", "tamanho": 6012954214}], "familia": "Qwen", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/Qwen/Qwen3.5-9B-GGUF/blob/main/LICENSE", "parametrosB": 9.0, "camadas": 40, "kvBytesPorToken": 163840, "contextoMaximo": 262144, "tags": ["recomendado", "raciocinio"], "descricao": {"pt": "Modelo da família Qwen, bom em conversa, escrita e várias línguas. Raciocina antes de responder.", "en": "A Qwen family model, good at conversation, writing and many languages. Reasons before answering.", "ja": "会話・文章作成・多言語に強い Qwen ファミリーのモデル。 回答の前に推論します。"}, "autor": "Qwen", "logo": "logos/qwen-4541937d070c.webp"},
  {"id": "qwen3-14b", "nome": "Qwen3 14B", "repo": "Qwen/Qwen3-14B-GGUF", "arquivos": [{"nome": "Qwen3-14B-Q4_K_M.gguf", "tamanho": 9663676416}], "familia": "Qwen", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/Qwen/Qwen3-14B-GGUF/blob/main/LICENSE", "parametrosB": 14.8, "camadas": 40, "kvBytesPorToken": 163840, "contextoMaximo": 40960, "tags": ["raciocinio"], "descricao": {"pt": "Modelo da família Qwen, bom em conversa, escrita e várias línguas. Raciocina antes de responder.", "en": "A Qwen family model, good at conversation, writing and many languages. Reasons before answering.", "ja": "会話・文章作成・多言語に強い Qwen ファミリーのモデル。 回答の前に推論します。"}, "autor": "Qwen", "logo": "logos/qwen-4541937d070c.webp"},
  {"id": "qwen3-30b-a3b", "nome": "Qwen3 30B A3B", "repo": "Qwen/Qwen3-30B-A3B-GGUF", "arquivos": [{"nome": "Qwen3-30B-A3B-Q4_K_M.gguf", "tamanho": 19971597926}], "familia": "Qwen", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/Qwen/Qwen3-30B-A3B-GGUF/blob/main/LICENSE", "parametrosB": 30.5, "camadas": 48, "kvBytesPorToken": 98304, "contextoMaximo": 40960, "tags": ["raciocinio"], "descricao": {"pt": "Modelo da família Qwen, bom em conversa, escrita e várias línguas. Raciocina antes de responder.", "en": "A Qwen family model, good at conversation, writing and many languages. Reasons before answering.", "ja": "会話・文章作成・多言語に強い Qwen ファミリーのモデル。 回答の前に推論します。"}, "autor": "Qwen", "logo": "logos/qwen-4541937d070c.webp"},
  {"id": "qwen3-32b", "nome": "Qwen3 32B", "repo": "Qwen/Qwen3-32B-GGUF", "arquivos": [{"nome": "Qwen3-32B-Q4_K_M.gguf", "tamanho": 21260088115}], "familia": "Qwen", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/Qwen/Qwen3-32B-GGUF/blob/main/LICENSE", "parametrosB": 32.8, "camadas": 64, "kvBytesPorToken": 262144, "contextoMaximo": 40960, "tags": ["raciocinio"], "descricao": {"pt": "Modelo da família Qwen, bom em conversa, escrita e várias línguas. Raciocina antes de responder.", "en": "A Qwen family model, good at conversation, writing and many languages. Reasons before answering.", "ja": "会話・文章作成・多言語に強い Qwen ファミリーのモデル。 回答の前に推論します。"}, "autor": "Qwen", "logo": "logos/qwen-4541937d070c.webp"},
  {"id": "qwen2.5-coder-7b", "nome": "Qwen2.5 Coder 7B", "repo": "Qwen/Qwen2.5-Coder-7B-Instruct-GGUF", "arquivos": [{"nome": "qwen2.5-coder-7b-instruct-q4_k_m.gguf", "tamanho": 5046586572}], "familia": "Qwen", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/Qwen/Qwen2.5-Coder-7B-Instruct-GGUF/blob/main/LICENSE", "parametrosB": 7.6, "camadas": 28, "kvBytesPorToken": 57344, "contextoMaximo": 32768, "tags": ["codigo"], "descricao": {"pt": "Modelo da família Qwen, bom em conversa, escrita e várias línguas. Especializado em programação.", "en": "A Qwen family model, good at conversation, writing and many languages. Specialised in programming.", "ja": "会話・文章作成・多言語に強い Qwen ファミリーのモデル。 プログラミングに特化しています。"}, "autor": "Qwen", "logo": "logos/qwen-4541937d070c.webp"},
  {"id": "qwen2.5-coder-14b", "nome": "Qwen2.5 Coder 14B", "repo": "Qwen/Qwen2.5-Coder-14B-Instruct-GGUF", "arquivos": [{"nome": "qwen2.5-coder-14b-instruct-q4_k_m.gguf", "tamanho": 9663676416}], "familia": "Qwen", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/Qwen/Qwen2.5-Coder-14B-Instruct-GGUF/blob/main/LICENSE", "parametrosB": 14.7, "camadas": 48, "kvBytesPorToken": 196608, "contextoMaximo": 32768, "tags": ["codigo"], "descricao": {"pt": "Modelo da família Qwen, bom em conversa, escrita e várias línguas. Especializado em programação.", "en": "A Qwen family model, good at conversation, writing and many languages. Specialised in programming.", "ja": "会話・文章作成・多言語に強い Qwen ファミリーのモデル。 プログラミングに特化しています。"}, "autor": "Qwen", "logo": "logos/qwen-4541937d070c.webp"},
  {"id": "ministral-3-3b", "nome": "Ministral 3 3B", "repo": "mistralai/Ministral-3-3B-Instruct-GGUF", "arquivos": [{"nome": "Ministral-3-3B-Instruct-Q4_K_M.gguf", "tamanho": 2254857830}], "familia": "Mistral", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/mistralai/Ministral-3-3B-Instruct-GGUF/blob/main/LICENSE", "parametrosB": 3.4, "camadas": 26, "kvBytesPorToken": 106496, "contextoMaximo": 131072, "tags": ["leve"], "descricao": {"pt": "Modelo compacto da Mistral AI, rápido e bom para o dia a dia.", "en": "A compact Mistral AI model, fast and good for everyday tasks.", "ja": "高速で日常の作業に向いた Mistral AI のコンパクトなモデル。"}, "autor": "mistralai", "logo": "logos/mistralai-1e38c626f868.webp"},
  {"id": "ministral-3-8b", "nome": "Ministral 3 8B", "repo": "mistralai/Ministral-3-8B-Instruct-GGUF", "arquivos": [{"nome": "Ministral-3-8B-Instruct-Q4_K_M.gguf", "tamanho": 5583457484}], "familia": "Mistral", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/mistralai/Ministral-3-8B-Instruct-GGUF/blob/main/LICENSE", "parametrosB": 8.4, "camadas": 34, "kvBytesPorToken": 139264, "contextoMaximo": 131072, "tags": [], "descricao": {"pt": "Modelo compacto da Mistral AI, rápido e bom para o dia a dia.", "en": "A compact Mistral AI model, fast and good for everyday tasks.", "ja": "高速で日常の作業に向いた Mistral AI のコンパクトなモデル。"}, "autor": "mistralai", "logo": "logos/mistralai-1e38c626f868.webp"},
  {"id": "ministral-3-14b", "nome": "Ministral 3 14B", "repo": "mistralai/Ministral-3-14B-Instruct-GGUF", "arquivos": [{"nome": "Ministral-3-14B-Instruct-Q4_K_M.gguf", "tamanho": 9126805504}], "familia": "Mistral", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/mistralai/Ministral-3-14B-Instruct-GGUF/blob/main/LICENSE", "parametrosB": 13.9, "camadas": 40, "kvBytesPorToken": 163840, "contextoMaximo": 131072, "tags": [], "descricao": {"pt": "Modelo compacto da Mistral AI, rápido e bom para o dia a dia.", "en": "A compact Mistral AI model, fast and good for everyday tasks.", "ja": "高速で日常の作業に向いた Mistral AI のコンパクトなモデル。"}, "autor": "mistralai", "logo": "logos/mistralai-1e38c626f868.webp"},
  {"id": "gemma-4-e4b", "nome": "Gemma 4 E4B", "repo": "google/gemma-4-e4b-it-GGUF", "arquivos": [{"nome": "gemma-4-e4b-it-Q4_K_M.gguf", "tamanho": 5368709120}], "familia": "Gemma", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/google/gemma-4-e4b-it-GGUF/blob/main/LICENSE", "parametrosB": 8.0, "camadas": 42, "kvBytesPorToken": 86016, "contextoMaximo": 131072, "tags": ["leve"], "descricao": {"pt": "Modelo aberto do Google, equilibrado entre qualidade e tamanho.", "en": "An open Google model, balanced between quality and size.", "ja": "品質とサイズのバランスがとれた Google のオープンモデル。"}, "autor": "google", "logo": "logos/google-6c4729ccdedc.webp"},
  {"id": "gemma-4-12b", "nome": "Gemma 4 12B", "repo": "google/gemma-4-12b-it-GGUF", "arquivos": [{"nome": "gemma-4-12b-it-Q4_K_M.gguf", "tamanho": 8053063680}], "familia": "Gemma", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/google/gemma-4-12b-it-GGUF/blob/main/LICENSE", "parametrosB": 12.2, "camadas": 48, "kvBytesPorToken": 196608, "contextoMaximo": 131072, "tags": [], "descricao": {"pt": "Modelo aberto do Google, equilibrado entre qualidade e tamanho.", "en": "An open Google model, balanced between quality and size.", "ja": "品質とサイズのバランスがとれた Google のオープンモデル。"}, "autor": "google", "logo": "logos/google-6c4729ccdedc.webp"},
  {"id": "phi-4-mini", "nome": "Phi-4 mini", "repo": "microsoft/Phi-4-mini-instruct-GGUF", "arquivos": [{"nome": "Phi-4-mini-instruct-Q4_K_M.gguf", "tamanho": 2684354560}], "familia": "Phi", "licenca": "MIT", "licencaUrl": "https://huggingface.co/microsoft/Phi-4-mini-instruct-GGUF/blob/main/LICENSE", "parametrosB": 3.8, "camadas": 32, "kvBytesPorToken": 131072, "contextoMaximo": 131072, "tags": ["leve"], "descricao": {"pt": "Modelo da Microsoft que rende muito para o seu tamanho.", "en": "A Microsoft model that does a lot for its size.", "ja": "サイズの割に高い性能を持つ Microsoft のモデル。"}, "autor": "microsoft", "logo": "logos/microsoft-efa4575bb72e.webp"},
  {"id": "phi-4", "nome": "Phi-4", "repo": "microsoft/phi-4-gguf", "arquivos": [{"nome": "phi-4-Q4_K_M.gguf", "tamanho": 9771050598}], "familia": "Phi", "licenca": "MIT", "licencaUrl": "https://huggingface.co/microsoft/phi-4-gguf/blob/main/LICENSE", "parametrosB": 14.7, "camadas": 40, "kvBytesPorToken": 204800, "contextoMaximo": 16384, "tags": ["raciocinio"], "descricao": {"pt": "Modelo da Microsoft que rende muito para o seu tamanho. Raciocina antes de responder.", "en": "A Microsoft model that does a lot for its size. Reasons before answering.", "ja": "サイズの割に高い性能を持つ Microsoft のモデル。 回答の前に推論します。"}, "autor": "microsoft", "logo": "logos/microsoft-efa4575bb72e.webp"},
  {"id": "deepseek-r1-distill-qwen-7b", "nome": "DeepSeek R1 Distill Qwen 7B", "repo": "deepseek-ai/DeepSeek-R1-Distill-Qwen-7B-GGUF", "arquivos": [{"nome": "DeepSeek-R1-Distill-Qwen-7B-Q4_K_M.gguf", "tamanho": 5046586572}], "familia": "DeepSeek", "licenca": "MIT", "licencaUrl": "https://huggingface.co/deepseek-ai/DeepSeek-R1-Distill-Qwen-7B-GGUF/blob/main/LICENSE", "parametrosB": 7.6, "camadas": 28, "kvBytesPorToken": 57344, "contextoMaximo": 131072, "tags": ["raciocinio"], "descricao": {"pt": "Modelo que pensa passo a passo antes de responder. Raciocina antes de responder.", "en": "A model that thinks step by step before answering. Reasons before answering.", "ja": "回答の前に段階的に考えるモデル。 回答の前に推論します。"}, "autor": "deepseek-ai", "logo": "logos/deepseek-ai-ee1a818dcdb6.webp"},
  {"id": "deepseek-r1-distill-qwen-14b", "nome": "DeepSeek R1 Distill Qwen 14B", "repo": "deepseek-ai/DeepSeek-R1-Distill-Qwen-14B-GGUF", "arquivos": [{"nome": "DeepSeek-R1-Distill-Qwen-14B-Q4_K_M.gguf", "tamanho": 9663676416}], "familia": "DeepSeek", "licenca": "MIT", "licencaUrl": "https://huggingface.co/deepseek-ai/DeepSeek-R1-Distill-Qwen-14B-GGUF/blob/main/LICENSE", "parametrosB": 14.8, "camadas": 48, "kvBytesPorToken": 196608, "contextoMaximo": 131072, "tags": ["raciocinio"], "descricao": {"pt": "Modelo que pensa passo a passo antes de responder. Raciocina antes de responder.", "en": "A model that thinks step by step before answering. Reasons before answering.", "ja": "回答の前に段階的に考えるモデル。 回答の前に推論します。"}, "autor": "deepseek-ai", "logo": "logos/deepseek-ai-ee1a818dcdb6.webp"},
  {"id": "granite-4.2-3b", "nome": "Granite 4.2 3B", "repo": "ibm-granite/granite-4.2-3b-instruct-GGUF", "arquivos": [{"nome": "granite-4.2-3b-instruct-Q4_K_M.gguf", "tamanho": 2254857830}], "familia": "Granite", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/ibm-granite/granite-4.2-3b-instruct-GGUF/blob/main/LICENSE", "parametrosB": 3.4, "camadas": 40, "kvBytesPorToken": 81920, "contextoMaximo": 131072, "tags": ["leve"], "descricao": {"pt": "Modelo da IBM feito para trabalho e documentos.", "en": "An IBM model built for work and documents.", "ja": "仕事や文書向けに作られた IBM のモデル。"}, "autor": "ibm-granite", "logo": "logos/ibm-granite-f4050a44771a.webp"},
  {"id": "granite-4.2-8b", "nome": "Granite 4.2 8B", "repo": "ibm-granite/granite-4.2-8b-instruct-GGUF", "arquivos": [{"nome": "granite-4.2-8b-instruct-Q4_K_M.gguf", "tamanho": 5368709120}], "familia": "Granite", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/ibm-granite/granite-4.2-8b-instruct-GGUF/blob/main/LICENSE", "parametrosB": 8.2, "camadas": 40, "kvBytesPorToken": 163840, "contextoMaximo": 131072, "tags": [], "descricao": {"pt": "Modelo da IBM feito para trabalho e documentos.", "en": "An IBM model built for work and documents.", "ja": "仕事や文書向けに作られた IBM のモデル。"}, "autor": "ibm-granite", "logo": "logos/ibm-granite-f4050a44771a.webp"},
  {"id": "qwen3.8-27b", "nome": "Qwen3.8 27B", "repo": "Qwen/Qwen3.8-27B-GGUF", "arquivos": [{"nome": "Qwen3.8-27B-Q4_K_M.gguf", "tamanho": 17716740096}], "familia": "Qwen", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/Qwen/Qwen3.8-27B-GGUF/blob/main/LICENSE", "parametrosB": 27.0, "camadas": 64, "kvBytesPorToken": 262144, "contextoMaximo": 262144, "tags": ["raciocinio"], "descricao": {"pt": "Modelo da família Qwen, bom em conversa, escrita e várias línguas. Raciocina antes de responder.", "en": "A Qwen family model, good at conversation, writing and many languages. Reasons before answering.", "ja": "会話・文章作成・多言語に強い Qwen ファミリーのモデル。 回答の前に推論します。"}, "autor": "Qwen", "logo": "logos/qwen-4541937d070c.webp", "descoberto": true},
  {"id": "granite-4.2-30b", "nome": "Granite 4.2 30B", "repo": "ibm-granite/granite-4.2-30b-instruct-GGUF", "arquivos": [{"nome": "granite-4.2-30b-instruct-Q4_K_M.gguf", "tamanho": 19649475379}], "familia": "Granite", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/ibm-granite/granite-4.2-30b-instruct-GGUF/blob/main/LICENSE", "parametrosB": 30.0, "camadas": 64, "kvBytesPorToken": 262144, "contextoMaximo": 131072, "tags": [], "descricao": {"pt": "Modelo da IBM feito para trabalho e documentos.", "en": "An IBM model built for work and documents.", "ja": "仕事や文書向けに作られた IBM のモデル。"}, "autor": "ibm-granite", "logo": "logos/ibm-granite-f4050a44771a.webp", "descoberto": true},
  {"id": "gemma-4-31b", "nome": "Gemma 4 31B", "repo": "google/gemma-4-31b-it-GGUF", "arquivos": [{"nome": "gemma-4-31b-it-Q4_K_M.gguf", "tamanho": 20293720473}], "familia": "Gemma", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/google/gemma-4-31b-it-GGUF/blob/main/LICENSE", "parametrosB": 31.0, "camadas": 62, "kvBytesPorToken": 253952, "contextoMaximo": 131072, "tags": [], "descricao": {"pt": "Modelo aberto do Google, equilibrado entre qualidade e tamanho.", "en": "An open Google model, balanced between quality and size.", "ja": "品質とサイズのバランスがとれた Google のオープンモデル。"}, "autor": "google", "logo": "logos/google-6c4729ccdedc.webp", "descoberto": true},
  {"id": "gemma-4-26b-a4b", "nome": "Gemma 4 26B A4B", "repo": "google/gemma-4-26b-a4b-it-GGUF", "arquivos": [{"nome": "gemma-4-26b-a4b-it-Q4_K_M.gguf", "tamanho": 17072495001}], "familia": "Gemma", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/google/gemma-4-26b-a4b-it-GGUF/blob/main/LICENSE", "parametrosB": 26.0, "camadas": 46, "kvBytesPorToken": 94208, "contextoMaximo": 131072, "tags": [], "descricao": {"pt": "Modelo aberto do Google, equilibrado entre qualidade e tamanho.", "en": "An open Google model, balanced between quality and size.", "ja": "品質とサイズのバランスがとれた Google のオープンモデル。"}, "autor": "google", "logo": "logos/google-6c4729ccdedc.webp", "descoberto": true},
  {"id": "gemma-4-e2b", "nome": "Gemma 4 E2B", "repo": "google/gemma-4-e2b-it-GGUF", "arquivos": [{"nome": "gemma-4-e2b-it-Q4_K_M.gguf", "tamanho": 3435973836}], "familia": "Gemma", "licenca": "Apache 2.0", "licencaUrl": "https://huggingface.co/google/gemma-4-e2b-it-GGUF/blob/main/LICENSE", "parametrosB": 5.1, "camadas": 35, "kvBytesPorToken": 71680, "contextoMaximo": 131072, "tags": ["leve"], "descricao": {"pt": "Modelo aberto do Google, equilibrado entre qualidade e tamanho.", "en": "An open Google model, balanced between quality and size.", "ja": "品質とサイズのバランスがとれた Google のオープンモデル。"}, "autor": "google", "logo": "logos/google-6c4729ccdedc.webp", "descoberto": true}
 ]})json";
  return kTexto;
}

} // namespace catalogo

} // namespace zerezi
