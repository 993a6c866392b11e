#include "ia_local/hub_de_modelos.hpp"

#include <algorithm>
#include <utility>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/veredito.hpp"
#include "textos/idioma.hpp"
#include "textos/tabelas.hpp"

namespace zerezi {

namespace campo = base::campo;

namespace catalogo {
namespace {

constexpr const char* kSemResposta = "sem resposta";
constexpr const char* kSemHub = "Não consegui falar com o Hugging Face agora.";

namespace textos_do_hub {
using textos::Traducao;
constexpr Traducao kLinhas[] = {
    {kSemHub, "Couldn't reach Hugging Face right now.", "No pude conectar con Hugging Face ahora.",
     "現在 Hugging Face に接続できませんでした。"},
};
textos::RegistroDeTabela registro(kLinhas);
} // namespace textos_do_hub
constexpr std::string_view kPrefixoDaLicenca = "license:";

std::string minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = g_ascii_tolower(c);
  return r;
}

bool terminaSemCaixa(std::string_view s, std::string_view fim) {
  return s.size() >= fim.size() &&
         g_ascii_strncasecmp(s.data() + s.size() - fim.size(), fim.data(), fim.size()) == 0;
}

// The first "license:…" tag without its prefix.
std::string licencaDasTags(const nlohmann::json& j) {
  const auto* tags = campo::membro(j, "tags");
  if (!tags || !tags->is_array()) return {};
  for (const auto& t : *tags) {
    const std::string s = campo::comoTexto(t);
    if (s.starts_with(kPrefixoDaLicenca)) return s.substr(kPrefixoDaLicenca.size());
  }
  return {};
}

std::string escapar(std::string_view s) {
  gchar* e = g_uri_escape_string(std::string(s).c_str(), nullptr, FALSE);
  std::string r = e;
  g_free(e);
  return r;
}

// "/api/models/<owner>/<name>", each segment encoded so that an id can never
// add a query, a fragment or a step up to the path.
std::string caminhoDoRepositorio(std::string_view id) {
  std::string r = "/api/models";
  std::size_t i = 0;
  for (;;) {
    const std::size_t barra = id.find('/', i);
    const auto segmento = id.substr(i, barra == std::string_view::npos ? std::string_view::npos : barra - i);
    std::string e = escapar(segmento);
    if (e == "." || e == "..") {
      std::string pontos;
      for (std::size_t k = 0; k < e.size(); ++k) pontos += "%2E";
      e = pontos;
    }
    r += "/" + e;
    if (barra == std::string_view::npos) return r;
    i = barra + 1;
  }
}

nlohmann::json lerJson(std::string_view texto) { return campo::deFora<nlohmann::json>(texto); }

} // namespace
} // namespace catalogo

std::string ResultadoDaBusca::autor() const { return id.substr(0, id.find('/')); }

std::string ResultadoDaBusca::nome() const {
  const auto barra = id.rfind('/');
  return barra == std::string::npos ? id : id.substr(barra + 1);
}

std::int64_t OpcaoDoRepositorio::tamanho() const {
  std::int64_t t = 0;
  for (const auto& a : arquivos) t += a.tamanho;
  return t;
}

ModeloParaBaixar RepositorioHf::paraBaixar(const OpcaoDoRepositorio& opcao) const {
  ModeloParaBaixar m;
  std::string base;
  for (char c : id) {
    if (c == '/')
      base += "--";
    else
      base += c;
  }
  m.id = catalogo::minusculas(base + "-" + opcao.rotulo);
  const auto barra = id.rfind('/');
  m.nome = (barra == std::string::npos ? id : id.substr(barra + 1)) + " " + opcao.rotulo;
  m.repo = id;
  m.arquivos = opcao.arquivos;
  m.licenca = licenca;
  m.licencaUrl = licencaUrl;
  m.curado = false;
  return m;
}

