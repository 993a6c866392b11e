#include "vexo/nucleo/idiomas.hpp"

#include <glib.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/sinal.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/preferencias/store.hpp"
#include "rede/transporte_http.hpp"
#include "sync/primitivas_cripto.hpp"
#include "vexo/nucleo/api.hpp"

namespace zerezi {

namespace {

constexpr std::chrono::milliseconds kPrazoDoDownload{8000};
constexpr const char* kProdutoDosIdiomas = "vexo-relatos";
constexpr const char* kBaseDosArquivos = "/i18n/v1/";
constexpr const char* kPastaDosArquivos = "/i18n/v1/vexo-relatos/";

struct Baixado {
  int status = 0;
  std::string corpo;
  std::string assinatura;
};

// One GET within the time limit, head and body alike.
base::Tarefa<Baixado> baixar(std::string endereco) {
  base::Cancelamento fim;
  transporte::Prazo prazo(kPrazoDoDownload, fim);
  transporte::ClienteHttp cliente;
  transporte::PedidoHttp pedido("GET", endereco, fim);
  auto envio = transporte::sendOrThrow(cliente, pedido, kPrazoDoDownload);
  auto resposta = co_await std::move(envio);
  Baixado b;
  b.status = resposta.status();
  b.assinatura = resposta.cabecalho("x-i18n-assinatura");
  if (b.status == 200) {
    auto leitura = resposta.lerTudo();
    b.corpo = co_await std::move(leitura);
  }
  co_return b;
}

// The first "ed25519=" value of the header, up to a ";".
std::string assinaturaDoCabecalho(std::string_view cabecalho) {
  const auto i = cabecalho.find("ed25519=");
  if (i == std::string_view::npos) return {};
  auto resto = cabecalho.substr(i + 8);
  resto = resto.substr(0, resto.find(';'));
  return std::string(resto);
}

struct Origem {
  std::string esquema, host;
  int porta = -1;
  bool operator==(const Origem&) const = default;
};

std::optional<Origem> origemDe(GUri* uri) {
  if (!uri || !g_uri_get_host(uri)) return std::nullopt;
  const std::string esquema = g_uri_get_scheme(uri);
  int porta = g_uri_get_port(uri);
  if (porta < 0) porta = esquema == "https" ? 443 : esquema == "http" ? 80 : -1;
  gchar* host = g_ascii_strdown(g_uri_get_host(uri), -1);
  Origem o{esquema, host, porta};
  g_free(host);
  return o;
}

bool utf8Valido(std::string_view s) { return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr); }

} // namespace

VexoIdiomas::VexoIdiomas(Embutidos embutidos, ArmazemDePreferencias* preferencias, std::string chavePublica,
                         std::string origem)
    : embutidos_(std::move(embutidos)), preferencias_(preferencias), chavePublica_(std::move(chavePublica)),
      origem_(std::move(origem)), escopo_(std::make_unique<base::EscopoDeTarefas>()) {}

VexoIdiomas::~VexoIdiomas() = default;

VexoIdiomas& VexoIdiomas::compartilhado() {
  // Kept to the end of the process, as its refresh may still be running.
  static auto* idiomas = new VexoIdiomas({});
  return *idiomas;
}

void VexoIdiomas::definirEmbutidos(Embutidos embutidos) { embutidos_ = std::move(embutidos); }

ArmazemDePreferencias* VexoIdiomas::preferencias() const {
  if (preferencias_) return preferencias_;
  auto& store = Store::instance();
  return store.pronto() ? &store.preferencias() : nullptr;
}

std::optional<std::string> VexoIdiomas::substituto(std::string_view chave, std::string_view idioma) const {
  auto t = tabelas_.find(idioma);
  if (t == tabelas_.end()) return std::nullopt;
  auto it = t->second->find("vexo." + std::string(chave));
  if (it == t->second->end()) return std::nullopt;
  return it->second;
}

std::string VexoIdiomas::texto(std::string_view chave, std::string_view idioma) const {
  if (auto s = substituto(chave, idioma)) return *s;
  return embutidos_ ? embutidos_(chave, idioma) : std::string(chave);
}

