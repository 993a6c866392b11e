// The manifest: where it lives, its signature and its reading.
#include <glib.h>
#include <libsoup/soup.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/desktop/updater.hpp"
#include "app/desktop/updater_privado.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "sync/primitivas_cripto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::chrono::milliseconds kPrazoDoManifesto{20000};
constexpr const char* kSemAssinatura = "o manifesto de atualização não traz uma assinatura válida";

std::string aparado(std::string s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return {};
  return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

std::string minusculo(const std::string& s) {
  gchar* b = g_ascii_strdown(s.c_str(), static_cast<gssize>(s.size()));
  std::string r = b;
  g_free(b);
  return r;
}

bool terminaCom(const std::string& s, std::string_view fim) {
  return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

// One GET of the manifest's host within the manifest's time limit.
base::Tarefa<transporte::RespostaHttp> pedirAoHost(std::string endereco) {
  const auto cliente = atualizacao::clienteDoHost();
  transporte::PedidoHttp pedido("GET", endereco);
  pedido.cabecalho("User-Agent", atualizacao::agenteDoUsuario());
  auto envio = transporte::pedirTexto(*cliente, pedido, kPrazoDoManifesto);
  co_return co_await std::move(envio);
}

} // namespace

namespace atualizacao {

std::string textoDoMembro(const nlohmann::json& mapa, const char* nome) {
  const auto it = mapa.find(nome);
  if (it == mapa.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
  return it->dump();
}

std::string textoDoMembroOu(const nlohmann::json& mapa, const char* nome, const char* alternativo) {
  const auto it = mapa.find(nome);
  return it == mapa.end() || it->is_null() ? textoDoMembro(mapa, alternativo) : textoDoMembro(mapa, nome);
}

std::int64_t inteiroDoMembro(const nlohmann::json& mapa, const char* nome, std::int64_t padrao) {
  const auto it = mapa.find(nome);
  if (it == mapa.end() || it->is_null()) return padrao;
  if (it->is_number_unsigned()) {
    const auto n = it->get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(n);
  } else if (it->is_number_integer()) {
    return it->get<std::int64_t>();
  } else if (it->is_number_float()) {
    // Truncated, but only where an integer can hold it: a version or a size
    // beyond that is no number of ours.
    const double d = std::trunc(it->get<double>());
    if (std::isfinite(d) && d >= -9.2e18 && d <= 9.2e18) return static_cast<std::int64_t>(d);
  } else {
    throw std::invalid_argument(std::string("campo ") + nome + " não é um número");
  }
  throw std::invalid_argument(std::string("campo ") + nome + " fora do alcance");
}

const nlohmann::json& membroOu(const nlohmann::json& mapa, const char* nome, const char* alternativo) {
  static const nlohmann::json nulo;
  auto it = mapa.find(nome);
  if (it != mapa.end() && !it->is_null()) return *it;
  it = mapa.find(alternativo);
  return it == mapa.end() ? nulo : *it;
}

std::unique_ptr<transporte::ClienteHttp> clienteDoHost(std::chrono::seconds inatividade) {
  const std::string ca = Updater::instance().ancoras.autoridade;
  if (ca.empty())
    return inatividade.count() > 0 ? std::make_unique<transporte::ClienteHttp>(inatividade)
                                   : std::make_unique<transporte::ClienteHttp>();
  SoupSession* sessao = soup_session_new();
  if (GTlsDatabase* confianca = g_tls_file_database_new(ca.c_str(), nullptr)) {
    soup_session_set_tls_database(sessao, confianca);
    g_object_unref(confianca);
  }
  if (inatividade.count() > 0) soup_session_set_timeout(sessao, static_cast<guint>(inatividade.count()));
  return transporte::ClienteHttp::adotar(sessao);
}

std::string agenteDoUsuario() { return "ChatZereziIA/" + registry::versaoDoApp(); }

bool assinadoPor(std::string_view documento, std::string_view assinatura, std::string_view chave) {
  try {
    std::string publica, sig;
    if (!primitivas::deB64Padrao(chave, publica) || !primitivas::deB64Padrao(assinatura, sig)) return false;
    return primitivas::verificarEd25519(publica, documento, sig);
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace atualizacao

UpdateInfo UpdateInfo::fromJson(const nlohmann::json& mapa) {
  using namespace atualizacao;
  if (!mapa.is_object()) throw std::invalid_argument("manifesto não é um objeto");
  UpdateInfo u;
  u.versionCode = inteiroDoMembro(mapa, "version_code", 0);
  u.versionName = textoDoMembro(mapa, "version_name");
  u.url = textoDoMembro(mapa, "url");
  u.sha256 = minusculo(textoDoMembro(mapa, "sha256"));
  u.notas = textoDoMembroOu(mapa, "notas", "notes");
  u.detalhes = SecaoDetalhesLancamento::listaDoJson(membroOu(mapa, "detalhes", "details"));
  u.tamanho = inteiroDoMembro(mapa, "tamanho", 0);
  if (const auto it = mapa.find("obrigatoria"); it != mapa.end() && !it->is_null()) {
    if (!it->is_boolean()) throw std::invalid_argument("campo obrigatoria não é verdadeiro nem falso");
    u.obrigatoria = it->get<bool>();
  }
  if (const auto it = mapa.find("instalador"); it != mapa.end() && it->is_object())
    for (auto m = it->begin(); m != it->end(); ++m) u.instalador.emplace(m.key(), m.value());
  if (const auto it = mapa.find("auto_update"); it != mapa.end() && it->is_boolean() && !it->get<bool>())
    u.autoUpdate = false;
  if (const auto it = mapa.find("variantes"); it != mapa.end()) {
    bool valido = it->is_object();
    if (valido)
      for (const auto& v : *it) valido = valido && v.is_object();
    if (!valido) throw std::invalid_argument("campo variantes inválido");
  }
  return u;
}

std::optional<PacoteLinux> UpdateInfo::pacoteLinux(ModoInstalacaoLinux modo) const {
  using namespace atualizacao;
  if (modo == ModoInstalacaoLinux::pacoteDeb) {
    const nlohmann::json inst(instalador);
    const std::string endereco = textoDoMembro(inst, "url");
    if (!terminaCom(minusculo(endereco), ".deb")) return std::nullopt;
    std::int64_t tam = 0;
    try {
      tam = inteiroDoMembro(inst, "tamanho", 0);
    } catch (const std::invalid_argument&) {
      return std::nullopt;
    }
    return PacoteLinux{endereco, minusculo(textoDoMembro(inst, "sha256")), tam};
  }
  if (!terminaCom(minusculo(url), ".tar.gz")) return std::nullopt;
  return PacoteLinux{url, sha256, tamanho};
}

std::string Updater::enderecoDoManifesto() {
  const auto& a = instance().ancoras;
  const std::string host = transporte::semBarrasNoFim(a.host);
  if (host.empty() || a.pasta.empty()) return {};
  return host + "/dl/" + a.pasta + "/linux/update-linux.json";
}

std::string Updater::chaveDoManifesto() { return aparado(instance().ancoras.chave); }

std::string Updater::enderecoDaAssinatura() {
  const std::string m = enderecoDoManifesto();
  return m.empty() ? m : m + ".sig";
}

base::Tarefa<UpdateInfo> Updater::_manifesto() {
  const std::string endereco = enderecoDoManifesto();
  if (endereco.empty()) throw std::runtime_error(t("o endereço das atualizações não foi configurado nesta versão"));
  auto leitura = pedirAoHost(endereco);
  const transporte::RespostaHttp resposta = co_await std::move(leitura);
  if (resposta.status >= 400) throw std::runtime_error("manifesto respondeu " + std::to_string(resposta.status));
  // The package's address and hash come from here: nothing of an unsigned
  // or altered manifest is read.
  const std::string chave = chaveDoManifesto();
  if (chave.empty()) throw std::runtime_error(t(kSemAssinatura));
  auto leituraDaAssinatura = pedirAoHost(enderecoDaAssinatura());
  const transporte::RespostaHttp assinatura = co_await std::move(leituraDaAssinatura);
  if (assinatura.status != 200 || !atualizacao::assinadoPor(resposta.corpo, aparado(assinatura.corpo), chave))
    throw std::runtime_error(t(kSemAssinatura));
  const auto doc = nlohmann::json::parse(resposta.corpo, nullptr, false);
  if (doc.is_discarded()) throw std::runtime_error("manifesto não é JSON");
  if (!doc.is_object()) throw std::runtime_error("manifesto não é um objeto");
  co_return UpdateInfo::fromJson(doc);
}

} // namespace zerezi
