// The report triage routes as the account service answers staff.
#include "tests/fakes/relatos_admin_na_conta.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sstream>
#include <utility>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

struct RelatosAdminNaConta::Estado : EquipeNaConta {
  std::vector<json> relatos; // newest first
  std::vector<Decisao> decisoes;
  std::vector<std::string> origens;
  std::chrono::milliseconds atraso{0};
  unsigned statusDaFalha = 0;
  int falhas = 0;
  bool recusarProxima = false;
  std::optional<std::string> erroDaRecusa;

  static std::string idDe(const json& r) {
    if (!r.contains("id")) return {};
    return r["id"].is_string() ? r["id"].get<std::string>() : r["id"].dump();
  }

  RespostaDoServico listar(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const auto campos = camposDaConsulta(p.consulta);
    const std::string origem = campos.count("origem") ? campos.at("origem") : "";
    origens.push_back(origem);
    if (falhas > 0) {
      --falhas;
      return erro(statusDaFalha, "Falha ao listar os relatos.");
    }
    std::set<std::string> aceitas;
    std::stringstream s(origem);
    for (std::string o; std::getline(s, o, ',');)
      if (!o.empty()) aceitas.insert(o);
    std::size_t limite = 60;
    if (campos.count("limite")) limite = static_cast<std::size_t>(std::max(0, std::atoi(campos.at("limite").c_str())));
    json lista = json::array();
    for (const json& r : relatos) {
      if (lista.size() >= limite) break;
      if (!aceitas.empty() && !aceitas.count(r.value("origem", ""))) continue;
      lista.push_back(r);
    }
    RespostaDoServico r{200, json{{"relatos", lista}}.dump()};
    r.atraso = std::exchange(atraso, std::chrono::milliseconds{0});
    return r;
  }

  RespostaDoServico decidir(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object() || !corpo.contains("id") || !corpo["id"].is_string() || !corpo.contains("acao"))
      return erro(400, "Pedido inválido.");
    Decisao d{corpo["id"].get<std::string>(), corpo.value("acao", ""), std::nullopt};
    if (corpo.contains("retorno_publico") && corpo["retorno_publico"].is_string())
      d.retornoPublico = corpo["retorno_publico"].get<std::string>();
    decisoes.push_back(d);
    if (recusarProxima) {
      recusarProxima = false;
      json r = {{"ok", false}};
      if (erroDaRecusa) r["error"] = *erroDaRecusa;
      return {200, r.dump()};
    }
    auto it = std::find_if(relatos.begin(), relatos.end(), [&](const json& r) { return idDe(r) == d.id; });
    if (it == relatos.end()) return {200, json{{"ok", false}, {"error", "Relato não encontrado."}}.dump()};
    json& r = *it;
    const bool ideia = r.value("natureza", "") == "ideia";
    json resposta = {{"ok", true}};
    if (d.acao == "approve") {
      r["aprovado_pelo_dono"] = true;
      if (!r.contains("dossie")) r["dossie"] = "DOS-" + d.id;
      resposta["dossie"] = r["dossie"];
    } else if (d.acao == "requeue") {
      r["aprovado_pelo_dono"] = true;
    } else if (d.acao == "reject" || d.acao == "complete") {
      if (!d.retornoPublico || d.retornoPublico->empty())
        return {200, json{{"ok", false}, {"error", "Escreva a resposta pública."}}.dump()};
      r["status"] = d.acao == "reject" ? "failed" : "done";
      if (ideia || r.contains("natureza") || r.contains("ciclo_status")) r["ciclo_status"] = "concluido";
      r["retorno_publico"] = *d.retornoPublico;
    } else {
      return {200, json{{"ok", false}, {"error", "Ação desconhecida."}}.dump()};
    }
    return {200, resposta.dump()};
  }
};

RelatosAdminNaConta::RelatosAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  auto e = e_;
  servico.responder("GET", "/zu/admin/relatos", [e](const PedidoAoServico& p) { return e->listar(p); });
  servico.responder("POST", "/zu/admin/relatos", [e](const PedidoAoServico& p) { return e->decidir(p); });
}

// The routes keep the state alive as long as the service lives.
RelatosAdminNaConta::~RelatosAdminNaConta() = default;

void RelatosAdminNaConta::relato(json relato) { e_->relatos.insert(e_->relatos.begin(), std::move(relato)); }

std::vector<json> RelatosAdminNaConta::relatos() const { return e_->relatos; }

void RelatosAdminNaConta::falharListas(unsigned status, int vezes) {
  e_->statusDaFalha = status;
  e_->falhas = vezes;
}

void RelatosAdminNaConta::atrasarProximaLista(std::chrono::milliseconds atraso) { e_->atraso = atraso; }

void RelatosAdminNaConta::recusarDecisao(std::optional<std::string> erro) {
  e_->recusarProxima = true;
  e_->erroDaRecusa = std::move(erro);
}

std::vector<RelatosAdminNaConta::Decisao> RelatosAdminNaConta::decisoes() const { return e_->decisoes; }

std::vector<std::string> RelatosAdminNaConta::origensPedidas() const { return e_->origens; }

int RelatosAdminNaConta::recusas() const { return e_->recusas; }

