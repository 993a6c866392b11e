// The companions, their revisions and the account preferences as the
// account service keeps them.
#include "tests/fakes/dazudirs_na_conta.hpp"

#include <glib.h>

#include <algorithm>

#include "tests/fakes/dazudirs_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;

namespace {

constexpr const char* kRaiz = "/zu/dazudirs";

std::vector<std::string> partesDe(const std::string& resto) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < resto.size()) {
    std::size_t j = resto.find('/', i);
    if (j == std::string::npos) j = resto.size();
    if (j > i) r.push_back(resto.substr(i, j - i));
    i = j + 1;
  }
  return r;
}

json corpoDe(const PedidoAoServico& p) {
  if (p.corpo.empty()) return json::object();
  return json::parse(p.corpo, nullptr, false);
}

std::int64_t revisaoDe(const json& objeto) {
  auto it = objeto.find("revisao");
  return it != objeto.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

} // namespace

RespostaDoServico DazudirsNaConta::Estado::erro(unsigned status, const std::string& tipo, const std::string& mensagem) {
  return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
}

json* DazudirsNaConta::Estado::porId(Conta& conta, const std::string& id) {
  for (auto& d : conta.dazudirs)
    if (d.value("id", "") == id) return &d;
  return nullptr;
}

void DazudirsNaConta::Estado::aplicar(json& dazudir, const json& mudanca) {
  for (const char* chave : {"nome", "aparencia", "estado", "objetivos", "rotinas"})
    if (mudanca.contains(chave)) dazudir[chave] = mudanca[chave];
  dazudir["revisao"] = revisaoDe(dazudir) + 1;
}

RespostaDoServico DazudirsNaConta::Estado::atender(const PedidoAoServico& p) {
  for (auto it = falhas.begin(); it != falhas.end(); ++it) {
    if (it->metodo != p.metodo || !p.caminho.ends_with(it->sufixo)) continue;
    const Falha f = *it;
    if (--it->vezes <= 0) falhas.erase(it);
    return erro(f.status, f.tipo, "Falha de teste.");
  }
  const std::string autorizacao = p.cabecalho("Authorization").value_or("");
  auto achada = autorizacao.starts_with("Bearer ") ? contas.find(autorizacao.substr(7)) : contas.end();
  if (achada == contas.end()) return erro(401, "nao_autorizado", "Chave rejeitada.");
  Conta& conta = achada->second;
  const std::vector<std::string> partes = partesDe(p.caminho.substr(std::string(kRaiz).size()));
  for (const auto& extra : extras)
    if (auto r = extra(p, conta, partes)) return *r;

  const json corpo = corpoDe(p);
  if (corpo.is_discarded() || !corpo.is_object()) return erro(400, "pedido_invalido", "Corpo inválido.");

  if (partes.empty()) {
    if (p.metodo == "GET")
      return ok({{"dazudirs", conta.dazudirs},
                 {"relatorios_no_chat", conta.relatoriosNoChat},
                 {"preferencias", conta.preferencias}});
    if (p.metodo == "POST") {
      if (corpo.value("primeira", false) && !conta.dazudirs.empty()) return ok({{"dazudir", conta.dazudirs[0]}});
      const std::string nome = corpo.value("nome", "");
      if (nome.empty()) return erro(400, "pedido_invalido", "Dê um nome.");
      // Made now, as the service would: the pages show how long it has been on.
      const std::int64_t agora = g_get_real_time() / 1000000;
      json nova = {{"id", "dz-" + std::to_string(proximo++)},
                   {"nome", nome},
                   {"aparencia", corpo.value("aparencia", json::object())},
                   {"estado", "ativa"},
                   {"criada", agora},
                   {"ativa_desde", agora},
                   {"revisao", 1},
                   {"objetivos", json::array()},
                   {"rotinas", json::array()},
                   {"atividade", json::array()}};
      if (corpo.contains("fuso")) nova["fuso"] = corpo["fuso"];
      conta.dazudirs.push_back(nova);
      return ok({{"dazudir", nova}});
    }
  }

  if (partes.size() == 1 && partes[0] == "preferencias" && p.metodo == "PATCH") {
    if (revisaoDe(corpo) != revisaoDe(conta.preferencias))
      return erro(409, "dazudirs_revisao", "Falha HTTP 409");
    for (const char* chave : {"lista", "mascote", "escolhida"})
      if (corpo.contains(chave)) conta.preferencias[chave] = corpo[chave];
    conta.preferencias["revisao"] = revisaoDe(conta.preferencias) + 1;
    return ok({{"preferencias", conta.preferencias}});
  }

  json* d = partes.empty() ? nullptr : porId(conta, partes[0]);
  if (!d) return erro(404, "nao_encontrado", "Dazudir não encontrada.");

  if (partes.size() == 1 && p.metodo == "PATCH") {
    const bool soFuso = std::all_of(corpo.items().begin(), corpo.items().end(),
                                    [](const auto& item) { return item.key() == "fuso"; });
    if (corpo.contains("fuso")) (*d)["fuso"] = corpo["fuso"];
    if (soFuso) return ok({{"dazudir", *d}});
    if (!corpo.contains("revisao") || revisaoDe(corpo) != revisaoDe(*d))
      return erro(409, "dazudirs_revisao", "Falha HTTP 409");
    aplicar(*d, corpo);
    return ok({{"dazudir", *d}});
  }
  if (partes.size() == 1 && p.metodo == "DELETE") {
    const std::string id = partes[0];
    auto& lista = conta.dazudirs;
    lista.erase(std::remove_if(lista.begin(), lista.end(), [&](const json& x) { return x.value("id", "") == id; }),
                lista.end());
    return {200, ""};
  }
  if (p.metodo == "POST" && ((partes.size() == 2 && partes[1] == "reiniciar") ||
                             (partes.size() == 4 && partes[1] == "rotinas" && partes[3] == "agora")))
    return ok({{"ok", true}});
  return erro(404, "nao_encontrado", "Rota desconhecida.");
}

