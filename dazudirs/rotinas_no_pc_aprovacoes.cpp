// Which companion routines the person let run on this computer. A routine
// reaches every computer of the account, so the approval is asked here and
// bound to the instruction it was given for.
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/automacoes/automacoes.hpp"
#include "data/arquivo_atomico.hpp"
#include "dazudirs/rotinas_no_pc.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

std::string hexDaAprovacao(const std::string& texto) {
  gchar* h = g_compute_checksum_for_string(G_CHECKSUM_SHA256, texto.data(), static_cast<gssize>(texto.size()));
  std::string r = h;
  g_free(h);
  return r;
}

// Blocking. A missing or unreadable file approves nothing: the person is
// asked again, which is the safe side.
std::map<std::string, std::string> lerAprovadas(const std::string& caminho) {
  std::map<std::string, std::string> r;
  std::error_code ec;
  if (!fs::exists(caminho, ec)) return r;
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  const auto raiz = nlohmann::json::parse(s.str(), nullptr, false);
  if (!raiz.is_object()) return r;
  auto it = raiz.find("aprovadas");
  if (it == raiz.end() || !it->is_object()) return r;
  for (const auto& [id, digesto] : it->items())
    if (digesto.is_string()) r[id] = digesto.get<std::string>();
  return r;
}

} // namespace

AprovacoesDasRotinas& AprovacoesDasRotinas::instance() {
  static AprovacoesDasRotinas a;
  return a;
}

std::string AprovacoesDasRotinas::arquivo(const std::string& conta) {
  return plataforma::pastaDeSuporteDoAplicativo() + "/dazudirs-rotinas/" + hexDaAprovacao(conta) + ".json";
}

std::string AprovacoesDasRotinas::digesto(const std::string& instrucao) { return hexDaAprovacao(instrucao); }

std::optional<bool> AprovacoesDasRotinas::aprovada(const std::string& conta, const Automacao& a) {
  if (conta.empty()) return false;
  if (!lidas_.contains(conta)) {
    if (lendo_.insert(conta).second) tarefas_.disparar(_carregar(conta), "ler as rotinas aprovadas");
    return std::nullopt;
  }
  auto daConta = aprovadas_.find(conta);
  if (daConta == aprovadas_.end()) return false;
  auto it = daConta->second.find(a.id);
  return it != daConta->second.end() && it->second == digesto(a.instrucao);
}

base::Tarefa<void> AprovacoesDasRotinas::_carregar(std::string conta) {
  const std::string caminho = arquivo(conta);
  std::map<std::string, std::string> lidas;
  try {
    auto ler = base::emTrabalhador([caminho] { return lerAprovadas(caminho); });
    lidas = co_await std::move(ler);
  } catch (...) {}
  lendo_.erase(conta);
  // An approval given while the file was read stays; a set another read
  // already merged (and maybe withdrew from since) is not merged again.
  if (!lidas_.contains(conta)) {
    auto& destino = aprovadas_[conta];
    for (auto& [id, d] : lidas) destino.emplace(id, std::move(d));
    lidas_.insert(conta);
  }
  // What waited for the file may run now.
  co_await Automacoes::instance().verificarVencidas();
}

base::Tarefa<void> AprovacoesDasRotinas::aprovar(std::string conta, std::string automacaoId, std::string instrucao) {
  if (conta.empty()) co_return;
  aprovadas_[conta][automacaoId] = digesto(instrucao);
  co_await _gravar(conta);
  notifyListeners();
}

base::Tarefa<std::vector<std::string>> AprovacoesDasRotinas::aprovadasDe(std::string conta) {
  std::vector<std::string> r;
  if (conta.empty()) co_return r;
  co_await _lerSeFalta(conta);
  if (auto it = aprovadas_.find(conta); it != aprovadas_.end())
    for (const auto& [id, _] : it->second) r.push_back(id);
  co_return r;
}

base::Tarefa<void> AprovacoesDasRotinas::retirar(std::string conta, std::string automacaoId) {
  if (conta.empty()) co_return;
  co_await _lerSeFalta(conta);
  aprovadas_[conta].erase(automacaoId);
  // A "not now" of this run of the app no longer stands either.
  const std::string prefixo = conta + "|" + automacaoId + "|";
  std::erase_if(perguntadas_, [&](const std::string& p) { return p.starts_with(prefixo); });
  co_await _gravar(conta);
  notifyListeners();
}

base::Tarefa<void> AprovacoesDasRotinas::_lerSeFalta(std::string conta) {
  if (lidas_.contains(conta)) co_return;
  const std::string caminho = arquivo(conta);
  auto ler = base::emTrabalhador([caminho] { return lerAprovadas(caminho); });
  auto lidas = co_await std::move(ler);
  if (lidas_.contains(conta)) co_return;
  // An approval given while the file was read stays.
  auto& destino = aprovadas_[conta];
  for (auto& [id, d] : lidas) destino.emplace(id, std::move(d));
  lidas_.insert(conta);
}

base::Tarefa<void> AprovacoesDasRotinas::_gravar(std::string conta) {
  // The account's whole set, read first when this process has not yet.
  const std::string caminho = arquivo(conta);
  co_await _lerSeFalta(conta);
  nlohmann::ordered_json mapa = nlohmann::ordered_json::object();
  for (const auto& [id, d] : aprovadas_[conta]) mapa[id] = d;
  const std::string texto = nlohmann::ordered_json{{"aprovadas", std::move(mapa)}}.dump();
  fs::create_directories(fs::path(caminho).parent_path());
  co_await ArquivoAtomico::gravarTexto(caminho, texto);
}

void AprovacoesDasRotinas::pedir(const std::string& conta, const Automacao& a, PedidoDeAprovacaoDaRotina pedido) {
  if (conta.empty() || !RotinasNoPc::ganchos().perguntarAprovacao) return;
  const std::string d = digesto(a.instrucao);
  if (!perguntadas_.insert(conta + "|" + a.id + "|" + d).second) return;
  tarefas_.disparar(_perguntar(conta, a.id, a.instrucao, std::move(pedido)), "perguntar pela rotina");
}

base::Tarefa<void> AprovacoesDasRotinas::_perguntar(std::string conta, std::string id, std::string instrucao,
                                                    PedidoDeAprovacaoDaRotina pedido) {
  auto perguntar = RotinasNoPc::ganchos().perguntarAprovacao(std::move(pedido));
  const bool sim = co_await std::move(perguntar);
  if (!sim) co_return;
  co_await aprovar(conta, id, instrucao);
  co_await Automacoes::instance().verificarVencidas();
}

void AprovacoesDasRotinas::esquecerParaTestes() {
  aprovadas_.clear();
  lidas_.clear();
  lendo_.clear();
  perguntadas_.clear();
}

} // namespace zerezi