namespace catalogo {

std::string textoSemRespostaDoHub() { return t(kSemHub); }

std::vector<ResultadoDaBusca> lerBuscaHf(std::string_view resposta) {
  std::vector<ResultadoDaBusca> r;
  const auto j = lerJson(resposta);
  if (!j.is_array()) return r;
  for (const auto& item : j) {
    if (!item.is_object()) continue;
    ResultadoDaBusca b;
    b.id = campo::formaDeTexto(item, "id");
    if (b.id.empty()) b.id = campo::formaDeTexto(item, "modelId");
    if (b.id.find('/') == std::string::npos) continue;
    b.downloads = campo::inteiro(item, "downloads").value_or(0);
    b.likes = campo::inteiro(item, "likes").value_or(0);
    b.licenca = licencaDasTags(item);
    r.push_back(std::move(b));
  }
  return r;
}

RepositorioHf lerRepositorioHf(const std::string& id, std::string_view informacoes, std::string_view arvore,
                               const std::string& hub) {
  const auto detalhes = lerJson(informacoes);
  if (!detalhes.is_object()) throw ErroDoHub(ErroDoHub::Tipo::decodificacao, "detalhes do repositório inesperados");
  RepositorioHf r;
  r.id = id;
  // The hub sends false, or a text naming the kind of gate.
  if (const auto* g = campo::membro(detalhes, "gated")) r.restrito = !(g->is_boolean() && !g->get<bool>());
  const auto* card = campo::membro(detalhes, "cardData");
  const bool temCard = card && card->is_object();
  if (temCard) r.licenca = campo::formaDeTexto(*card, "license");
  if (r.licenca.empty()) r.licenca = licencaDasTags(detalhes);
  if (temCard) r.licencaUrl = campo::formaDeTexto(*card, "license_link");
  if (!r.licencaUrl.starts_with("http")) r.licencaUrl = hub + "/" + id;

  const auto lista = lerJson(arvore);
  if (!lista.is_array()) throw ErroDoHub(ErroDoHub::Tipo::decodificacao, "árvore do repositório inesperada");
  // Groups in the order their first file appeared.
  std::vector<std::pair<std::string, std::vector<ArquivoDoModelo>>> grupos;
  for (const auto& item : lista) {
    if (!item.is_object() || campo::formaDeTexto(item, "type") != "file") continue;
    ArquivoDoModelo a;
    a.nome = campo::formaDeTexto(item, "path");
    if (!terminaSemCaixa(a.nome, ".gguf") || !nomeDeArquivoSeguro(a.nome)) continue;
    // Projectors of vision models are no model of their own.
    if (minusculas(a.nome).find("mmproj") != std::string::npos) continue;
    if (const auto* s = campo::membro(item, "size")) {
      if (!s->is_number()) throw ErroDoHub(ErroDoHub::Tipo::decodificacao, "tamanho de arquivo inesperado");
      a.tamanho = campo::comoInteiro(*s).value_or(0);
    }
    if (const auto* lfs = campo::membro(item, "lfs"); lfs && lfs->is_object())
      a.sha256 = minusculas(campo::formaDeTexto(*lfs, "oid"));
    const auto parte = parteDoArquivo(a.nome);
    std::string chave = parte ? a.nome.substr(0, parte->inicio) + ".gguf" : a.nome;
    auto it = std::find_if(grupos.begin(), grupos.end(), [&](const auto& g) { return g.first == chave; });
    if (it == grupos.end()) {
      grupos.emplace_back(std::move(chave), std::vector<ArquivoDoModelo>{});
      it = std::prev(grupos.end());
    }
    it->second.push_back(std::move(a));
  }
  for (auto& [chave, arquivos] : grupos) {
    std::sort(arquivos.begin(), arquivos.end(), [](const auto& x, const auto& y) { return x.nome < y.nome; });
    if (const auto parte = parteDoArquivo(arquivos.front().nome);
        parte && parte->partes != static_cast<int>(arquivos.size()))
      continue; // a part is missing: the set cannot be loaded
    std::string nome = chave.substr(chave.rfind('/') == std::string::npos ? 0 : chave.rfind('/') + 1);
    if (terminaSemCaixa(nome, ".gguf")) nome.resize(nome.size() - 5);
    OpcaoDoRepositorio o;
    o.rotulo = EspecificacaoDoModelo::quantizacaoDoNome(nome).value_or(nome);
    o.arquivos = std::move(arquivos);
    r.opcoes.push_back(std::move(o));
  }
  std::stable_sort(r.opcoes.begin(), r.opcoes.end(),
                   [](const auto& x, const auto& y) { return x.tamanho() < y.tamanho(); });
  return r;
}

} // namespace catalogo

base::Tarefa<std::vector<ResultadoDaBusca>> CatalogoIaLocal::buscarNoHuggingFace(std::string texto) {
  gchar* aparado = g_strstrip(g_strdup(texto.c_str()));
  texto = aparado;
  g_free(aparado);
  if (texto.empty()) co_return std::vector<ResultadoDaBusca>{};
  const std::string endereco =
      hub + "/api/models?search=" + catalogo::escapar(texto) + "&filter=gguf&sort=downloads&direction=-1&limit=30";
  auto busca = buscar(endereco);
  std::optional<std::string> corpo = co_await std::move(busca);
  if (!corpo) throw ErroDoHub(ErroDoHub::Tipo::rede, catalogo::kSemResposta);
  co_return catalogo::lerBuscaHf(*corpo);
}

base::Tarefa<RepositorioHf> CatalogoIaLocal::abrirRepositorio(std::string id) {
  const std::string base = hub + catalogo::caminhoDoRepositorio(id);
  auto pedidoDetalhes = buscar(base + "?expand%5B%5D=gated&expand%5B%5D=cardData&expand%5B%5D=tags");
  std::optional<std::string> detalhes = co_await std::move(pedidoDetalhes);
  if (!detalhes) throw ErroDoHub(ErroDoHub::Tipo::rede, catalogo::kSemResposta);
  auto pedidoArvore = buscar(base + "/tree/main?recursive=true");
  std::optional<std::string> arvore = co_await std::move(pedidoArvore);
  if (!arvore) throw ErroDoHub(ErroDoHub::Tipo::rede, catalogo::kSemResposta);
  co_return catalogo::lerRepositorioHf(id, *detalhes, *arvore, hub);
}

} // namespace zerezi