DazudirsNaConta::DazudirsNaConta(ServicoDeConta& servico) : e_(std::make_shared<Estado>()) {
  auto e = e_;
  auto atender = [e](const PedidoAoServico& p) { return e->atender(p); };
  for (const char* metodo : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    servico.responder(metodo, kRaiz, atender);
    servico.responderPorPrefixo(metodo, std::string(kRaiz) + "/", atender);
  }
  conta(kChave);
}

// The routes keep the state alive as long as the service lives.
DazudirsNaConta::~DazudirsNaConta() = default;

void DazudirsNaConta::conta(const std::string& chave) { e_->contas.try_emplace(chave); }

std::string DazudirsNaConta::adicionar(json registro, const std::string& chave) {
  if (!registro.contains("id")) registro["id"] = "dz-" + std::to_string(e_->proximo++);
  if (!registro.contains("revisao")) registro["revisao"] = 1;
  for (const char* lista : {"objetivos", "rotinas", "atividade"})
    if (!registro.contains(lista)) registro[lista] = json::array();
  e_->contas[chave].dazudirs.push_back(registro);
  return registro["id"].get<std::string>();
}

const json* DazudirsNaConta::dazudir(const std::string& id, const std::string& chave) const {
  auto it = e_->contas.find(chave);
  if (it == e_->contas.end()) return nullptr;
  return Estado::porId(it->second, id);
}

void DazudirsNaConta::mudarEmOutroAparelho(const std::string& id, const json& mudanca, const std::string& chave) {
  if (json* d = Estado::porId(e_->contas[chave], id)) Estado::aplicar(*d, mudanca);
}

json& DazudirsNaConta::preferencias(const std::string& chave) { return e_->contas[chave].preferencias; }
bool& DazudirsNaConta::relatoriosNoChat(const std::string& chave) { return e_->contas[chave].relatoriosNoChat; }

void DazudirsNaConta::falhar(const std::string& metodo, const std::string& sufixo, unsigned status,
                             const std::string& tipo, int vezes) {
  e_->falhas.push_back({metodo, sufixo, status, tipo, vezes});
}

} // namespace fakes