bool VexoIdiomas::_assinada(std::string_view documento, std::string_view assinatura) const {
  try {
    std::string publica, sig;
    if (!primitivas::deB64Padrao(chavePublica_, publica) || !primitivas::deB64Padrao(assinatura, sig)) return false;
    return primitivas::verificarEd25519(publica, documento, sig);
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<nlohmann::json> VexoIdiomas::_idioma(std::string_view documento, std::string_view idioma) {
  auto j = nlohmann::json::parse(documento, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto nucleo = j.find("nucleo");
  if (nucleo == j.end() || !nucleo->is_object()) return std::nullopt;
  auto produto = nucleo->find("produto");
  if (produto == nucleo->end() || *produto != kProdutoDosIdiomas) return std::nullopt;
  auto lista = nucleo->find("idiomas");
  if (lista == nucleo->end() || !lista->is_array()) return std::nullopt;
  for (const auto& e : *lista) {
    if (!e.is_object()) continue;
    auto codigo = e.find("codigo");
    auto status = e.find("status");
    if (codigo != e.end() && codigo->is_string() && codigo->get_ref<const std::string&>() == idioma &&
        status != e.end() && *status == "completo")
      return e;
  }
  return std::nullopt;
}

bool VexoIdiomas::_aceitar(std::string_view arquivo, const nlohmann::json& entrada, const std::string& idioma) {
  try {
    auto hash = entrada.find("hash");
    if (hash == entrada.end() || !hash->is_string() ||
        primitivas::hex(primitivas::sha256(arquivo)) != hash->get_ref<const std::string&>())
      return false;
    auto j = nlohmann::json::parse(arquivo, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto produto = j.find("produto");
    auto lingua = j.find("idioma");
    auto chaves = j.find("chaves");
    if (produto == j.end() || *produto != kProdutoDosIdiomas || lingua == j.end() || !lingua->is_string() ||
        lingua->get_ref<const std::string&>() != idioma || chaves == j.end() || !chaves->is_object())
      return false;
    auto tabela = std::make_shared<std::map<std::string, std::string>>();
    for (auto it = chaves->begin(); it != chaves->end(); ++it)
      if (it->is_string()) (*tabela)[it.key()] = it->get<std::string>();
    tabelas_[idioma] = std::move(tabela);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string VexoIdiomas::_enderecoDoArquivo(std::string_view url) const {
  const std::string origem = origem_.empty() ? origemDosRelatos() : origem_;
  const std::string base = transporte::semBarrasNoFim(origem) + kBaseDosArquivos;
  const std::string alvo(url);
  gchar* resolvido = g_uri_resolve_relative(base.c_str(), alvo.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!resolvido) return {};
  std::string r = resolvido;
  g_free(resolvido);
  GUri* daBase = g_uri_parse(base.c_str(), G_URI_FLAGS_NONE, nullptr);
  GUri* doArquivo = g_uri_parse(r.c_str(), G_URI_FLAGS_NONE, nullptr);
  const auto o1 = origemDe(daBase), o2 = origemDe(doArquivo);
  const bool naPasta = doArquivo && std::string_view(g_uri_get_path(doArquivo)).starts_with(kPastaDosArquivos);
  if (daBase) g_uri_unref(daBase);
  if (doArquivo) g_uri_unref(doArquivo);
  if (!o1 || !o2 || !(*o1 == *o2) || !naPasta) return {};
  return r;
}

base::Tarefa<void> VexoIdiomas::carregarCache(std::string idioma) {
  try {
    auto* p = preferencias();
    if (!p) co_return;
    auto lista = p->texto(kChaveLista);
    auto sig = p->texto(kChaveAssinatura);
    auto arquivo = p->texto(kPrefixoDoIdioma + idioma);
    if (!lista || !sig || !arquivo || !_assinada(*lista, *sig)) co_return;
    auto entrada = _idioma(*lista, idioma);
    if (entrada) _aceitar(*arquivo, *entrada, idioma);
  } catch (const std::exception&) {
  }
}

base::Tarefa<void> VexoIdiomas::atualizar(std::string idioma) {
  if (!emAndamento_) {
    emAndamento_ = std::make_shared<base::Sinal>();
    escopo_->disparar(rodarAtualizacao(std::move(idioma), emAndamento_), "idiomas do relato");
  }
  auto fim = emAndamento_;
  co_await fim->esperar();
}

base::Tarefa<void> VexoIdiomas::rodarAtualizacao(std::string idioma, std::shared_ptr<base::Sinal> fim) {
  try {
    auto t = _atualizar(std::move(idioma));
    co_await std::move(t);
  } catch (const std::exception&) {
  }
  if (emAndamento_ == fim) emAndamento_.reset();
  fim->disparar();
}

base::Tarefa<void> VexoIdiomas::_atualizar(std::string idioma) {
  try {
    const std::string origem = origem_.empty() ? origemDosRelatos() : origem_;
    auto pedidoDaLista = baixar(transporte::semBarrasNoFim(origem) + kCaminhoDaLista);
    auto lista = co_await std::move(pedidoDaLista);
    if (lista.status != 200 || !utf8Valido(lista.corpo)) co_return;
    const std::string sig = assinaturaDoCabecalho(lista.assinatura);
    if (!_assinada(lista.corpo, sig)) co_return;
    auto entrada = _idioma(lista.corpo, idioma);
    if (!entrada) co_return;
    auto url = entrada->find("url");
    if (url == entrada->end() || !url->is_string()) co_return;
    const std::string endereco = _enderecoDoArquivo(url->get_ref<const std::string&>());
    if (endereco.empty()) co_return;
    auto pedidoDoArquivo = baixar(endereco);
    auto arquivo = co_await std::move(pedidoDoArquivo);
    if (arquivo.status != 200 || !utf8Valido(arquivo.corpo)) co_return;
    if (!_aceitar(arquivo.corpo, *entrada, idioma)) co_return;
    if (auto* p = preferencias()) {
      auto g1 = p->gravar(kChaveLista, lista.corpo);
      auto g2 = p->gravar(kChaveAssinatura, sig);
      auto g3 = p->gravar(kPrefixoDoIdioma + idioma, arquivo.corpo);
      co_await std::move(g1);
      co_await std::move(g2);
      co_await std::move(g3);
    }
  } catch (const std::exception&) {
  }
}

} // namespace zerezi