void RelatosAdminNaConta::exemplos() {
  // ISO times relative to now, so the ages read as a person expects.
  auto haMinutos = [](long minutos) {
    const std::time_t t = std::time(nullptr) - minutos * 60;
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    return std::string(buf);
  };
  const json lista = json::array({
      {{"id", "r1"},
       {"titulo", "O app fecha ao anexar um PDF grande"},
       {"descricao", "Anexei um PDF de 40 MB e a janela fechou sem aviso."},
       {"solicitante", "Bruno Lima"},
       {"origem", "chat-zerezi-ia"},
       {"fluxo", "relatar"},
       {"prioridade", "alta"},
       {"natureza", "defeito"},
       {"ciclo_status", "parcial"},
       {"criado_em", haMinutos(25)},
       {"plataformas",
        {{"linux", {{"estado", "corrigido_publicado"}, {"versao", "2.4.1"}}},
         {"windows", {{"estado", "analisando"}}},
         {"macos", {{"estado", "enviado_loja"}, {"versao", "2.4.1"}}}}}},
      {{"id", "r2"},
       {"titulo", "Modo escuro na lista de conversas"},
       {"descricao", "Seria bom a lista seguir o tema escuro do sistema."},
       {"solicitante", "Carla Dias"},
       {"origem", "chat-zerezi-ia"},
       {"natureza", "ideia"},
       {"ideia_motivo", "Pedido de melhoria, não é defeito."},
       {"criado_em", haMinutos(60 * 5)}},
      {{"id", "r3"},
       {"titulo", "Travamento ao sincronizar conversas"},
       {"origem", "app-automatico"},
       {"fluxo", "vigia"},
       {"solicitante", "Ana Souza"},
       {"prioridade", "alta"},
       {"criado_em", haMinutos(60 * 26)},
       {"descricao", "A janela ficou sem responder por 12 s durante a sincronização."}},
      {{"id", "r4"},
       {"titulo", "Botão de enviar some em telas pequenas"},
       {"solicitante", "Diego"},
       {"origem", "chat-zerezi-ia"},
       {"aprovado_pelo_dono", true},
       {"dossie", "DOS-2026-118"},
       {"criado_em", haMinutos(60 * 24 * 3)},
       {"descricao", "Com a janela estreita o botão fica fora da área visível."}},
      {{"id", "r5"},
       {"titulo", "Tradução errada no menu de ajustes"},
       {"solicitante", "Eva"},
       {"origem", "site"},
       {"status", "done"},
       {"criado_em", haMinutos(60 * 24 * 9)},
       {"conferencia",
        {{"em", haMinutos(60 * 24 * 2)},
         {"decisao", "resolvido"},
         {"versao", "2.4.0"},
         {"motivo", "O texto já aparece certo na versão atual."},
         {"evidencias", json::array({{{"fonte", "tabela de textos"}, {"fato", "a linha foi corrigida"}}})}}}},
      {{"id", "r6"},
       {"titulo", "Notificação repetida ao receber mensagem"},
       {"solicitante", "Fábio"},
       {"origem", "chat-zerezi-ia"},
       {"natureza", "defeito"},
       {"criado_em", haMinutos(60 * 8)},
       {"plataformas",
        {{"android", {{"estado", "nao_afeta"}}},
         {"ios", {{"estado", "nao_sera_feito"}}},
         {"linux", {{"estado", "corrigido_publicado"}, {"versao", "2.3.9"}}}}}},
      {{"id", "r7"},
       {"titulo", "Atalho para fixar conversa"},
       {"solicitante", "Gabi"},
       {"origem", "chat-zerezi-ia"},
       {"natureza", "ideia"},
       {"aprovado_pelo_dono", true},
       {"criado_em", haMinutos(60 * 30)}},
      {{"id", "r8"},
       {"titulo", "Erro 500 ao abrir faturas"},
       {"origem", "app-automatico"},
       {"criado_em", haMinutos(12)},
       {"descricao", "GET /zu/faturas respondeu 500."}},
      {{"id", "r9"},
       {"titulo", "Busca não acha mensagens antigas"},
       {"solicitante", "Helena"},
       {"origem", "site"},
       {"status", "failed"},
       {"criado_em", haMinutos(60 * 24 * 12)}},
      {{"id", "r10"},
       {"titulo", "Imagem colada vem girada"},
       {"solicitante", "Igor"},
       {"origem", "chat-zerezi-ia"},
       {"natureza", "defeito"},
       {"criado_em", haMinutos(60 * 2)},
       {"plataformas", {{"linux", {}}, {"web", {{"estado", "analisando"}}}}},
       {"conferencia",
        {{"em", haMinutos(30)}, {"decisao", "ainda_vale"}, {"motivo", "Ainda acontece com fotos de celular."}}}},
      {{"id", "r11"},
       {"titulo", "Exportar conversa em Markdown"},
       {"solicitante", "Júlia"},
       {"origem", "chat-zerezi-ia"},
       {"natureza", "ideia"},
       {"ciclo_status", "concluido"},
       {"criado_em", haMinutos(60 * 24 * 20)}},
      {{"id", "r12"},
       {"titulo", "Som de notificação muito alto"},
       {"solicitante", "Karina"},
       {"origem", "chat-zerezi-ia"},
       {"criado_em", haMinutos(60 * 24 * 5)},
       {"descricao", "Não há como baixar o volume do aviso."}},
  });
  for (auto it = lista.rbegin(); it != lista.rend(); ++it) relato(*it);
}

} // namespace fakes
